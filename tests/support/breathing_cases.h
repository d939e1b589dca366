// SPDX-License-Identifier: GPL-3.0-or-later
// Synthetic breathing windows (8192 samples, 100 a second) whose every breath
// is known: the table of rates, shares of inspiration and the hard variants
// (a short breath between long ones, a sigh, a rate step, a pause, clipped
// crests, mains noise, a tenth of the depth, upside down, irregular).
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

enum BreathingVariant {
  VARIANT_CLEAN,
  VARIANT_SHORT_BETWEEN_LONG,  // every third breath half as long as the others
  VARIANT_SIGH,                // the middle breath 2.5 times as deep, 1.5 times as long
  VARIANT_RATE_STEP,           // the rate 1.5 times higher (above 30/min: lower) from 41 s on
  VARIANT_PAUSE,               // 20 s held at the end of expiration after about 25 s
  VARIANT_CLIPPED,             // 30 % of the crests cut at 255
  VARIANT_MAINS,               // 49.8 Hz, 6 units
  VARIANT_SMALL,               // a tenth of the depth (8 units)
  VARIANT_UPSIDE_DOWN,         // 255 - s
  VARIANT_IRREGULAR,           // periods 0.75..1.25, depths 0.8..1.2 of the mean, at random
  VARIANT_COUNT
};
extern const char* const BreathingVariantNames[VARIANT_COUNT];

struct BreathingCase {
  double rate;  // breaths a minute
  double ti;    // Ti/Ttot
  BreathingVariant variant;
};
void PrintTo(const BreathingCase& c, std::ostream* os);
// A name fit for a test listing ("Rate15Ti4Sigh").
std::string breathing_case_name(const BreathingCase& c);
// The whole table: 3, 6, 10, 15, 20, 30, 45 and 60 a minute, Ti/Ttot 0.3, 0.4, 0.5, every variant.
std::vector<BreathingCase> breathing_table(void);

// A window and its truth.
struct PlacedBreathing {
  std::vector<uint8_t> samples;
  std::vector<double> troughs;       // the start of every breath whose trough lies well inside, in samples
  std::vector<double> dwells, ends;  // where a located minimum of that trough may lie
  double rate = 0;       // breaths a minute over the breaths wholly inside (a pause lengthens its breath)
  double volume_ml = 0;  // their mean half-swing (rise and fall), as breathed
  int breaths = 0;
};
PlacedBreathing place_breathing(const BreathingCase& c);

// Breaths matched between placed troughs and located minima (0-terminated list).
struct BreathMatch {
  int placed = 0, found = 0, invented = 0;
};
BreathMatch match_breaths(const PlacedBreathing& p, const int16_t* minima, int capacity);
