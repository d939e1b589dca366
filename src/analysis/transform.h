// SPDX-License-Identifier: GPL-3.0-or-later
// The Fourier transform of real signals and the network input kinds.
#pragma once
#include <cstdint>

// Transforms n points (a power of two, 8..8192): the doubles of vector in
// place when vector is not null, else the samples, handed to the Fourier view.
void spectrum_transform(const uint8_t* samples, int16_t n, double* vector);
// Turns time samples into the input kind of option_net_kind ('t', 'f', 'c').
void apply_net_kind(double* vector, int16_t n_inputs);
