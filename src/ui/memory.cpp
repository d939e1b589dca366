// SPDX-License-Identifier: GPL-3.0-or-later
// Screen save buffers from the far heap.
#include "ui/memory.h"

#include <cstdio>

#include "platform/heap.h"
#include "platform/session.h"

void* alloc_or_exit(unsigned long bytes) {
  void* block = farmalloc(bytes);
  if (!block) {
    std::printf("eroare de alocare de vector");
    session_exit(1);
  }
  return block;
}

void free_block(void* block) { farfree(block); }
