// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic filter of the filter question, the robust marks that follow
// it, and the check of the indices against the spectrum and the physiology.
#include "analysis/automatic.h"

#include <cmath>
#include <cstring>

#include "analysis/breathing.h"
#include "analysis/signal.h"

namespace {

constexpr double SPECTRUM_TOLERANCE = 0.15;               // of the spectrum rate
constexpr double FREQ_LOWEST = 3.0, FREQ_HIGHEST = 60.0;  // resp/min a human breath can have
constexpr double VOLUME_HIGHEST = 7000.0;                 // ml
constexpr double TIFFENEAU_HIGHEST = 100.0;               // %

// What the automatic filter left: the signal's fingerprint and the rate it was matched to.
struct AutomaticFilter {
  bool active = false;
  uint64_t fingerprint = 0;
  double rate = 0;
};
AutomaticFilter automatic;

uint8_t scratch[SIGNAL_SAMPLES];  // the smoothed copy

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

bool locate_automatic_breaths(void) {
  if (!automatic.active || fingerprint(AnalysisSignal) != automatic.fingerprint) return false;
  locate_breaths(AnalysisSignal, SIGNAL_SAMPLES, automatic.rate, MaximaList, MinimaList, EXTREMES_MAX);
  return true;
}

int automatic_breath_count(void) {
  int16_t maxima[EXTREMES_MAX], minima[EXTREMES_MAX];
  double rate = automatic_smooth(AnalysisSignal, scratch, SIGNAL_SAMPLES);
  return locate_breaths(scratch, SIGNAL_SAMPLES, rate, maxima, minima, EXTREMES_MAX);
}

IndexCheck check_indices(const IndexValues& v, int breaths) {
  IndexCheck c;
  c.breaths = breaths;
  c.spectrum_rate = spectrum_rate(AnalysisSignal, SIGNAL_SAMPLES);
  c.far_from_spectrum =
      c.spectrum_rate <= 0 || std::fabs(v.freq_mean - c.spectrum_rate) > SPECTRUM_TOLERANCE * c.spectrum_rate;
  auto outside = [](double f) { return f > FREQ_HIGHEST || f < FREQ_LOWEST; };
  double k_tiff = index_value(INDEX_TABLE[INDEX_TIFFENEAU], v);
  c.impossible = outside(v.freq_max) || outside(v.freq_min) || outside(v.freq_mean) ||
                 v.volume_max > VOLUME_HIGHEST || v.volume_mean > VOLUME_HIGHEST ||
                 v.volume_min > VOLUME_HIGHEST || k_tiff > TIFFENEAU_HIGHEST ||
                 !indices_storable(v);  // beyond what a record holds
  return c;
}
