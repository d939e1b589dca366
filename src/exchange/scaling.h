// SPDX-License-Identifier: GPL-3.0-or-later
// The scaling of an imported window to the workstation's 0..255 range
// (pure computation over arrays).
#pragma once
#include <cstdint>

// Millilitres in one unit of a physical dimension ("ml", "l", "dl", "cl",
// any case); 0 when it is no unit of volume.
double volume_unit_ml(const char* unit);

// Volume samples in ml to 0..255: 4000 ml span 255 units around 128,
// rounded half up and clipped.
void scale_volume(const double* ml, long n, uint8_t* out);
// The same for samples in a unit of ml_per_unit millilitres (each sample
// times ml_per_unit, then as scale_volume).
void scale_volume_units(const double* x, long n, double ml_per_unit, uint8_t* out);

// The p-th percentile (0..100) of n samples, linear between order statistics.
double percentile(const double* x, long n, double p);

// Scales so that the 1st..99th percentile span of the n samples fills
// 10..245, rounded half up and clipped to 0..255; a flat window gives 128.
void scale_percentile(const double* x, long n, uint8_t* out);
