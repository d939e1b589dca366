// SPDX-License-Identifier: GPL-3.0-or-later
// Twiddle factors and bit reversals of the transforms, made once per length.
#include "analysis/fft_tables.h"

#include <cmath>

namespace {

constexpr int MAX_HALF = 1 << (SPECTRUM_MAX_BITS - 1);  // the largest L of a stage

// The factors of every stage side by side: the stage of L starts at L - 1.
struct Twiddles {
  double cos[2 * MAX_HALF - 1];
  double sin[2 * MAX_HALF - 1];
  bool made[SPECTRUM_MAX_BITS] = {};
};
Twiddles T;

struct Reversals {
  int16_t of[2 << SPECTRUM_MAX_BITS];  // the table of q starts at 2^q
  bool made[SPECTRUM_MAX_BITS + 1] = {};
};
Reversals R;

// The stage number of L (L = 2^s).
int stage_of(int L) {
  int s = 0;
  while ((1 << s) < L) ++s;
  return s;
}

// Makes the factors of the stage of L as the butterflies evaluated them.
void make_twiddles(int L) {
  const double pi = std::acos(-1.0);
  double* c = T.cos + (L - 1);
  double* sn = T.sin + (L - 1);
  for (int i = 0; i < L; ++i) {
    const double angle = i * pi / L;
    c[i] = std::cos(angle);
    sn[i] = std::sin(angle);
  }
  T.made[stage_of(L)] = true;
}

}  // namespace

const double* twiddle_cos(int L) {
  if (!T.made[stage_of(L)]) make_twiddles(L);
  return T.cos + (L - 1);
}

const double* twiddle_sin(int L) {
  if (!T.made[stage_of(L)]) make_twiddles(L);
  return T.sin + (L - 1);
}

const int16_t* bit_reversal(int16_t q) {
  int16_t* table = R.of + (1 << q);
  if (R.made[q]) return table;
  const int n = 1 << q;
  for (int k = 0; k < n; ++k) {
    int r = 0;
    for (int i = 0; i < q; ++i)
      if (k & (1 << (q - 1 - i))) r += 1 << i;
    table[k] = static_cast<int16_t>(r);
  }
  R.made[q] = true;
  return table;
}
