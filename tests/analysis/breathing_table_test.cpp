// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic analysis over the synthetic table: every rate from 3 to 60 a
// minute, every share of inspiration, every hard variant; the rate, the
// volume and each placed breath.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "analysis/breathing.h"
#include "support/breathing_cases.h"
#include "support/run.h"

namespace {

constexpr int N = 8192;
constexpr int CAPACITY = 120;

// What the automatic analysis made of a case: the located breaths, the mean rate and volume.
struct Analysed {
  std::vector<uint8_t> smooth = std::vector<uint8_t>(N);
  int16_t maxima[CAPACITY], minima[CAPACITY];
  int breaths = 0;
  double rate = 0, volume_ml = 0;
};

Analysed analyse(const PlacedBreathing& p) {
  Analysed r;
  double rate = automatic_smooth(p.samples.data(), r.smooth.data(), N);
  r.breaths = locate_breaths(r.smooth.data(), N, rate, r.maxima, r.minima, CAPACITY);
  if (r.breaths == 0) return r;
  const int16_t *mx = r.maxima, *mn = r.minima;
  int off = mx[0] <= mn[0] ? 1 : 0;
  double period_sum = 0, swing_sum = 0;
  for (int i = 0; i < r.breaths; ++i) {
    period_sum += mn[i + 1] - mn[i];
    swing_sum += (r.smooth[mx[i + off]] - r.smooth[mn[i]]) + (r.smooth[mx[i]] - r.smooth[mn[i + 1 - off]]);
  }
  r.rate = r.breaths * 6000.0 / period_sum;
  r.volume_ml = swing_sum / 2 / r.breaths * 4000.0 / 255.0;
  return r;
}

class BreathingTable : public ::testing::TestWithParam<BreathingCase> {};

// Rate within 5 %, VC within 15 % (clipped crests aside: the indices leave
// those breaths out, see the check's table), every whole breath counted (one
// more or less where a trough's dwell is cut by an end).
TEST_P(BreathingTable, RateVolumeAndBreathCount) {
  const BreathingCase& c = GetParam();
  PlacedBreathing p = place_breathing(GetParam());
  Analysed r = analyse(p);
  ASSERT_GT(r.breaths, 0);
  EXPECT_NEAR(r.rate, p.rate, 0.05 * p.rate);
  if (GetParam().variant != VARIANT_CLIPPED) {
    EXPECT_NEAR(r.volume_ml, p.volume_ml, 0.15 * p.volume_ml);
  }
  EXPECT_NEAR(r.breaths, p.breaths, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, BreathingTable, ::testing::ValuesIn(breathing_table()),
                         [](const auto& info) { return breathing_case_name(info.param); });

TEST(BreathingTableBreaths, FindsAtLeast98PercentAndInventsAtMost2Percent) {
  int placed = 0, found = 0, invented = 0;
  for (const BreathingCase& c : breathing_table()) {
    PlacedBreathing p = place_breathing(c);
    Analysed r = analyse(p);
    BreathMatch m = match_breaths(p, r.minima, CAPACITY);
    placed += m.placed;
    found += m.found;
    invented += m.invented;
  }
  std::printf("placed %d, found %d (%.1f %%), invented %d (%.1f %%)\n", placed, found, 100.0 * found / placed,
              invented, 100.0 * invented / placed);
  EXPECT_GE(found, 0.98 * placed);
  EXPECT_LE(invented, 0.02 * placed);
}

}  // namespace
