// SPDX-License-Identifier: GPL-3.0-or-later
// The table of breaths and the indices summed up from it.
#include "analysis/breath_table.h"

namespace {

constexpr double SAMPLES_PER_SECOND = 100.0;
}  // namespace

int breath_table(const int16_t* mx, const int16_t* mn, const uint8_t* s, BreathRow* rows, int capacity) {
  if (mn[0] == 0) return 0;
  // With maxima 100, 500 and minima 300, 700, off is 1: row 0 spans 300 to 700, inspires from 300
  // to 500 and expires from 100 to 300, before its own start.
  int off = mx[0] <= mn[0] ? 1 : 0;  // the signal starts with a maximum
  int n = 0;
  // A row needs two minima, so three give two rows; the bound on n + 1 also covers the read of
  // mx[n + off].
  while (n < capacity && n + 1 < EXTREMES_MAX && mn[n + 1] != 0) {
    BreathRow& r = rows[n];
    r.start = mn[n];
    r.end = mn[n + 1];
    r.insp_from = mn[n];
    r.insp_to = mx[n + off];
    r.exp_from = mx[n];
    r.exp_to = mn[n + 1 - off];
    r.insp_units = static_cast<float>(s[r.insp_to] - s[r.insp_from]);
    // A rise of 40 units over 160 samples gives 40 / 160 * 100 = 25 units per second.
    r.insp_flow_units = static_cast<float>(r.insp_units / (r.insp_to - r.insp_from) * SAMPLES_PER_SECOND);
    r.exp_units = static_cast<float>(s[r.exp_from] - s[r.exp_to]);
    r.exp_flow_units = static_cast<float>(r.exp_units / (r.exp_to - r.exp_from) * SAMPLES_PER_SECOND);
    ++n;
  }
  return n;
}

BreathFigures breath_figures(const BreathRow& r, UnitsToMl in_ml) {
  BreathFigures f;
  f.start_s = r.start / SAMPLES_PER_SECOND;
  f.ti_s = (r.insp_to - r.insp_from) / SAMPLES_PER_SECOND;
  f.te_s = (r.exp_to - r.exp_from) / SAMPLES_PER_SECOND;
  f.period_s = (r.end - r.start) / SAMPLES_PER_SECOND;
  f.insp_ml = in_ml(r.insp_units);
  f.exp_ml = in_ml(r.exp_units);
  f.insp_flow_ml_s = in_ml(r.insp_flow_units);
  f.exp_flow_ml_s = in_ml(r.exp_flow_units);
  return f;
}

bool breath_summary(const BreathRow* rows, int n, IndexValues* v, UnitsToMl in_ml) {
  if (n <= 0) return false;
  BreathTally t;
  for (int i = 0; i < n; ++i) {
    const BreathRow& r = rows[i];
    // Both half-breaths enter one volume tally, inspiration first, so each row adds two volumes
    // but one period.
    tally_volume(&t, r.insp_units);
    if (r.insp_flow_units > t.insp_flow_max) t.insp_flow_max = r.insp_flow_units;
    tally_volume(&t, r.exp_units);
    if (r.exp_flow_units > t.exp_flow_max) t.exp_flow_max = r.exp_flow_units;
    // Periods are tallied in samples and amplitudes in signal units; in_ml is only handed on with
    // the finished tally.
    tally_period(&t, static_cast<float>(r.end - r.start));
  }
  indices_from_tally(t, n, v, in_ml);
  return true;
}
