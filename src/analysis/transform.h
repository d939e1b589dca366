// SPDX-License-Identifier: GPL-3.0-or-later
// The Fourier transform of real signals and the network input kinds.
#pragma once
#include <cstdint>

// Transforms n points (a power of two, 8..8192): the doubles of vector in
// place when vector is not null, else the samples, handed to the Fourier view.
// The Fourier view's transform (samples) sets the fill style it draws with;
// the transform of a vector touches the drawing state only when it fails
// (a length it does not take, no memory), to write its error.
void spectrum_transform(const uint8_t* samples, int16_t n, double* vector);
// True when the transform of n points will run: a length it takes and the
// far memory for its arrays.
bool spectrum_transform_ready(int16_t n);
// Turns time samples into the input kind of option_net_kind ('t', 'f', 'c'),
// leaving the fill style as the transform of a vector does: what a training
// step's example does, whose owed picture sets the fill style when drawn.
void form_net_kind(double* vector, int16_t n_inputs);
// The same, with the fill style of the transform set for 'f' and 'c'.
void apply_net_kind(double* vector, int16_t n_inputs);
