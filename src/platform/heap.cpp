// SPDX-License-Identifier: GPL-3.0-or-later
// The far heap over malloc, with a budget of bytes.
#include "platform/heap.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {
constexpr unsigned long DEFAULT_BUDGET = 4000000UL;
constexpr unsigned long MAX_BUDGET = 9999999UL;

struct HeapState {
  unsigned long budget = DEFAULT_BUDGET;
  unsigned long used = 0;
};
HeapState H;

// Each block carries its size in front of it, kept at the alignment of max_align_t.
constexpr size_t HEADER = alignof(std::max_align_t) > sizeof(unsigned long) ? alignof(std::max_align_t)
                                                                            : sizeof(unsigned long);
}  // namespace

void heap_set_budget(unsigned long bytes) { H.budget = bytes > MAX_BUDGET ? MAX_BUDGET : bytes; }

void* farmalloc(unsigned long nbytes) {
  if (nbytes == 0 || nbytes > H.budget - H.used || H.used > H.budget) return nullptr;
  unsigned char* raw = static_cast<unsigned char*>(std::malloc(HEADER + nbytes));
  if (!raw) return nullptr;
  std::memcpy(raw, &nbytes, sizeof nbytes);
  H.used += nbytes;
  return raw + HEADER;
}

void farfree(void* block) {
  if (!block) return;
  unsigned char* raw = static_cast<unsigned char*>(block) - HEADER;
  unsigned long nbytes;
  std::memcpy(&nbytes, raw, sizeof nbytes);
  H.used -= nbytes;
  std::free(raw);
}

unsigned long farcoreleft(void) { return H.used >= H.budget ? 0 : H.budget - H.used; }
