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

// Small blocks freed are kept for the next request of the same size (a
// training step allocates and frees the same few every step), linked through
// their first bytes; what they hold is outside the budget's count exactly as
// a block given back. Not under the address sanitizer, which is to see
// every block's end.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool KEEP_BLOCKS = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool KEEP_BLOCKS = false;
#else
constexpr bool KEEP_BLOCKS = true;
#endif
#else
constexpr bool KEEP_BLOCKS = true;
#endif
constexpr unsigned long KEPT_SIZE_MAX = 1024;    // bytes of the largest block kept
constexpr unsigned long KEPT_BYTES_MAX = 65536;  // bytes kept at most, all sizes together

struct KeptBlocks {
  unsigned char* first[KEPT_SIZE_MAX + 1] = {};  // the raw blocks of each size
  unsigned long bytes = 0;
};
KeptBlocks Kept;

// A kept raw block of nbytes, or null.
unsigned char* take_kept(unsigned long nbytes) {
  if (!KEEP_BLOCKS || nbytes > KEPT_SIZE_MAX || !Kept.first[nbytes]) return nullptr;
  unsigned char* raw = Kept.first[nbytes];
  std::memcpy(&Kept.first[nbytes], raw + HEADER, sizeof(unsigned char*));
  Kept.bytes -= nbytes;
  return raw;
}

// Keeps a raw block of nbytes; false when it is not kept.
bool keep(unsigned char* raw, unsigned long nbytes) {
  if (!KEEP_BLOCKS || nbytes > KEPT_SIZE_MAX || nbytes < sizeof(unsigned char*) ||
      Kept.bytes + nbytes > KEPT_BYTES_MAX)
    return false;
  std::memcpy(raw + HEADER, &Kept.first[nbytes], sizeof(unsigned char*));
  Kept.first[nbytes] = raw;
  Kept.bytes += nbytes;
  return true;
}
}  // namespace

void heap_set_budget(unsigned long bytes) { H.budget = bytes > MAX_BUDGET ? MAX_BUDGET : bytes; }

void* farmalloc(unsigned long nbytes) {
  if (nbytes == 0 || nbytes > H.budget - H.used || H.used > H.budget) return nullptr;
  unsigned char* raw = take_kept(nbytes);
  if (!raw) raw = static_cast<unsigned char*>(std::malloc(HEADER + nbytes));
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
  if (!keep(raw, nbytes)) std::free(raw);
}

unsigned long farcoreleft(void) { return H.used >= H.budget ? 0 : H.budget - H.used; }
