// SPDX-License-Identifier: GPL-3.0-or-later
// The period's point count, its resampling into the network input, and the
// period choice with its frame.
#include "analysis/period.h"

#include <gtest/gtest.h>

#include <vector>

#include "analysis/index_screen.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "network/storage.h"
#include "platform/graphics.h"
#include "support/analysis_screen.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

TEST(PeriodPoints, OneSecondFills18AndTwelveSecondsFillAll) {
  for (int n : {32, 64, 128, 256}) {
    EXPECT_EQ(period_point_count(100, n), 18) << n;
    EXPECT_EQ(period_point_count(1200, n), n) << n;
  }
  // 4 s among 64 points: (3 / 11) * 46 + 18 = 30.5, rounded to 31.
  EXPECT_EQ(period_point_count(400, 64), 31);
  // Very short periods with many inputs give no points at all.
  EXPECT_LE(period_point_count(2, 512), 0);
}

// A small network of n inputs, for the period's input.
class PeriodInput : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen();
    use_inputs(64);
  }
  void TearDown() override { release_test_network(); }
  void use_inputs(int n) { define_test_network(n, 99.0); }
  InScratchDir scratch;
};

// Three periods of different depths: minima at 100 (28), 500 (38), 900 (48),
// 1300 (58), maxima 200 samples after each minimum.
void three_periods(void) {
  clean_wave({{0, 128},
              {100, 28},
              {300, 228},
              {500, 38},
              {700, 228},
              {900, 48},
              {1100, 228},
              {1300, 58},
              {1400, 128}});
}

TEST_F(PeriodInput, OneSecondPeriodFillsInputs0To18) {
  clean_wave({{0, 128}, {100, 28}, {150, 228}, {200, 28}, {300, 128}});
  mark_extremes();
  build_period_input(0);
  EXPECT_DOUBLE_EQ(net.example_input[0], (28 - 128.0) / 128.0);
  EXPECT_DOUBLE_EQ(net.example_input[9], (228 - 128.0) / 128.0);  // sample 150, the peak
  EXPECT_DOUBLE_EQ(net.example_input[18], (28 - 128.0) / 128.0);  // the next minimum
  for (int i = 19; i < 64; ++i) EXPECT_EQ(net.example_input[i], 0.0) << i;
}

TEST_F(PeriodInput, TwelveSecondPeriodFillsEveryInput) {
  clean_wave({{0, 128}, {100, 28}, {300, 228}, {1100, 228}, {1300, 28}, {1400, 128}});
  mark_extremes();
  ASSERT_EQ(MinimaList[1] - MinimaList[0], 1200);
  build_period_input(0);
  // c = 64: input i holds sample trunc(1200 * i / 64 + 100).
  for (int i = 0; i < 64; ++i) {
    int idx = 1200 * i / 64 + 100;
    EXPECT_DOUBLE_EQ(net.example_input[i], (AnalysisSignal[idx] - 128.0) / 128.0) << i;
  }
  EXPECT_DOUBLE_EQ(net.example_input[32], (228 - 128.0) / 128.0);
}

TEST_F(PeriodInput, NoPointsGiveEveryInputZero) {
  use_inputs(512);
  // A period of 2 samples among 512 inputs: c <= 0.
  clean_wave({{0, 128}, {100, 28}, {101, 40}, {102, 28}, {110, 128}});
  mark_extremes();
  ASSERT_EQ(MinimaList[1] - MinimaList[0], 2);
  build_period_input(0);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(net.example_input[i], 0.0) << i;
}

TEST_F(PeriodInput, NoNetworkBeepsAndAsksNothing) {
  release_test_network();
  three_periods();
  int beeps = beep_count();
  install_keys("");
  WorkArea u = upper_work_area();
  choose_period(u.left, u.top, u.right, u.bottom);
  EXPECT_EQ(beep_count(), beeps + 1);
  EXPECT_EQ(read_text_over(MESSAGE_X, getmaxy() - 19, LIGHTGRAY), "Definiti mai intai o retea !!");
  EXPECT_FALSE(app_state.signal_segmented);
}

TEST_F(PeriodInput, ArrowsStopAtTheEndsAndEnterTakesTheFramedPeriod) {
  three_periods();
  WorkArea u = upper_work_area();
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  std::string framed = scratch.dir.file("framed.pgm");
  // Left on the first period stays; Right thrice ends on the last (2); Left takes period 1.
  install_keys("r0{Enter}dd{Left}{Right}{Right}{Right}{dump:" + framed + "}{Left}{Enter}{Esc}");
  choose_period(u.left, u.top, u.right, u.bottom);
  EXPECT_TRUE(keys_used_up());
  EXPECT_TRUE(app_state.signal_segmented);
  // Period 1 runs from the minimum 38 at 500 to the minimum 48 at 900: 4 s, 31 points.
  EXPECT_DOUBLE_EQ(net.example_input[0], (38 - 128.0) / 128.0);
  EXPECT_DOUBLE_EQ(net.example_input[31], (48 - 128.0) / 128.0);
  for (int i = 32; i < 64; ++i) EXPECT_EQ(net.example_input[i], 0.0) << i;

  // The frame of the last period (900 .. 1300) stood in light red.
  Screen d = read_pgm(framed);
  float scale = (u.right - u.left) / 8192.0f;
  int x0 = static_cast<int>(900 * scale + 3.0), x1 = static_cast<int>(1300 * scale - 3.0);
  EXPECT_EQ(d.at(u.left + x0 + (x1 - x0) / 4, u.top + 3), LIGHTRED);
  EXPECT_EQ(d.at(u.left + x0, u.top + 50), LIGHTRED);
  EXPECT_EQ(read_text_over(d, MESSAGE_X, getmaxy() - 19, LIGHTGRAY),
            "Alegeti perioada <ENTER> ( <ESC>=iesire !!)");

  // The frame is gone again: the upper area holds the plot and the marks only.
  std::vector<uint8_t> after = region(u);
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  install_keys("d");
  find_extremes(u.left, u.top, u.right, u.bottom);
  EXPECT_EQ(after, region(u));
  EXPECT_EQ(lit_pixels(lower_work_area()), 0);
  EXPECT_EQ(getcolor(), WHITE);
}

TEST_F(PeriodInput, EnterSketchesTheInputInTheLowerArea) {
  three_periods();
  WorkArea u = upper_work_area(), l = lower_work_area();
  std::string sketch = scratch.dir.file("sketch.pgm");
  install_keys("r0{Enter}dd{Enter}{dump:" + sketch + "}{Esc}");
  choose_period(u.left, u.top, u.right, u.bottom);
  Screen d = read_pgm(sketch);
  // The 100 x 60 box.
  EXPECT_EQ(d.at(l.left + 100, l.top + 30), WHITE);
  EXPECT_EQ(d.at(l.left + 50, l.top + 60), WHITE);
  // Near the peak of period 0 the points sample 221 (i = 15, sample 293) and
  // 222 (i = 16, sample 306): input 0.734, row trunc((60 - 0.734 * 60) / 2) = 7,
  // at x = trunc(16 * 100 / 64) = 25 or just before it.
  int top_row = 99, top_x = -1;
  for (int y = 1; y < 60 && top_x < 0; ++y)
    for (int x = 1; x < 100; ++x)
      if (d.at(l.left + x, l.top + y) == WHITE) {
        top_row = y;
        top_x = x;
        break;
      }
  EXPECT_EQ(top_row, 7);
  EXPECT_GE(top_x, 23);
  EXPECT_LE(top_x, 25);
  // Inputs past the point count are 0: the sketch runs along row 30 on the right.
  EXPECT_EQ(d.at(l.left + 80, l.top + 30), WHITE);
  // Beside it, what the table below is: the network's answer.
  EXPECT_TRUE(text_shown(d, l.left + 116, l.top + 26, "Raspunsul retelei pentru perioada", LIGHTCYAN));
  EXPECT_TRUE(text_shown(d, l.left + 1, l.top + 61, "Retea", LIGHTCYAN));
}

TEST_F(PeriodInput, FewerThanTwoMinimaLeaveAtOnce) {
  clean_wave({{0, 128}, {100, 28}, {300, 228}, {400, 128}});
  install_keys("r0{Enter}dd");
  WorkArea u = upper_work_area();
  choose_period(u.left, u.top, u.right, u.bottom);
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(read_text_over(MESSAGE_X, getmaxy() - 19, LIGHTGRAY), "Nu se poate realiza");
  for (double v : example_inputs()) EXPECT_EQ(v, 99.0);
}

TEST_F(PeriodInput, EscAtTheConfirmationLeavesBeforeTheFrame) {
  three_periods();
  install_keys("r0{Enter}d{Esc}");
  WorkArea u = upper_work_area();
  choose_period(u.left, u.top, u.right, u.bottom);
  EXPECT_TRUE(keys_used_up());
  EXPECT_FALSE(app_state.signal_segmented);
  for (double v : example_inputs()) EXPECT_EQ(v, 99.0);
}

}  // namespace
