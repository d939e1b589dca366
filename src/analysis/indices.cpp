// SPDX-License-Identifier: GPL-3.0-or-later
// The breaths' extreme lists and the respiratory indices computed from them.
#include "analysis/indices.h"

#include <initializer_list>

#include "analysis/signal.h"
#include "platform/graphics.h"

RespiratoryIndices respiratory_indices;
int16_t MaximaList[EXTREMES_MAX];
int16_t MinimaList[EXTREMES_MAX];

namespace {

constexpr double SAMPLES_PER_MINUTE = 6000.0;
constexpr double SAMPLES_PER_SECOND = 100.0;
constexpr double FULL_SCALE_ML = 4000.0;  // what the range 0..255 stands for
constexpr int FULL_SCALE_UNITS = 255;
constexpr int MINIMUM_COLOUR = LIGHTGREEN;  // the minima's marks; the maxima's are white

// Appends a sample index to an extreme list; the last entry takes every
// extreme beyond the list's length.
void add_extreme(int16_t* list, int* next, int i) {
  list[*next] = static_cast<int16_t>(i);
  if (*next < EXTREMES_MAX - 1) ++*next;
}

// Fills both extreme lists from the signal; with draw, marks each extreme
// with a vertical line across a plot of width W and the given height.
void scan_extremes(bool draw, float W, int height) {
  for (int e = 0; e < EXTREMES_MAX; ++e) MinimaList[e] = MaximaList[e] = 0;
  int j = 0, k = 0, d = 0, p = 0;
  int here = AnalysisSignal[0];
  for (int i = 0; i < SIGNAL_SAMPLES - 1; ++i) {
    if (d != 0) p = d;
    int next = AnalysisSignal[i + 1];
    d = next - here;
    here = next;
    bool minimum = d > 0 && p < 0, maximum = d < 0 && p > 0;
    if (!minimum && !maximum) continue;
    if (minimum) add_extreme(MinimaList, &j, i);
    else add_extreme(MaximaList, &k, i);
    if (draw) {
      setcolor(minimum ? MINIMUM_COLOUR : getmaxcolor());
      int x = static_cast<int>(i * W / 8192.0);
      line(x, 0, x, height);
    }
  }
}

// Marks every extreme of both lists with a vertical line across a plot of
// width W and the given height.
void draw_marks(float W, int height) {
  for (const int16_t* list : {MaximaList, MinimaList}) {
    setcolor(list == MinimaList ? MINIMUM_COLOUR : getmaxcolor());
    for (int e = 0; e < EXTREMES_MAX && list[e] != 0; ++e) {
      int x = static_cast<int>(list[e] * W / 8192.0);
      line(x, 0, x, height);
    }
  }
}

// Signal units in ml.
double in_ml(double units) { return units * FULL_SCALE_ML / FULL_SCALE_UNITS; }

constexpr int STORED_INDICES = 11;
constexpr double STORED_MIN = -32768.0, STORED_MAX = 32767.0;  // what a stored index can hold

// A stored index: the value plus 0.5, truncated; a value beyond what 16 bits
// hold is stored as the nearest bound (and one that is no number as 0).
int16_t rounded(double value) {
  double r = value + 0.5;
  if (!(r == r)) return 0;
  if (r >= STORED_MAX) return static_cast<int16_t>(STORED_MAX);
  if (r <= STORED_MIN) return static_cast<int16_t>(STORED_MIN);
  return static_cast<int16_t>(static_cast<long>(r));
}

// True when the value, rounded, fits a stored index.
bool fits_stored(double value) {
  double r = value + 0.5;
  return r == r && r > STORED_MIN - 1.0 && r < STORED_MAX + 1.0;
}

// The values of the eleven stored indices before rounding, in their order.
void stored_values(const IndexValues& v, double out[STORED_INDICES]) {
  const double values[STORED_INDICES] = {v.freq_max * 10,
                                         v.freq_min * 10,
                                         v.freq_mean * 10,
                                         v.volume_max,
                                         v.volume_mean,
                                         v.volume_min,
                                         v.vems,
                                         v.vims,
                                         v.volume_mean * v.freq_mean / 100.0,
                                         v.volume_max * v.freq_max / 100.0,
                                         v.volume_max > 0 ? v.vems / v.volume_max * 100.0 : 0.0};
  for (int i = 0; i < STORED_INDICES; ++i) out[i] = values[i];
}

}  // namespace

void mark_extremes(void) { scan_extremes(false, 0, 0); }

void mark_extremes_drawn(float W, int height) { scan_extremes(true, W, height); }

void draw_extreme_marks(float W, int height) { draw_marks(W, height); }

int breath_count(void) {
  int n = 0;
  while (n + 1 < EXTREMES_MAX && MinimaList[n] != 0 && MinimaList[n + 1] != 0) ++n;
  return n;
}

bool compute_indices(IndexValues* v) {
  int n = breath_count();
  if (n == 0) return false;
  const int16_t* mx = MaximaList;
  const int16_t* mn = MinimaList;
  const uint8_t* s = AnalysisSignal;
  int off = mx[0] <= mn[0] ? 1 : 0;  // the signal starts with a maximum
  float period_min = 2000.0f, period_max = 0, period_sum = 0;
  float insp_flow_max = 0, exp_flow_max = 0;
  float volume_min = 255.0f, volume_max = 0, volume_sum = 0;
  auto volume = [&](float a) {
    volume_sum += a;
    if (a < volume_min) volume_min = a;
    if (a > volume_max) volume_max = a;
  };
  for (int i = 0; i < n; ++i) {
    float a = static_cast<float>(s[mx[i + off]] - s[mn[i]]);
    volume(a);
    float flow = static_cast<float>(a / (mx[i + off] - mn[i]) * SAMPLES_PER_SECOND);
    if (flow > insp_flow_max) insp_flow_max = flow;
    a = static_cast<float>(s[mx[i]] - s[mn[i + 1 - off]]);
    volume(a);
    flow = static_cast<float>(a / (mn[i + 1 - off] - mx[i]) * SAMPLES_PER_SECOND);
    if (flow > exp_flow_max) exp_flow_max = flow;
    float P = static_cast<float>(mn[i + 1] - mn[i]);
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

IndexValues stored_index_values(const RespiratoryIndices& r) {
  IndexValues v;
  v.freq_max = r.freq_max_x10 / 10.0;
  v.freq_min = r.freq_min_x10 / 10.0;
  v.freq_mean = r.freq_mean_x10 / 10.0;
  v.volume_max = r.volume_max_ml;
  v.volume_mean = r.volume_mean_ml;
  v.volume_min = r.volume_min_ml;
  v.vems = r.vems_ml_s;
  v.vims = r.vims_ml_s;
  return v;
}

RespiratoryIndices round_indices(const IndexValues& v) {
  double x[STORED_INDICES];
  stored_values(v, x);
  RespiratoryIndices r;
  int16_t* fields[STORED_INDICES] = {&r.freq_max_x10,   &r.freq_min_x10,  &r.freq_mean_x10, &r.volume_max_ml,
                                     &r.volume_mean_ml, &r.volume_min_ml, &r.vems_ml_s,     &r.vims_ml_s,
                                     &r.dv_x10,         &r.dv_max_x10,    &r.tiffeneau_pct};
  for (int i = 0; i < STORED_INDICES; ++i) *fields[i] = rounded(x[i]);
  return r;
}

bool indices_storable(const IndexValues& v) {
  double x[STORED_INDICES];
  stored_values(v, x);
  for (double value : x)
    if (!fits_stored(value)) return false;
  return true;
}
