// SPDX-License-Identifier: GPL-3.0-or-later
// The far heap: blocks counted against a budget (RESPIRO_HEAP, default
// 4000000 bytes, at most 9999999).
#pragma once

void* farmalloc(unsigned long nbytes);
void farfree(void* block);
// Free far-heap bytes: the budget less what is allocated.
unsigned long farcoreleft(void);
// Sets the budget (bytes); values above 9999999 are cut to it.
void heap_set_budget(unsigned long bytes);
