// SPDX-License-Identifier: GPL-3.0-or-later
// The breaths' extreme lists and the respiratory indices computed from them.
#include "analysis/indices.h"

#include <cstdio>
#include <initializer_list>

#include "analysis/calibration.h"
#include "analysis/signal.h"
#include "platform/graphics.h"

RespiratoryIndices respiratory_indices;
int16_t MaximaList[EXTREMES_MAX];
int16_t MinimaList[EXTREMES_MAX];

namespace {

constexpr double SAMPLES_PER_MINUTE = 60 * SIGNAL_RATE;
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
      int x = static_cast<int>(i * W / static_cast<double>(SIGNAL_SAMPLES));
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
      int x = static_cast<int>(list[e] * W / static_cast<double>(SIGNAL_SAMPLES));
      line(x, 0, x, height);
    }
  }
}

// Signal units in ml, with the calibration where it applies.
double in_ml(double units) { return volume_ml(units); }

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

// The ventilatory flow (volume times frequency, ml/min) and the Tiffeneau
// index (VEMS in percent of the vital capacity).
double ventilatory_flow(const IndexValues& v) { return v.volume_mean * v.freq_mean; }
double ventilatory_flow_max(const IndexValues& v) { return v.volume_max * v.freq_max; }
double tiffeneau(const IndexValues& v) { return v.volume_max > 0 ? v.vems / v.volume_max * 100.0 : 0.0; }

// A value put through a change of unit.
double scaled(double value, IndexScale s) { return value * s.num / s.den; }

constexpr IndexScale SAME{1, 1}, TENTHS{10, 1};

}  // namespace

const IndexDescription INDEX_TABLE[INDEX_COUNT] = {
    {"resp/min", 30, "maxima          ", "%3.1f", "Frecventa maxima", "%.1f",
     "frecventa maxima                  ", "%3.1f", &RespiratoryIndices::freq_max_x10, &IndexValues::freq_max,
     nullptr, SAME, TENTHS, 10},
    {"resp/min", 40, "minima          ", "%3.1f", "Frecventa minima", "%.1f",
     "frecventa minima                  ", "%3.1f", &RespiratoryIndices::freq_min_x10, &IndexValues::freq_min,
     nullptr, SAME, TENTHS, 10},
    {"resp/min", 50, "medie           ", "%3.1f", "Frecventa medie", "%.1f",
     "frecventa medie                   ", "%3.1f", &RespiratoryIndices::freq_mean_x10,
     &IndexValues::freq_mean, nullptr, SAME, TENTHS, 10},
    {"ml", 80, "maxim (CV)     ", "%4.0f", "Volum maxim CV", "%.0f", "Capacitate Vitala (volum maxim)   ",
     "%4.0f", &RespiratoryIndices::volume_max_ml, &IndexValues::volume_max, nullptr, SAME, SAME, 1},
    {"ml", 90, "mediu (VC)     ", "%4.0f", "Volum mediu VC", "%.0f", "Volum Curent (volum mediu)        ",
     "%4.0f", &RespiratoryIndices::volume_mean_ml, &IndexValues::volume_mean, nullptr, SAME, SAME, 1},
    {"ml", 100, "minim          ", "%4.0f", "Volum minim", "%.0f", "Volum minim                       ",
     "%4.0f", &RespiratoryIndices::volume_min_ml, &IndexValues::volume_min, nullptr, SAME, SAME, 1},
    {"ml/s", 130, "VEMS           ", "%4.0f", "VEMS", "%.0f", "Volum Expirator Maxim pe Secunda  ", "%4.0f",
     &RespiratoryIndices::vems_ml_s, &IndexValues::vems, nullptr, SAME, SAME, 1},
    {"ml/s", 140, "VIMS           ", "%4.0f", "VIMS", "%.0f", "Volum Inspirator Maxim pe Secunda ", "%4.0f",
     &RespiratoryIndices::vims_ml_s, &IndexValues::vims, nullptr, SAME, SAME, 1},
    {"l/min",
     150,
     "DV            ",
     "%4.2f",
     "DV",
     "%.1f",
     "Debit ventilator                 ",
     "%4.2f",
     &RespiratoryIndices::dv_x10,
     nullptr,
     ventilatory_flow,
     {1, 1000},
     {1, 100},
     10},
    {"l/min",
     160,
     "DV max        ",
     "%4.2f",
     "DV max",
     "%.1f",
     "Debit ventilator maxim           ",
     "%4.2f",
     &RespiratoryIndices::dv_max_x10,
     nullptr,
     ventilatory_flow_max,
     {1, 1000},
     {1, 100},
     10},
    {"%", 170, "K tiff           ", "%2.0f", "K tiff", "%.0f", "Indicele Tiffeneau                  ",
     "%2.0f  ", &RespiratoryIndices::tiffeneau_pct, nullptr, tiffeneau, SAME, SAME, 1},
};

namespace {

// The index's value in its base unit.
double base_value(const IndexDescription& d, const IndexValues& v) {
  return d.measured ? v.*d.measured : d.formula(v);
}

// The values of the eleven stored indices before rounding, in their order.
void stored_values(const IndexValues& v, double out[INDEX_COUNT]) {
  for (int i = 0; i < INDEX_COUNT; ++i) out[i] = scaled(base_value(INDEX_TABLE[i], v), INDEX_TABLE[i].stored);
}

}  // namespace

double index_value(const IndexDescription& d, const IndexValues& v) {
  return scaled(base_value(d, v), d.shown);
}

double stored_index_value(const IndexDescription& d, const RespiratoryIndices& r) {
  return r.*d.field / d.per_stored;
}

std::string index_line(const char* label, const char* format, double value, const char* unit) {
  char number[32];
  std::snprintf(number, sizeof number, format, value);
  return std::string(label) + number + "  (" + unit + ")";
}

void mark_extremes(void) { scan_extremes(false, 0, 0); }

void mark_extremes_drawn(float W, int height) { scan_extremes(true, W, height); }

void draw_extreme_marks(float W, int height) { draw_marks(W, height); }

int breath_count(void) {
  int n = 0;
  while (n + 1 < EXTREMES_MAX && MinimaList[n] != 0 && MinimaList[n + 1] != 0) ++n;
  return n;
}

int edge_breaths(const int16_t* maxima, const int16_t* minima, int capacity) {
  int maxima_n = 0, minima_n = 0;
  while (maxima_n < capacity && maxima[maxima_n] != 0) ++maxima_n;
  while (minima_n < capacity && minima[minima_n] != 0) ++minima_n;
  if (maxima_n == 0 || minima_n == 0) return 0;
  return (maxima[0] < minima[0]) + (maxima[maxima_n - 1] > minima[minima_n - 1]);
}

void tally_volume(BreathTally* t, float units) {
  t->volume_sum += units;
  if (units < t->volume_min) t->volume_min = units;
  if (units > t->volume_max) t->volume_max = units;
}

void tally_period(BreathTally* t, float samples) {
  t->period_sum += samples;
  if (samples < t->period_min) t->period_min = samples;
  if (samples > t->period_max) t->period_max = samples;
}

void indices_from_tally(const BreathTally& t, int n, IndexValues* v, UnitsToMl in_ml) {
  v->freq_max = SAMPLES_PER_MINUTE / t.period_min;
  v->freq_min = SAMPLES_PER_MINUTE / t.period_max;
  v->freq_mean = n * SAMPLES_PER_MINUTE / t.period_sum;
  v->volume_max = in_ml(t.volume_max);
  v->volume_mean = in_ml(t.volume_sum) / 2.0 / n;
  v->volume_min = in_ml(t.volume_min);
  v->vems = in_ml(t.exp_flow_max);
  v->vims = in_ml(t.insp_flow_max);
}

bool compute_indices(IndexValues* v) {
  int n = breath_count();
  if (n == 0) return false;
  const int16_t* mx = MaximaList;
  const int16_t* mn = MinimaList;
  const uint8_t* s = AnalysisSignal;
  int off = mx[0] <= mn[0] ? 1 : 0;  // the signal starts with a maximum
  BreathTally t;
  for (int i = 0; i < n; ++i) {
    float a = static_cast<float>(s[mx[i + off]] - s[mn[i]]);
    tally_volume(&t, a);
    float flow = static_cast<float>(a / (mx[i + off] - mn[i]) * SIGNAL_RATE);
    if (flow > t.insp_flow_max) t.insp_flow_max = flow;
    a = static_cast<float>(s[mx[i]] - s[mn[i + 1 - off]]);
    tally_volume(&t, a);
    flow = static_cast<float>(a / (mn[i + 1 - off] - mx[i]) * SIGNAL_RATE);
    if (flow > t.exp_flow_max) t.exp_flow_max = flow;
    tally_period(&t, static_cast<float>(mn[i + 1] - mn[i]));
  }
  indices_from_tally(t, n, v, in_ml);
  return true;
}

IndexValues stored_index_values(const RespiratoryIndices& r) {
  IndexValues v;
  for (const IndexDescription& d : INDEX_TABLE)
    if (d.measured) v.*d.measured = stored_index_value(d, r);
  return v;
}

RespiratoryIndices round_indices(const IndexValues& v) {
  double x[INDEX_COUNT];
  stored_values(v, x);
  RespiratoryIndices r;
  for (int i = 0; i < INDEX_COUNT; ++i) r.*INDEX_TABLE[i].field = rounded(x[i]);
  return r;
}

bool indices_storable(const IndexValues& v) {
  double x[INDEX_COUNT];
  stored_values(v, x);
  for (double value : x)
    if (!fits_stored(value)) return false;
  return true;
}
