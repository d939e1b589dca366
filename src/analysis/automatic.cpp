// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic filter of the filter question, the robust marks that follow
// it, and the check of the indices against the unfiltered signal and what a breath can be.
#include "analysis/automatic.h"

#include <cmath>
#include <cstring>

#include "analysis/breathing.h"
#include "analysis/signal.h"

namespace {

constexpr double RATE_TOLERANCE = 0.10;                   // of the counted rate
constexpr double VOLUME_LOW = 0.755, VOLUME_HIGH = 1.25;  // of the unfiltered signal's swings
constexpr double FREQ_HIGHEST = 120.0;                    // resp/min a single breath can have
constexpr double VOLUME_HIGHEST = 7000.0;                 // ml
constexpr int SATURATED_RUN = 3;                          // samples at one end in a row

// What the automatic filter left: the signal's fingerprint and the rate it was matched to.
struct AutomaticFilter {
  bool active = false;
  uint64_t fingerprint = 0;
  double rate = 0;
};
AutomaticFilter automatic;

uint8_t scratch[SIGNAL_SAMPLES];  // the smoothed copy

// The signal before the filters, and the fingerprint of the last filter's result.
uint8_t unfiltered[SIGNAL_SAMPLES];
uint64_t filtered_fingerprint = 0;
bool unfiltered_kept = false;

// A fingerprint of the whole signal (FNV-1a), to tell whether it changed.
uint64_t fingerprint(const uint8_t* s) {
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) h = (h ^ s[i]) * 1099511628211ull;
  return h;
}

}  // namespace

void automatic_filter(void) {
  automatic.rate = automatic_smooth(AnalysisSignal, scratch, SIGNAL_SAMPLES);
  std::memcpy(AnalysisSignal, scratch, SIGNAL_SAMPLES);
  automatic.fingerprint = fingerprint(AnalysisSignal);
  automatic.active = true;
  WorkArea u = upper_work_area();
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
}

void forget_automatic_filter(void) { automatic.active = false; }

bool automatic_filter_current(void) {
  return automatic.active && fingerprint(AnalysisSignal) == automatic.fingerprint;
}

bool locate_automatic_breaths(void) {
  if (!automatic_filter_current()) return false;
  locate_breaths(AnalysisSignal, SIGNAL_SAMPLES, automatic.rate, MaximaList, MinimaList, EXTREMES_MAX);
  return true;
}

int automatic_breath_count(void) {
  int16_t maxima[EXTREMES_MAX], minima[EXTREMES_MAX];
  double rate = automatic_smooth(AnalysisSignal, scratch, SIGNAL_SAMPLES);
  return locate_breaths(scratch, SIGNAL_SAMPLES, rate, maxima, minima, EXTREMES_MAX);
}

void remember_unfiltered(void) {
  if (unfiltered_kept && fingerprint(AnalysisSignal) == filtered_fingerprint) return;
  std::memcpy(unfiltered, AnalysisSignal, SIGNAL_SAMPLES);
  unfiltered_kept = true;
}

void remember_filtered(void) { filtered_fingerprint = fingerprint(AnalysisSignal); }

const uint8_t* unfiltered_signal(void) {
  if (unfiltered_kept && fingerprint(AnalysisSignal) == filtered_fingerprint) return unfiltered;
  return AnalysisSignal;
}

int saturated_breaths(bool left_out[EXTREMES_MAX]) {
  const uint8_t* s = unfiltered_signal();
  int n = breath_count(), count = 0;
  for (int i = 0; i < n; ++i) {
    left_out[i] = false;
    int run = 0;
    for (int j = MinimaList[i]; j <= MinimaList[i + 1] && !left_out[i]; ++j) {
      run = s[j] == 0 || s[j] == 255 ? (j > 0 && s[j] == s[j - 1] ? run + 1 : 1) : 0;
      left_out[i] = run >= SATURATED_RUN;
    }
    count += left_out[i];
  }
  return count;
}

IndexCheck check_indices(const IndexValues& v, int breaths) {
  IndexCheck c;
  c.breaths = breaths;
  c.spectrum_rate = spectrum_rate(AnalysisSignal, SIGNAL_SAMPLES);
  c.facts = signal_facts(unfiltered_signal(), SIGNAL_SAMPLES);
  const SignalFacts& f = c.facts;
  c.rate_off = f.rate <= 0 || std::fabs(v.freq_mean - f.rate) > RATE_TOLERANCE * f.rate;
  double ml = SIGNAL_FULL_SCALE_ML / 255.0;
  double low = f.swing_mean * ml, high = std::max(f.swing_median, f.swing_mean) * ml;
  c.volume_off = f.rate > 0 && (v.volume_mean < VOLUME_LOW * low || v.volume_mean > VOLUME_HIGH * high);
  c.impossible = v.freq_max > FREQ_HIGHEST || v.freq_mean > FREQ_HIGHEST || v.volume_max > VOLUME_HIGHEST ||
                 v.volume_mean > VOLUME_HIGHEST || v.volume_min > VOLUME_HIGHEST ||
                 !indices_storable(v);  // beyond what a record holds
  return c;
}
