// SPDX-License-Identifier: GPL-3.0-or-later
// One row per breath of the extreme lists, the very breaths and amplitudes
// the respiratory indices are computed from, and the indices summed up
// from the rows again.
#pragma once
#include <cstdint>

#include "analysis/calibration.h"
#include "analysis/indices.h"

// A breath runs from one minimum to the next. Its inspiration rises from the
// breath's minimum to the maximum paired with it; its expiration is the fall
// the indices pair with the breath: from the breath's maximum when the signal
// starts with a minimum, else the fall that ends at the breath's minimum.
struct BreathRow {
  int start = 0, end = 0;                         // samples of the two minima
  int insp_from = 0, insp_to = 0;                 // samples: minimum, maximum
  int exp_from = 0, exp_to = 0;                   // samples: maximum, minimum
  float insp_units = 0, exp_units = 0;            // amplitudes, signal units
  float insp_flow_units = 0, exp_flow_units = 0;  // amplitude over duration, units per second
};

// The breath's values as the table shows them.
struct BreathFigures {
  double start_s, ti_s, te_s, period_s;  // seconds
  double insp_ml, exp_ml;                // ml
  double insp_flow_ml_s, exp_flow_ml_s;  // ml/s
};

// Fills rows (at most capacity) with the breaths of the extreme lists over
// the samples (100 a second); readers stop
// at the first minimum that is 0, as the indices do. Returns the number of
// rows.
int breath_table(const int16_t* maxima, const int16_t* minima, const uint8_t* samples, BreathRow* rows,
                 int capacity);
// A row in seconds and ml.
BreathFigures breath_figures(const BreathRow& row, UnitsToMl ml = volume_ml);
// The indices of the rows, in the order and arithmetic of compute_indices;
// false (nothing computed) when there is no row.
bool breath_summary(const BreathRow* rows, int n, IndexValues* v, UnitsToMl ml = volume_ml);
