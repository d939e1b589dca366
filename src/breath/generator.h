// SPDX-License-Identifier: GPL-3.0-or-later
// The synthetic breath: the smooth and trapezoid waveform models, the random
// choice of a breath, the quarter classifier and the breath's target code.
// Nothing here draws on the screen.
#pragma once
#include <cstdint>

#include "network/storage.h"

// The two waveform models.
enum BreathModels { SMOOTH_MODEL = 0, TRAPEZOID_MODEL = 1 };

// Columns of a ripple point (one matrix row per point).
enum RippleColumns { RIPPLE_AMPLITUDE = 0, RIPPLE_TIME = 1 };

// One breath, durations in samples.
struct BreathShape {
  double t_insp = 0;
  double t_exp = 0;
  double t_plat = 0;
  double t_total = 0;
  double base_insp = 0;
  double level = 0;
  double base_exp = 0;
  int16_t peaks = 0;
  Matrix ripple = nullptr;  // 4 * peaks - 1 rows of {amplitude, time}; null in the trapezoid model
};

// Number of ripple points of a breath with the given number of peaks.
int16_t ripple_rows(int16_t peaks);
// The smooth model's normalized value at time t.
double breath_value(double t_insp, double t_exp, double t_plat, double t, int16_t peaks, Matrix ripple);
// The trapezoid model's normalized value at time t (segment ends t1, t2, t3).
double trapezoid_value(double t, double t1, double t2, double t3);
// The sample value of the normalized value f at time t, in the given model.
double sample_value(double f, double t, const BreathShape& shape, int model);
// The smooth model's samples of a breath at the times 0 .. n - 1, each exactly
// sample_value(breath_value(..., t, ...), t, shape, SMOOTH_MODEL).
void breath_samples(const BreathShape& shape, int16_t n, double* out);
// The Gray class code 0, 1, 3, 2 of the quarter of [lo, hi] holding value;
// the position inside the quarter goes to *position.
uint8_t classify_quarter(double value, double lo, double hi, double* position);
// A random breath for a span of n samples, its ripple points allocated; on
// an allocation failure the ripple is null (alloc_failed tells).
BreathShape draw_random_breath(double n);
// True when the breath's ripple points all exist.
bool breath_ripple_ok(const BreathShape& shape);
// Releases the ripple points of a breath.
void release_breath(BreathShape* shape);
// The target code of a breath (entries 0..10 in the smooth model, 0..7 in
// the trapezoid model) and its five shape values.
void breath_targets(const BreathShape& shape, double n, int model, double* target, double* shape_values);
