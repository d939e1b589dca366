// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration record, its pure computations and its file.
#include "analysis/calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/signal_facts.h"
#include "platform/safe_file.h"

// Converts signal units to millilitres and measures, writes and reads back the calibration behind
// that conversion. Both globals are consulted on every conversion, so changing either one rescales
// later results at once. The measuring functions work only on the samples they are given, and
// calibration_load installs a record only after calibration_parse has accepted it.
Calibration calibration;
SignalScale signal_scale = SCALE_CONVERTER;

namespace {

constexpr size_t CALIBRATION_FILE_MAX = 4096;
const char FileHeader[] = "respiro calibrare 1";

}  // namespace

bool volumes_calibrated(void) { return calibration.valid && signal_scale == SCALE_CONVERTER; }

double volume_ml(double units) {
  if (volumes_calibrated()) return units * calibration.ml_per_unit;
  return units * SIGNAL_FULL_SCALE_ML / static_cast<double>(SIGNAL_TOP);
}

double level_ml(double sample) {
  // The calibrated zero is subtracted here because volume_ml only scales differences.
  if (volumes_calibrated()) return (sample - calibration.zero) * calibration.ml_per_unit;
  return volume_ml(sample - SIGNAL_ZERO);
}

double calibration_zero(const uint8_t* samples, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += samples[i];
  return n > 0 ? sum / n : SIGNAL_ZERO;
}

bool calibration_swing(const uint8_t* samples, int n, int at_least, double smallest, double* swing) {
  if (n < 2) return false;
  int low = *std::min_element(samples, samples + n), high = *std::max_element(samples, samples + n);
  // With readings from 100 to 190 this is 30 units, so a smaller ripple never ends a swing.
  double hysteresis = (high - low) / 3.0;
  if (high - low < smallest) return false;
  // Alternate crests and troughs: a new extreme counts once the signal has
  // come back from it by the hysteresis.
  std::vector<double> crests, troughs;
  // Starting as rising makes the first recorded extreme a crest, even when the signal begins by
  // falling, so equal indices pair a crest with its following trough.
  bool rising = true;
  double extreme = samples[0];
  for (int i = 1; i < n; ++i) {
    double v = samples[i];
    if (rising ? v > extreme : v < extreme) extreme = v;
    else if (std::fabs(v - extreme) >= hysteresis) {
      (rising ? crests : troughs).push_back(extreme);
      rising = !rising;
      extreme = v;
    }
  }
  std::vector<double> swings;
  for (size_t i = 0; i < crests.size() && i < troughs.size(); ++i) {
    double s = crests[i] - troughs[i];  // each crest with the trough after it
    if (s >= smallest) swings.push_back(s);
  }
  if (static_cast<int>(swings.size()) < at_least) return false;
  std::sort(swings.begin(), swings.end());
  // Sorted swings 90, 100, 104, 110 give m = 2 and a median of 102.
  size_t m = swings.size() / 2;
  *swing = swings.size() % 2 ? swings[m] : (swings[m - 1] + swings[m]) / 2;
  return true;
}

std::string calibration_text(const Calibration& c) {
  char text[160];
  std::snprintf(text, sizeof text, "%s\nzero %.4f\nml_pe_unitate %.6f\ndata %s\n", FileHeader, c.zero,
                c.ml_per_unit, c.date.c_str());
  return text;
}

bool calibration_parse(const std::string& text, Calibration* c) {
  char header[32], date[16];
  double zero = 0, ml = 0;
  if (std::sscanf(text.c_str(), "%31[^\n]\nzero %lf\nml_pe_unitate %lf\ndata %15s", header, &zero, &ml,
                  date) != 4)
    return false;
  // NaN would pass every range comparison below, so finiteness is tested first.
  if (std::string(header) != FileHeader || !std::isfinite(zero) || !std::isfinite(ml)) return false;
  if (zero < 0 || zero > SIGNAL_TOP || ml <= 0 || ml > 1000) return false;
  *c = Calibration{true, zero, ml, date};
  return true;
}

void calibration_load(void) {
  // Cleared first, so a missing or rejected file leaves no earlier calibration in force.
  calibration = Calibration{};
  std::FILE* f = open_regular_file(CALIBRATION_FILE, "rb");
  if (!f) return;
  std::string text(CALIBRATION_FILE_MAX, '\0');
  // Shrinks the text to the bytes actually read; anything past the limit is ignored.
  text.resize(std::fread(text.data(), 1, CALIBRATION_FILE_MAX, f));
  std::fclose(f);
  Calibration c;
  if (calibration_parse(text, &c)) calibration = c;
}
