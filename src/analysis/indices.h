// SPDX-License-Identifier: GPL-3.0-or-later
// The breaths' extreme lists and the respiratory indices computed from them.
#pragma once
#include <cstdint>

constexpr int EXTREMES_MAX = 120;

struct RespiratoryIndices {
  int16_t freq_max_x10 = 0;
  int16_t freq_min_x10 = 0;
  int16_t freq_mean_x10 = 0;
  int16_t volume_max_ml = 0;
  int16_t volume_mean_ml = 0;
  int16_t volume_min_ml = 0;
  int16_t vems_ml_s = 0;
  int16_t vims_ml_s = 0;
  int16_t dv_x10 = 0;
  int16_t dv_max_x10 = 0;
  int16_t tiffeneau_pct = 0;
};

extern RespiratoryIndices respiratory_indices;
extern int16_t MaximaList[EXTREMES_MAX];
extern int16_t MinimaList[EXTREMES_MAX];

// The indices as shown: frequencies in resp/min, volumes in ml, flows in ml/s.
struct IndexValues {
  double freq_max = 0, freq_min = 0, freq_mean = 0;
  double volume_max = 0, volume_mean = 0, volume_min = 0;
  double vems = 0, vims = 0;
};

// Fills both extreme lists from AnalysisSignal (a flat top or bottom is one
// extreme, at its last sample) without drawing.
void mark_extremes(void);
// Fills both lists as mark_extremes does and marks each extreme with a vertical
// line across a plot of width W and the given height (minima light green).
void mark_extremes_drawn(float W, int height);
// Marks every extreme of both lists in the same way.
void draw_extreme_marks(float W, int height);
// The number of complete breaths (minimum to minimum) in MinimaList.
int breath_count(void);
// Computes the indices of the breaths in the extreme lists; false (nothing
// computed) when there are fewer than two minima.
bool compute_indices(IndexValues* v);
// The values shown for stored indices: frequencies / 10, the rest as stored.
IndexValues stored_index_values(const RespiratoryIndices& r);
// The stored form of computed values: each rounded by adding 0.5; a value
// beyond -32768..32767 is stored as the nearest bound.
RespiratoryIndices round_indices(const IndexValues& v);
// False when some value is beyond what a stored index holds (an impossible
// value, stored as its bound).
bool indices_storable(const IndexValues& v);
