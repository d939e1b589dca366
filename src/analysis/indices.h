// SPDX-License-Identifier: GPL-3.0-or-later
// The breaths' extreme lists and the respiratory indices computed from them.
#pragma once
#include <cstdint>
#include <string>

#include "analysis/signal_facts.h"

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

// A change of signal units to ml (volume_ml: the calibration where it applies).
using UnitsToMl = double (*)(double units);

// The extremes and sums of a run of breaths, in signal units and samples,
// gathered one breath at a time as the indices need them.
struct BreathTally {
  float period_min = 2000.0f, period_max = 0, period_sum = 0;
  float insp_flow_max = 0, exp_flow_max = 0;
  float volume_min = static_cast<float>(SIGNAL_TOP), volume_max = 0, volume_sum = 0;
};

// Adds one inspiration's or expiration's volume (units) to the tally.
void tally_volume(BreathTally* t, float units);

// Adds one breath's period (samples) to the tally.
void tally_period(BreathTally* t, float samples);

// The indices of the n breaths of a tally (n > 0), volumes and flows through in_ml.
void indices_from_tally(const BreathTally& t, int n, IndexValues* v, UnitsToMl in_ml);

// A change of unit: a value times num, divided by den (each step exact when
// the other is 1, so the stored and shown forms keep their arithmetic).
struct IndexScale {
  double num = 1, den = 1;
};

// One respiratory index, described once for every place that shows or keeps
// it: the screen of "Calcul", the record's stored field, the export's column
// and the printed report. `measured` names the computed value of the first
// eight; the last three come from `formula`. Values are computed in a base
// unit (ml/min for the ventilatory flows), shown through `shown` and stored
// through `stored`; a stored value is `per_stored` times the shown one.
struct IndexDescription {
  const char* unit;           // as it is written between parentheses
  int screen_y;               // the row of the screen's line
  const char* screen_label;   // the screen's line before the value
  const char* screen_format;  // the value's format on the screen
  const char* export_name;    // the export's name before " (unit)"
  const char* export_format;
  const char* report_label;   // the report's line before the value
  const char* report_format;  // the value's format in the report, the gap before the unit with it
  int16_t RespiratoryIndices::*field;
  double IndexValues::*measured;
  double (*formula)(const IndexValues&);
  IndexScale shown, stored;
  double per_stored;
};

constexpr int INDEX_COUNT = 11;
// The eleven indices in their stored order.
extern const IndexDescription INDEX_TABLE[INDEX_COUNT];
enum IndexId { INDEX_TIFFENEAU = 10 };

// The index's value in its shown unit, from computed (or stored, then shown) values.
double index_value(const IndexDescription& d, const IndexValues& v);
// The index's value in its shown unit, from its stored field.
double stored_index_value(const IndexDescription& d, const RespiratoryIndices& r);
// The line "label value  (unit)" of the screen or the report: the value put
// through the format between the label and the unit.
std::string index_line(const char* label, const char* format, double value, const char* unit);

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
// The partial breaths left at the window's edges by 0-terminated extreme
// lists of the given capacity: a maximum before the first minimum, one after the last.
int edge_breaths(const int16_t* maxima, const int16_t* minima, int capacity);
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
