// SPDX-License-Identifier: GPL-3.0-or-later
// The table of breaths and the indices summed up from it.
#include "analysis/breath_table.h"

namespace {

constexpr double SAMPLES_PER_SECOND = 100.0;
constexpr double SAMPLES_PER_MINUTE = 6000.0;
}  // namespace

int breath_table(const int16_t* mx, const int16_t* mn, const uint8_t* s, BreathRow* rows, int capacity) {
  if (mn[0] == 0) return 0;
  int off = mx[0] <= mn[0] ? 1 : 0;  // the signal starts with a maximum
  int n = 0;
  while (n < capacity && n + 1 < EXTREMES_MAX && mn[n + 1] != 0) {
    BreathRow& r = rows[n];
    r.start = mn[n];
    r.end = mn[n + 1];
    r.insp_from = mn[n];
    r.insp_to = mx[n + off];
    r.exp_from = mx[n];
    r.exp_to = mn[n + 1 - off];
    r.insp_units = static_cast<float>(s[r.insp_to] - s[r.insp_from]);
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
  float period_min = 2000.0f, period_max = 0, period_sum = 0;
  float insp_flow_max = 0, exp_flow_max = 0;
  float volume_min = 255.0f, volume_max = 0, volume_sum = 0;
  auto volume = [&](float a) {
    volume_sum += a;
    if (a < volume_min) volume_min = a;
    if (a > volume_max) volume_max = a;
  };
  for (int i = 0; i < n; ++i) {
    const BreathRow& r = rows[i];
    volume(r.insp_units);
    if (r.insp_flow_units > insp_flow_max) insp_flow_max = r.insp_flow_units;
    volume(r.exp_units);
    if (r.exp_flow_units > exp_flow_max) exp_flow_max = r.exp_flow_units;
    float P = static_cast<float>(r.end - r.start);
    period_sum += P;
    if (P < period_min) period_min = P;
    if (P > period_max) period_max = P;
  }
  v->freq_max = SAMPLES_PER_MINUTE / period_min;
  v->freq_min = SAMPLES_PER_MINUTE / period_max;
  v->freq_mean = n * SAMPLES_PER_MINUTE / period_sum;
  v->volume_max = in_ml(volume_max);
  v->volume_mean = in_ml(volume_sum) / 2.0 / n;
  v->volume_min = in_ml(volume_min);
  v->vems = in_ml(exp_flow_max);
  v->vims = in_ml(insp_flow_max);
  return true;
}
