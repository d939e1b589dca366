// SPDX-License-Identifier: GPL-3.0-or-later
// The table of breaths: one row per breath of the extreme lists, the very
// breaths and arithmetic of the indices, so its rows sum up to them.
#include "analysis/breath_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/breathing.h"
#include "analysis/filter.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "support/run.h"

namespace {

constexpr double ML = 4000.0 / 255;  // ml per signal unit

// A signal with the given extremes (sample, value), the rest at 128, and
// its extreme lists.
struct Extremes {
  std::vector<uint8_t> s = std::vector<uint8_t>(SIGNAL_SAMPLES, 128);
  int16_t mx[EXTREMES_MAX] = {}, mn[EXTREMES_MAX] = {};
};
Extremes extremes(const std::vector<std::pair<int, int>>& maxima,
                  const std::vector<std::pair<int, int>>& minima) {
  Extremes e;
  for (size_t i = 0; i < maxima.size(); ++i) {
    e.mx[i] = static_cast<int16_t>(maxima[i].first);
    e.s[maxima[i].first] = static_cast<uint8_t>(maxima[i].second);
  }
  for (size_t i = 0; i < minima.size(); ++i) {
    e.mn[i] = static_cast<int16_t>(minima[i].first);
    e.s[minima[i].first] = static_cast<uint8_t>(minima[i].second);
  }
  return e;
}

TEST(BreathTable, ASignalStartingWithAMinimumPairsEachBreathWithItsOwnFall) {
  // Minima at 1, 5, 9 s (28), maxima at 2.5 and 6 s (228 and 178).
  Extremes e = extremes({{250, 228}, {600, 178}}, {{100, 28}, {500, 28}, {900, 28}});
  BreathRow rows[EXTREMES_MAX];
  ASSERT_EQ(breath_table(e.mx, e.mn, e.s.data(), rows, EXTREMES_MAX), 2);
  BreathFigures a = breath_figures(rows[0]), b = breath_figures(rows[1]);
  EXPECT_DOUBLE_EQ(a.start_s, 1.0);
  EXPECT_DOUBLE_EQ(a.ti_s, 1.5);
  EXPECT_DOUBLE_EQ(a.te_s, 2.5);
  EXPECT_DOUBLE_EQ(a.period_s, 4.0);
  EXPECT_NEAR(a.insp_ml, 200 * ML, 1e-9);
  EXPECT_NEAR(a.exp_ml, 200 * ML, 1e-9);
  EXPECT_NEAR(a.insp_flow_ml_s, 200 * ML / 1.5, 1e-3);
  EXPECT_NEAR(a.exp_flow_ml_s, 200 * ML / 2.5, 1e-3);
  EXPECT_DOUBLE_EQ(b.start_s, 5.0);
  EXPECT_DOUBLE_EQ(b.ti_s, 1.0);
  EXPECT_DOUBLE_EQ(b.te_s, 3.0);
  EXPECT_NEAR(b.insp_ml, 150 * ML, 1e-9);
}

TEST(BreathTable, ASignalStartingWithAMaximumPairsEachBreathWithTheFallBeforeIt) {
  // The indices' pairing: the expiration of breath i ends at its own minimum.
  Extremes e = extremes({{50, 200}, {300, 228}, {700, 218}}, {{100, 28}, {500, 38}, {900, 28}});
  BreathRow rows[EXTREMES_MAX];
  ASSERT_EQ(breath_table(e.mx, e.mn, e.s.data(), rows, EXTREMES_MAX), 2);
  EXPECT_EQ(rows[0].insp_from, 100);
  EXPECT_EQ(rows[0].insp_to, 300);
  EXPECT_EQ(rows[0].exp_from, 50);
  EXPECT_EQ(rows[0].exp_to, 100);
  EXPECT_EQ(rows[1].insp_to, 700);
  EXPECT_EQ(rows[1].exp_from, 300);
  EXPECT_EQ(rows[1].exp_to, 500);
  EXPECT_NEAR(breath_figures(rows[1]).exp_ml, 190 * ML, 1e-9);
}

TEST(BreathTable, FewerThanTwoMinimaMakeNoRowAndNoIndices) {
  Extremes e = extremes({{250, 228}}, {{100, 28}});
  BreathRow rows[EXTREMES_MAX];
  EXPECT_EQ(breath_table(e.mx, e.mn, e.s.data(), rows, EXTREMES_MAX), 0);
  IndexValues v;
  EXPECT_FALSE(breath_summary(rows, 0, &v));
  Extremes none;
  EXPECT_EQ(breath_table(none.mx, none.mn, none.s.data(), rows, EXTREMES_MAX), 0);
}

// The rows of the lists in memory against compute_indices over them: the
// summary bit for bit, and the columns' means and extremes are the indices.
void expect_rows_sum_to_indices(const std::string& what) {
  IndexValues v, w;
  ASSERT_TRUE(compute_indices(&v)) << what;
  BreathRow rows[EXTREMES_MAX];
  int n = breath_table(MaximaList, MinimaList, AnalysisSignal, rows, EXTREMES_MAX);
  ASSERT_EQ(n, breath_count()) << what;
  ASSERT_TRUE(breath_summary(rows, n, &w));
  EXPECT_EQ(std::memcmp(&v, &w, sizeof v), 0) << what << ": the summary differs from compute_indices";
  double period = 0, volume = 0, largest = 0, smallest = 1e9, vems = 0, vims = 0;
  for (int i = 0; i < n; ++i) {
    BreathFigures f = breath_figures(rows[i]);
    EXPECT_GT(f.ti_s, 0) << what << " breath " << i + 1;
    EXPECT_GT(f.te_s, 0) << what << " breath " << i + 1;
    period += f.period_s;
    volume += f.insp_ml + f.exp_ml;
    largest = std::max({largest, f.insp_ml, f.exp_ml});
    smallest = std::min({smallest, f.insp_ml, f.exp_ml});
    vems = std::max(vems, f.exp_flow_ml_s);
    vims = std::max(vims, f.insp_flow_ml_s);
  }
  EXPECT_NEAR(60.0 / (period / n), v.freq_mean, 1e-9) << what;
  EXPECT_NEAR(volume / 2 / n, v.volume_mean, 1e-6) << what;
  EXPECT_NEAR(largest, v.volume_max, 1e-9) << what;
  EXPECT_NEAR(smallest, v.volume_min, 1e-9) << what;
  EXPECT_NEAR(vems, v.vems, 1e-9) << what;
  EXPECT_NEAR(vims, v.vims, 1e-9) << what;
}

// Loads a plain signal file of 8192 samples into AnalysisSignal.
bool load(const std::string& path) {
  std::string bytes = read_file(path);
  if (bytes.size() < SIGNAL_SAMPLES) return false;
  std::memcpy(AnalysisSignal, bytes.data(), SIGNAL_SAMPLES);
  return true;
}

class BreathTableOnRecordings : public ::testing::TestWithParam<std::string> {};

TEST_P(BreathTableOnRecordings, RowsSumToTheIndicesAfterTheRapidAndTheAutomaticFilter) {
  std::string path =
      GetParam() == "demo" ? source_dir() + "/lab/demo.dat" : real_recording(GetParam() + ".dat");
  ASSERT_TRUE(load(path)) << path;
  std::vector<uint8_t> original(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES);
  // The rapid filter (h = 75) and the plain segmentation.
  std::vector<uint8_t> smooth(SIGNAL_SAMPLES);
  rapid_smooth(original.data(), smooth.data(), 75);
  std::memcpy(AnalysisSignal, smooth.data(), SIGNAL_SAMPLES);
  mark_extremes();
  expect_rows_sum_to_indices(GetParam() + ", r 75");
  // The automatic smoothing and its breaths.
  double rate = automatic_smooth(original.data(), smooth.data(), SIGNAL_SAMPLES);
  std::memcpy(AnalysisSignal, smooth.data(), SIGNAL_SAMPLES);
  ASSERT_GT(locate_breaths(AnalysisSignal, SIGNAL_SAMPLES, rate, MaximaList, MinimaList, EXTREMES_MAX), 0);
  expect_rows_sum_to_indices(GetParam() + ", a");
  // The unfiltered signal: many small swings, the lists' capacity reached.
  std::memcpy(AnalysisSignal, original.data(), SIGNAL_SAMPLES);
  mark_extremes();
  expect_rows_sum_to_indices(GetParam() + ", unfiltered");
}

INSTANTIATE_TEST_SUITE_P(Recordings, BreathTableOnRecordings,
                         ::testing::Values("demo", "rest_000", "rest_100", "rest_200", "deep_000", "deep_100",
                                           "deep_200"),
                         [](const auto& info) { return info.param; });

}  // namespace
