// SPDX-License-Identifier: GPL-3.0-or-later
// The signal plot, the magnifier's rectangle and the enlarged picture.
#include "analysis/signal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "support/analysis_screen.h"
#include "support/screen.h"

namespace {

TEST(SignalPlot, ConstantZeroLineIsOneRowAcrossTheUpperArea) {
  fresh_screen();
  WorkArea u = upper_work_area();
  ASSERT_EQ(u.bottom - u.top, 208);
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  // trunc(208 - 128/255*208) = 103; the pen starts at H/2 = 104 on the left edge.
  for (int x = u.left + 1; x < u.right; ++x) {
    EXPECT_EQ(pixel(x, u.top + 103), WHITE) << x;
  }
  EXPECT_EQ(lit_pixels(u), (u.right - u.left) + 1);
  viewporttype v;
  getviewsettings(&v);
  EXPECT_EQ(v.left, 0);
  EXPECT_EQ(v.right, getmaxx());
}

TEST(SignalPlot, EachColumnShowsTheDecimatedSample) {
  fresh_screen();
  WorkArea u = upper_work_area();
  int W = u.right - u.left;
  ASSERT_EQ(W, 467);
  // Only the samples trunc(x * 8192 / 467) are at the top; their neighbours
  // are at the bottom, so a column showing any other sample would fall.
  std::memset(AnalysisSignal, 0, sizeof AnalysisSignal);
  for (int x = 0; x < W; ++x) AnalysisSignal[x * 8192 / W] = 255;
  EXPECT_EQ(AnalysisSignal[17], 255);
  EXPECT_EQ(AnalysisSignal[35], 255);
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  for (int x = 1; x < W; ++x) {
    EXPECT_EQ(pixel(u.left + x, u.top), WHITE) << x;
    EXPECT_EQ(pixel(u.left + x, u.bottom), BLACK) << x;
  }
  // Value 0 lies on the bottom edge.
  std::memset(AnalysisSignal, 0, sizeof AnalysisSignal);
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  for (int x = 1; x < W; ++x) EXPECT_EQ(pixel(u.left + x, u.bottom), WHITE) << x;
}

TEST(SignalPlot, ClearsTheRectangleFirst) {
  fresh_screen();
  WorkArea l = lower_work_area();
  plot_signal(AnalysisSignal, l.left, l.top, l.right, l.bottom);
  std::vector<uint8_t> clean = region(l);
  setfillstyle(SOLID_FILL, YELLOW);
  bar(l.left, l.top, l.right, l.bottom);
  plot_signal(AnalysisSignal, l.left, l.top, l.right, l.bottom);
  EXPECT_EQ(region(l), clean);
  EXPECT_LE(lit_pixels(l), (l.right - l.left) + 1);
}

struct MagnifierCase {
  const char* what;
  MagnifierRect start;
  int key;
  MagnifierRect expected;
  bool redraw;
};

// A case is named by what it does, so that ctest -R can pick it.
void PrintTo(const MagnifierCase& c, std::ostream* os) { *os << c.what; }

class MagnifierBounds : public ::testing::TestWithParam<MagnifierCase> {};

TEST_P(MagnifierBounds, KeyMovesOrSizesWithinThePlot) {
  const MagnifierCase& c = GetParam();
  MagnifierRect m = c.start;
  // The upper work area of a 640 x 480 screen.
  EXPECT_EQ(magnifier_key(&m, c.key, 467, 208), c.redraw) << c.what;
  EXPECT_EQ(m.x, c.expected.x) << c.what;
  EXPECT_EQ(m.y, c.expected.y) << c.what;
  EXPECT_EQ(m.w, c.expected.w) << c.what;
  EXPECT_EQ(m.h, c.expected.h) << c.what;
  EXPECT_EQ(m.move_step, c.expected.move_step) << c.what;
  EXPECT_EQ(m.size_step, c.expected.size_step) << c.what;
}

const MagnifierRect Start;
MagnifierRect at(int x, int y, int w, int h, bool fine = false) {
  MagnifierRect m;
  m.x = x;
  m.y = y;
  m.w = w;
  m.h = h;
  if (fine) {
    m.move_step = 2;
    m.size_step = 1;
  }
  return m;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MagnifierBounds,
    ::testing::Values(
        MagnifierCase{"Left at the start", Start, SCAN_LEFT, Start, false},
        MagnifierCase{"Up at the start", Start, SCAN_UP, Start, false},
        MagnifierCase{"Right", Start, SCAN_RIGHT, at(10, 0, 20, 20), true},
        MagnifierCase{"Down", Start, SCAN_DOWN, at(0, 10, 20, 20), true},
        MagnifierCase{"Left at x = move step", at(10, 0, 20, 20), SCAN_LEFT, at(10, 0, 20, 20), false},
        MagnifierCase{"Left beyond the step", at(11, 0, 20, 20), SCAN_LEFT, at(1, 0, 20, 20), true},
        MagnifierCase{"Right stops before the edge", at(437, 0, 20, 20), SCAN_RIGHT, at(437, 0, 20, 20),
                      false},
        MagnifierCase{"Right just inside", at(436, 0, 20, 20), SCAN_RIGHT, at(446, 0, 20, 20), true},
        MagnifierCase{"Down stops before the edge", at(0, 178, 20, 20), SCAN_DOWN, at(0, 178, 20, 20), false},
        MagnifierCase{"Ctrl+Right widens", Start, SCAN_CTRL_RIGHT, at(0, 0, 25, 20), true},
        MagnifierCase{"Ctrl+Right at the edge", at(442, 0, 20, 20), SCAN_CTRL_RIGHT, at(442, 0, 20, 20),
                      false},
        MagnifierCase{"Ctrl+Down at the edge", at(0, 183, 20, 20), SCAN_CTRL_DOWN, at(0, 183, 20, 20), false},
        MagnifierCase{"Ctrl+Left w 15", at(0, 0, 15, 20), SCAN_CTRL_LEFT, at(0, 0, 10, 20), true},
        MagnifierCase{"Ctrl+Left w 10 stays", at(0, 0, 10, 20), SCAN_CTRL_LEFT, at(0, 0, 10, 20), false},
        MagnifierCase{"Ctrl+Up h 10 stays", at(0, 0, 20, 10), SCAN_CTRL_UP, at(0, 0, 20, 10), false},
        MagnifierCase{"fine Ctrl+Left w 3", at(0, 0, 3, 20, true), SCAN_CTRL_LEFT, at(0, 0, 2, 20, true),
                      true},
        MagnifierCase{"fine Ctrl+Left w 2 stays", at(0, 0, 2, 20, true), SCAN_CTRL_LEFT,
                      at(0, 0, 2, 20, true), false},
        MagnifierCase{"fine Right moves 2", at(0, 0, 20, 20, true), SCAN_RIGHT, at(2, 0, 20, 20, true), true},
        MagnifierCase{"Space to fine", Start, KEY_SPACE, at(0, 0, 20, 20, true), false},
        MagnifierCase{"Space back to coarse", at(0, 0, 20, 20, true), KEY_SPACE, Start, false},
        MagnifierCase{"other key", Start, 'a', Start, false}));

// Sets the samples of [from, to) to value, the rest to 0.
void only(int from, int to, int value) {
  std::memset(AnalysisSignal, 0, sizeof AnalysisSignal);
  for (int i = from; i < to; ++i) AnalysisSignal[i] = static_cast<uint8_t>(value);
}

// The rows of a column of a rectangle that are lit.
std::vector<int> lit_rows(const WorkArea& a, int x) {
  std::vector<int> rows;
  for (int y = a.top; y <= a.bottom; ++y)
    if (pixel(x, y) != BLACK) rows.push_back(y - a.top);
  return rows;
}

TEST(MagnifyRegion, InitialRectangleSpreadsTheFirst350SamplesOverTheLowerArea) {
  fresh_screen();
  WorkArea u = upper_work_area(), l = lower_work_area();
  // A value inside the rectangle's vertical span (source rows 0..20 from the top).
  only(0, 351, 250);
  magnify_region(l, u, 0, 0, 20, 20);
  int DH = l.bottom - l.top;
  // 250 * 208 / 255 = 203.9 above the bottom; the rectangle's bottom is 188 above it.
  int row = static_cast<int>(DH - DH * (250 * 208 / 255.0 - 188) / 20);
  for (int x = l.left + 1; x < l.right; ++x) EXPECT_EQ(lit_rows(l, x), std::vector<int>{row}) << x;
  // One sample short of 351 and the last column falls out of the area.
  only(0, 340, 250);
  magnify_region(l, u, 0, 0, 20, 20);
  EXPECT_NE(lit_rows(l, l.right - 1), std::vector<int>{row});
}

TEST(MagnifyRegion, WideRectangleMapsEveryColumnInsideIt) {
  fresh_screen();
  WorkArea u = upper_work_area(), l = lower_work_area();
  // x 100..200 of the plot covers samples 1754 .. 3508.
  only(1754, 3509, 132);
  magnify_region(l, u, 100, 80, 100, 40);
  int DH = l.bottom - l.top;
  int row = static_cast<int>(DH - DH * (132 * 208 / 255.0 - 88) / 40);
  for (int x = l.left + 1; x < l.right; ++x) EXPECT_EQ(lit_rows(l, x), std::vector<int>{row}) << x;
  viewporttype v;
  getviewsettings(&v);
  EXPECT_EQ(v.left, l.left);
  EXPECT_EQ(v.top, l.top);
}

TEST(Magnifier, EnterEnlargesAndEscLeavesThePlotAsItWas) {
  fresh_screen();
  InScratchDir scratch;
  WorkArea u = upper_work_area(), l = lower_work_area();
  only(0, 351, 250);
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  std::vector<uint8_t> plot = region(u);
  install_keys("{Right}{Space}{CtrlRight}{Enter}{dump:" + scratch.dir.file("during.pgm") + "}{Esc}");
  magnifier(u.left, u.top, u.right, u.bottom);
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(region(u), plot);
  EXPECT_EQ(lit_pixels(l), 0);
  Screen during = read_pgm(scratch.dir.file("during.pgm"));
  ASSERT_FALSE(during.empty());
  // The rectangle, now at x 10 with width 21, shows in exclusive-or over the plot.
  EXPECT_NE(during.at(u.left + 10, u.top + 10), plot[10 * (u.right - u.left + 1) + 10]);
  EXPECT_NE(during.at(u.left + 31, u.top + 10), plot[10 * (u.right - u.left + 1) + 31]);
  // The lower area shows the enlarged picture.
  int lit = 0;
  for (int y = l.top; y <= l.bottom; ++y)
    for (int x = l.left; x <= l.right; ++x) lit += during.at(x, y) != BLACK;
  EXPECT_GT(lit, 200);
  viewporttype v;
  getviewsettings(&v);
  EXPECT_EQ(v.left, 0);
  EXPECT_EQ(v.right, getmaxx());
}

// The screen during the magnifier after the input, and the screen after the
// same walk made with keys: the mouse must leave exactly what the keys leave.
struct MouseWalk {
  std::string mouse;
  std::string keys;
  const char* what;
};

TEST(Magnifier, ADragMovesTheBoxAndTheWheelSizesItAsTheirKeysDo) {
  WorkArea u = upper_work_area();
  // The box starts at (0, 0), 20 by 20, over the plot at (12, 27); coarse steps of 10 and 5.
  const std::string inside = std::to_string(u.left + 10) + "," + std::to_string(u.top + 10);
  const MouseWalk walks[] = {
      {"{drag:" + inside + "," + std::to_string(u.left + 30) + "," + std::to_string(u.top + 40) + "}",
       "{Right}{Right}{Down}{Down}{Down}", "a drag from inside the box"},
      {"{wheel:2}", "{CtrlRight}{CtrlDown}{CtrlRight}{CtrlDown}", "the wheel turned away"},
      {"{wheel:2}{wheel:-1}", "{CtrlRight}{CtrlDown}{CtrlRight}{CtrlDown}{CtrlLeft}{CtrlUp}", "and back"},
      {"{drag:300,150,340,150}", "", "a drag from outside the box"},
      {"{click:30,40}{Right}", "{Right}", "a single click"},
  };
  for (const MouseWalk& w : walks) {
    Screen seen[2];
    for (int by_keys = 0; by_keys < 2; ++by_keys) {
      fresh_screen();
      InScratchDir scratch;
      only(0, 351, 250);
      plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
      std::string pgm = scratch.dir.file("during.pgm");
      install_keys((by_keys ? w.keys : w.mouse) + "{dump:" + pgm + "}{Esc}");
      magnifier(u.left, u.top, u.right, u.bottom);
      EXPECT_TRUE(keys_used_up()) << w.what;
      seen[by_keys] = read_pgm(pgm);
    }
    ASSERT_FALSE(seen[0].empty()) << w.what;
    EXPECT_EQ(differences(seen[0], seen[1]), 0) << w.what;
  }
}

TEST(Magnifier, ADragKeepsTheBoxInsideThePlot) {
  WorkArea u = upper_work_area();
  int W = u.right - u.left, H = u.bottom - u.top;
  MagnifierRect m;
  MouseEvent far;
  far.kind = MouseEvent::DRAG;
  far.x = u.left + 5, far.y = u.top + 5, far.x2 = 639, far.y2 = 479;
  EXPECT_TRUE(magnifier_mouse(&m, far, u.left, u.top, W, H));
  EXPECT_EQ(m.x, W - m.w);
  EXPECT_EQ(m.y, H - m.h);
  far.x = u.left + m.x + 1, far.y = u.top + m.y + 1, far.x2 = 0, far.y2 = 0;
  EXPECT_TRUE(magnifier_mouse(&m, far, u.left, u.top, W, H));
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.y, 0);
  MouseEvent shrink;
  shrink.kind = MouseEvent::WHEEL;
  shrink.wheel = -99;
  magnifier_mouse(&m, shrink, u.left, u.top, W, H);
  EXPECT_GT(m.w, 0);
  EXPECT_GT(m.h, 0);
}

}  // namespace
