// SPDX-License-Identifier: GPL-3.0-or-later
// Screen save buffers: blocks of the far heap that the program cannot do without.
#pragma once

// Returns a block of the given size; prints "eroare de alocare de vector"
// and ends the program with status 1 when it cannot be had.
void* alloc_or_exit(unsigned long bytes);
// Releases a block of alloc_or_exit.
void free_block(void* block);
