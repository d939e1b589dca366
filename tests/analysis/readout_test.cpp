// SPDX-License-Identifier: GPL-3.0-or-later
// What the screen lets a student measure: the magnifier's readout, the
// Fourier view's frequency, the plot's scales, the marks' two colours, and
// the indices of "Calcul" checked against the magnifier on lab/demo.dat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/index_screen.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "analysis/workbench.h"
#include "exchange/external.h"
#include "platform/graphics.h"
#include "support/analysis_screen.h"
#include "ui/state.h"

namespace {

const double Pi = std::acos(-1.0);
constexpr int W = 467, H = 208;                            // the upper work area at 640 x 480
constexpr double SECONDS_PER_COLUMN = 8192.0 / W / 100.0;  // one pixel of the box, across
constexpr double ML_PER_ROW = 4000.0 / H;                  // one pixel of the box, up

// A sine of the given frequency and peak-to-peak volume around the zero line.
void sine(double hz, double volume_ml) {
  double amplitude = volume_ml / 2 * 255 / 4000;
  for (int j = 0; j < SIGNAL_SAMPLES; ++j)
    AnalysisSignal[j] =
        static_cast<uint8_t>(std::lround(128 + amplitude * std::sin(2 * Pi * hz * j / 100.0)));
}

// The value after a label ("dt=") in a readout; NaN when it is missing.
double value_after(const std::string& text, const std::string& label) {
  size_t at = text.find(label);
  if (at == std::string::npos) return std::nan("");
  return std::atof(text.c_str() + at + label.size());
}

// The plot's row of a sample value, as plot_signal draws it.
int row_of(int v) { return static_cast<int>(H - v / 255.0 * H); }
// The plot's column of a sample index.
int column_of(int i) { return static_cast<int>(i * static_cast<double>(W) / SIGNAL_SAMPLES); }

// The prompt line's text as drawn over its light grey.
std::string prompt_text(void) { return read_text_over(10, getmaxy() - 19, LIGHTGRAY); }

TEST(MagnifierReadout, OneBreathOfTheKnownSineReadsFourSecondsAndALitre) {
  fresh_screen();
  sine(0.25, 1000);
  WorkArea u = upper_work_area();
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  // From the trough at 3 s (column 17) to the next at 7 s (column 39), from
  // the crest's row to the trough's: the box a student draws around one breath.
  // Coarse steps: Right (x 10), Down x7 (y 70), Ctrl+Right (w 25), Ctrl+Down x6 (h 50);
  // fine: Right x4 (x 18), Down x4 (y 78), Ctrl+Left x3 (w 22), Ctrl+Down x2 (h 52).
  std::string keys = "{Right}";
  for (int i = 0; i < 7; ++i) keys += "{Down}";
  keys += "{CtrlRight}";
  for (int i = 0; i < 6; ++i) keys += "{CtrlDown}";
  keys +=
      "{Space}{Right}{Right}{Right}{Right}{Down}{Down}{Down}{Down}{CtrlLeft}{CtrlLeft}{CtrlLeft}"
      "{CtrlDown}{CtrlDown}";
  ScratchDir pictures;
  std::string during = pictures.file("during.pgm");
  install_keys(keys + "{dump:" + during + "}{Esc}");
  magnifier(u.left, u.top, u.right, u.bottom);
  EXPECT_TRUE(keys_used_up());
  Screen s = read_pgm(during);
  ASSERT_FALSE(s.empty());
  std::string seen = read_text_over(s, 10, s.height - 20, LIGHTGRAY);
  EXPECT_NEAR(value_after(seen, "dt="), 4.0, SECONDS_PER_COLUMN) << seen;
  EXPECT_NEAR(value_after(seen, "dv="), 1000.0, ML_PER_ROW) << seen;
  EXPECT_NEAR(value_after(seen, "t="), 3.0, SECONDS_PER_COLUMN) << seen;
  // The box's bottom edge sits on the trough, 500 ml below the zero line.
  EXPECT_NEAR(value_after(seen, "v="), -500.0, ML_PER_ROW) << seen;
  // Both edges stand in troughs.
  size_t bracket = seen.find('[');
  ASSERT_NE(bracket, std::string::npos) << seen;
  double left_edge = std::atof(seen.c_str() + bracket + 1);
  double right_edge = std::atof(seen.c_str() + seen.find(' ', bracket));
  EXPECT_NEAR(left_edge, -500.0, 40.0) << seen;
  EXPECT_NEAR(right_edge, -500.0, 40.0) << seen;
  // Esc takes the readout away with the box.
  EXPECT_EQ(prompt_text(), "");
}

TEST(MagnifierReadout, ReadingOfARectangleInSecondsAndMillilitres) {
  fresh_screen();
  std::memset(AnalysisSignal, 128, sizeof AnalysisSignal);
  AnalysisSignal[0] = 255;
  MagnifierRect m;
  MagnifierReading r = magnifier_reading(m, W, H);
  // The start: 20 x 20 at the corner, over the top of the scale.
  EXPECT_DOUBLE_EQ(r.start_s, 0.0);
  EXPECT_NEAR(r.width_s, 20 * SECONDS_PER_COLUMN, 1e-6);
  EXPECT_NEAR(r.height_ml, 20 * ML_PER_ROW, 1e-6);
  EXPECT_NEAR(r.bottom_ml, (188 * 255.0 / H - 128) * 4000 / 255, 1e-6);
  EXPECT_NEAR(r.left_sample_ml, 127 * 4000 / 255.0, 1e-6);
  EXPECT_DOUBLE_EQ(r.right_sample_ml, 0.0);
  // The whole plot: 81.92 s and 4000 ml, its bottom 2008 ml below the zero line.
  m.w = W;
  m.h = H;
  r = magnifier_reading(m, W, H);
  EXPECT_NEAR(r.width_s, 81.92, 1e-6);
  EXPECT_NEAR(r.height_ml, 4000.0, 1e-6);
  EXPECT_NEAR(r.bottom_ml, -128 * 4000 / 255.0, 1e-6);
  char text[96];
  magnifier_readout_text(r, text, sizeof text);
  // The widest readout still fits the prompt line from x = 10.
  EXPECT_LE(10 + 8 * static_cast<int>(std::strlen(text)), getmaxx() - 152) << text;
}

TEST(FourierReadout, TheCrestOfTheKnownSineReadsAQuarterHertzAndFifteenBreaths) {
  fresh_screen();
  sine(0.25, 1000);
  ScratchDir pictures;
  std::string at_crest = pictures.file("crest.pgm");
  // 0.25 Hz falls between bins 20 and 21 of 8192 samples: the cursor on bin 20.
  std::string keys;
  for (int k = 0; k < 20; ++k) keys += "{Right}";
  install_keys(keys + "{dump:" + at_crest + "}{Esc}");
  workbench_action(2);
  EXPECT_TRUE(keys_used_up());
  Screen s = read_pgm(at_crest);
  ASSERT_FALSE(s.empty());
  WorkArea l = lower_work_area();
  std::string hz = read_text_over(s, l.left + 122, l.top + 10, BLACK);
  std::string rate = read_text_over(s, l.left + 122, l.top + 20, BLACK);
  double bin_hz = 100.0 / 8192;
  EXPECT_NEAR(std::atof(hz.c_str()), 0.25, bin_hz) << hz;
  EXPECT_NE(hz.find(" Hz"), std::string::npos) << hz;
  EXPECT_NEAR(std::atof(rate.c_str()), 15.0, 60 * bin_hz) << rate;
  EXPECT_NE(rate.find(" resp/min"), std::string::npos) << rate;
  // The bin number stays in its readout on the prompt line.
  EXPECT_EQ(read_text_over(s, 10, s.height - 20, LIGHTGRAY).substr(0, 16), "Esantion : 20 ; ");
}

TEST(PlotScales, TicksEveryTenSecondsAndEveryLitreOutsideTheFrame) {
  fresh_screen();
  std::memset(AnalysisSignal, 128, sizeof AnalysisSignal);
  WorkArea u = upper_work_area();
  std::vector<uint8_t> inside_before = region(u);
  install_keys("{Esc}");
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  draw_plot_scales(u);
  int cyan = LIGHTCYAN;
  // Below the frame (row u.bottom + 2): a tick of three rows at every 1000 samples.
  for (int i = 0; i < SIGNAL_SAMPLES; i += 1000) {
    int x = u.left + column_of(i);
    for (int y = u.bottom + 3; y <= u.bottom + 5; ++y) EXPECT_EQ(pixel(x, y), cyan) << i;
    EXPECT_NE(pixel(x + 1, u.bottom + 4), cyan) << i;
  }
  // Left of the frame: at the zero line and every 1000 ml up to 2000 above and below.
  for (int ml = -2000; ml <= 2000; ml += 1000) {
    int y = u.top + static_cast<int>(H - (128 + ml * 255.0 / 4000) / 255 * H);
    for (int x = u.left - 5; x <= u.left - 3; ++x) EXPECT_EQ(pixel(x, y), cyan) << ml;
  }
  // The zero line's tick lies on the trace's row; nothing is drawn over the trace.
  EXPECT_EQ(u.top + row_of(128), u.top + static_cast<int>(H - 128 / 255.0 * H));
  int white = 0;
  for (int x = u.left; x <= u.right; ++x) white += pixel(x, u.top + row_of(128)) == WHITE;
  EXPECT_GE(white, W - 1);
  // Above the trace only the "1000 ml" of its tick, inside the plot at its left edge.
  int y1000 = u.top + static_cast<int>(H - (128 + 1000 * 255.0 / 4000) / 255 * H);
  Screen s = screen_now();
  EXPECT_EQ(read_text(s, u.left + 2, y1000 - 4, 7, LIGHTCYAN), "1000 ml");
  EXPECT_EQ(lit_pixels(u.left, u.top, u.right, y1000 - 5), 0);
  EXPECT_EQ(lit_pixels(u.left + 2 + 56, y1000 - 4, u.right, u.top + row_of(128) - 1), 0);
}

TEST(PlotScales, NumbersAndUnitsReadOffTheScreen) {
  fresh_screen();
  std::memset(AnalysisSignal, 128, sizeof AnalysisSignal);
  WorkArea u = upper_work_area();
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  draw_plot_scales(u);
  Screen s = screen_now();
  // The seconds on the bottom row of the plot: "10 s" from its tick, then 20 .. 80 centred on theirs.
  EXPECT_EQ(read_text(s, u.left + column_of(1000) - 8, u.bottom - 8, 4, LIGHTCYAN), "10 s");
  for (int t = 20; t <= 80; t += 10)
    EXPECT_EQ(read_text(s, u.left + column_of(t * 100) - 8, u.bottom - 8, 2, LIGHTCYAN), std::to_string(t)) << t;
  // The volumes at the left edge, centred on their ticks.
  int y_minus = u.top + static_cast<int>(H - (128 - 1000 * 255.0 / 4000) / 255 * H);
  EXPECT_EQ(read_text(s, u.left + 2, y_minus - 4, 5, LIGHTCYAN), "-1000");
}

TEST(SegmentationMarks, MaximaWhiteMinimaGreen) {
  fresh_screen();
  // Slopes of a unit a sample, so that each extreme is one sample.
  clean_wave({{972, 128}, {1000, 100}, {1060, 160}, {1120, 100}, {1180, 160}, {1212, 128}});
  WorkArea u = upper_work_area();
  install_keys("d");
  EXPECT_EQ(find_extremes(u.left, u.top, u.right, u.bottom), 'd');
  EXPECT_EQ(pixel(u.left + column_of(1060), u.top + 5), WHITE);
  EXPECT_EQ(pixel(u.left + column_of(1180), u.top + 5), WHITE);
  EXPECT_EQ(pixel(u.left + column_of(1000), u.top + 5), LIGHTGREEN);
  EXPECT_EQ(pixel(u.left + column_of(1120), u.top + 5), LIGHTGREEN);
}

// The magnifier's box from sample a to sample b (columns), from the row of
// sample high to that of sample low: what a student draws to the pixel.
MagnifierReading box_reading(int a, int b, int high, int low) {
  MagnifierRect m;
  m.x = column_of(a);
  m.w = column_of(b) - m.x;
  m.y = row_of(AnalysisSignal[high]);
  m.h = row_of(AnalysisSignal[low]) - m.y;
  return magnifier_reading(m, W, H);
}

// Measures each breath of the segmented signal as a student does with the
// magnifier: its period from one minimum to the next, and the volumes of its
// inspiration and of its expiration from the crest's row to the troughs'.
struct Measured {
  std::vector<double> periods_s, volumes_ml;
};
Measured measure_breaths_with_the_magnifier(void) {
  Measured out;
  const int16_t* mx = MaximaList;
  const int16_t* mn = MinimaList;
  int off = mx[0] <= mn[0] ? 1 : 0;
  for (int i = 0; i < breath_count(); ++i) {
    out.periods_s.push_back(box_reading(mn[i], mn[i + 1], mx[i + off], mn[i]).width_s);
    out.volumes_ml.push_back(box_reading(mn[i], mx[i + off], mx[i + off], mn[i]).height_ml);
    out.volumes_ml.push_back(box_reading(mx[i], mn[i + 1 - off], mx[i], mn[i + 1 - off]).height_ml);
  }
  return out;
}

TEST(HowGood, IndicesOfTheDemoRecordingAgreeWithTheMagnifierWithinAPixel) {
  fresh_screen();
  app_state.chosen_path = source_dir() + "/lab/demo.dat";
  cmd_external_signal();
  ASSERT_TRUE(app_state.signal_stored);
  // "Calcul" with the rapid filter of half-width 75, the marks confirmed.
  install_keys("{Down}{Down}{Down}{Enter}r75{Enter}dd{Enter}{Esc}");
  cmd_analysis();
  ASSERT_TRUE(keys_used_up());
  ASSERT_TRUE(app_state.indices_calculated);
  Measured m = measure_breaths_with_the_magnifier();
  ASSERT_GE(m.periods_s.size(), 10u);
  auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return sum / v.size();
  };
  auto [shortest, longest] = std::minmax_element(m.periods_s.begin(), m.periods_s.end());
  auto [smallest, largest] = std::minmax_element(m.volumes_ml.begin(), m.volumes_ml.end());
  const RespiratoryIndices& r = respiratory_indices;
  // The periods the frequencies stand for, against the boxes' widths: one column.
  EXPECT_NEAR(60.0 / (r.freq_max_x10 / 10.0), *shortest, SECONDS_PER_COLUMN);
  EXPECT_NEAR(60.0 / (r.freq_min_x10 / 10.0), *longest, SECONDS_PER_COLUMN);
  EXPECT_NEAR(60.0 / (r.freq_mean_x10 / 10.0), mean(m.periods_s), SECONDS_PER_COLUMN);
  // The volumes against the boxes' heights: one row.
  EXPECT_NEAR(r.volume_min_ml, *smallest, ML_PER_ROW);
  EXPECT_NEAR(r.volume_max_ml, *largest, ML_PER_ROW);
  EXPECT_NEAR(r.volume_mean_ml, mean(m.volumes_ml), ML_PER_ROW);
}

}  // namespace
