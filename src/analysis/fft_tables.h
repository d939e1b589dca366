// SPDX-License-Identifier: GPL-3.0-or-later
// The tables of the radix-2 transforms (forward and the precise filter's
// inverse), each made once, the first time a length needs it, by the same
// calls the butterflies made at every stage: the values are the same bits.
#pragma once
#include <cstdint>

constexpr int SPECTRUM_MAX_BITS = 13;  // up to 8192 points

// cos(i * pi / L) for i in 0 .. L - 1, L a power of two up to 4096 (pi = acos(-1)).
const double* twiddle_cos(int L);
// sin(i * pi / L) for i in 0 .. L - 1.
const double* twiddle_sin(int L);
// The q-bit reversal of every k in 0 .. 2^q - 1 (1 <= q <= SPECTRUM_MAX_BITS).
const int16_t* bit_reversal(int16_t q);
