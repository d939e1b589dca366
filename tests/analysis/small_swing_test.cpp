// SPDX-License-Identifier: GPL-3.0-or-later
// The merge of small swings: a wobble on a breath's flank, mid-signal or
// before the first breath, is no half-breath of its own; real breaths of
// different depths stay.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/breathing.h"

namespace {

constexpr int N = 2000, PERIOD = 400;  // five breaths of 4 s at 100 Hz
constexpr double AMPLITUDE = 50;
constexpr int WOBBLE = 20;  // samples

// Breaths as a sine: maxima at 100, 500, ..., minima at 300, 700, ...
double breath(int i) { return AMPLITUDE * std::sin(2 * M_PI * i / PERIOD); }

// Every local extreme of s after the first sample, signed: +i a maximum, -i a minimum.
std::vector<int> turning_points(const std::vector<double>& s) {
  std::vector<int> e;
  for (int i = 1; i + 1 < static_cast<int>(s.size()); ++i) {
    if (s[i] > s[i - 1] && s[i] >= s[i + 1]) e.push_back(i);
    else if (s[i] < s[i - 1] && s[i] <= s[i + 1]) e.push_back(-i);
  }
  return e;
}

// The breaths with a raised-cosine wobble of height (units, against the
// flank) starting at sample from: one small swing, two turning points.
std::vector<double> wobbled(int from, double height) {
  std::vector<double> s(N);
  for (int i = 0; i < N; ++i) s[i] = breath(i);
  for (int t = 0; t <= WOBBLE; ++t) s[from + t] += height * (1 - std::cos(2 * M_PI * t / WOBBLE)) / 2;
  return s;
}

// The turning points of the breaths alone.
std::vector<int> breath_turns(void) {
  std::vector<int> e;
  for (int i = PERIOD / 4, k = 0; i < N; i += PERIOD / 2, ++k) e.push_back(k % 2 == 0 ? i : -i);
  return e;
}

TEST(SmallSwings, AWobbleOnAFlankInMidSignalIsMergedAndItsNeighboursStay) {
  // On the falling flank from the maximum at 900 to the minimum at 1100.
  std::vector<double> s = wobbled(990, 10);
  std::vector<int> e = turning_points(s);
  ASSERT_EQ(e.size(), breath_turns().size() + 2) << "the wobble is one small swing";
  merge_small_swings(s, e);
  EXPECT_EQ(e, breath_turns());
}

TEST(SmallSwings, AWobbleBeforeTheFirstMaximumGoesAndTheMaximumStays) {
  std::vector<double> s = wobbled(50, -10);  // a dip on the first rising flank
  std::vector<int> e = turning_points(s);
  ASSERT_EQ(e.size(), breath_turns().size() + 2);
  merge_small_swings(s, e);
  EXPECT_EQ(e, breath_turns());
}

TEST(SmallSwings, BreathsOfDifferentDepthsStay) {
  // A sigh and a shallow breath: every swing is above SMALLEST_SWING of the median.
  std::vector<double> s(N);
  for (int i = 0; i < N; ++i) s[i] = breath(i) * (i / PERIOD == 2 ? 1.8 : i / PERIOD == 3 ? 0.5 : 1.0);
  std::vector<int> e = turning_points(s), before = e;
  ASSERT_EQ(e, breath_turns());
  merge_small_swings(s, e);
  EXPECT_EQ(e, before);
}

}  // namespace
