// SPDX-License-Identifier: GPL-3.0-or-later
// End to end on real breathing recordings: a window loaded with
// "Semnal"/"Extern", filtered, segmented and computed from the workbench.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/indices.h"
#include "analysis/signal.h"
#include "analysis/workbench.h"
#include "exchange/external.h"
#include "support/analysis_screen.h"
#include "ui/state.h"

namespace {

// The breathing rate of a recording window counted plainly: a 1-s moving
// average, a breath at every rise through the window's mean by more than 5
// units after a fall below it by as much; breaths per minute between the
// first and the last rise.
double counted_rate(const std::string& bytes) {
  int n = static_cast<int>(bytes.size());
  std::vector<double> smooth(n);
  double mean = 0;
  for (int i = 0; i < n; ++i) {
    int from = std::max(0, i - 50), to = std::min(n - 1, i + 50);
    double sum = 0;
    for (int j = from; j <= to; ++j) sum += static_cast<unsigned char>(bytes[j]);
    smooth[i] = sum / (to - from + 1);
    mean += smooth[i] / n;
  }
  std::vector<int> rises;
  int state = 0;
  for (int i = 0; i < n; ++i) {
    if (state <= 0 && smooth[i] > mean + 5) {
      if (state < 0) rises.push_back(i);
      state = 1;
    } else if (state >= 0 && smooth[i] < mean - 5) {
      state = -1;
    }
  }
  if (rises.size() < 2) return 0;
  return (rises.size() - 1) * 6000.0 / (rises.back() - rises.front());
}

// The value of a shown index line ("medie           17.1  (resp/min)").
double shown_value(const std::string& line) {
  size_t at = line.find_first_of("0123456789", line.find(' '));
  return at == std::string::npos ? -1 : std::atof(line.c_str() + at);
}

// Keys from the title screen: "Semnal"/"Extern" with the name typed in the
// chooser, "Folosire"/"Analiza", "Calcul" with the rapid filter of half-width
// 75 (1.5 s), the marks confirmed, the indices dumped, the workbench closed, "Iesire"/"Da".
std::string analysis_keys(const std::string& name, const std::string& dump) {
  return "x{Right}{Right}{Enter}{Down}{Down}{Down}{Enter}{Tab}" + name + "{Enter}" +
         "{Left}{Left}{Enter}{Down}{Down}{Down}{Enter}" +
         "{Down}{Down}{Down}{Enter}r75{Enter}dd{dump:" + dump + "}{Enter}{Esc}" +
         "{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";
}

// A window of a recording and the mean breath volume its scale gives (ml).
struct Window {
  const char* name;
  double volume_low, volume_high;
};
// Shown by its name in test listings.
void PrintTo(const Window& c, std::ostream* os) { *os << c.name; }

class RecordingWindow : public ::testing::TestWithParam<Window> {};

TEST_P(RecordingWindow, RespiratoryFrequencyIsPhysiologicalAndMatchesTheCountedBreaths) {
  std::string name = GetParam().name;
  std::string bytes = read_file(recording(name));
  ASSERT_EQ(bytes.size(), 8192u);
  double rate = counted_rate(bytes);
  ASSERT_GT(rate, 6.0);

  ScratchDir dir;
  copy_lab_files(dir.path);
  // The name editor takes letters, digits and '.', so the copy is named without '_'.
  std::string typed = name.substr(0, 4) + name.substr(5);
  write_file(dir.file(typed), bytes);
  RunOptions o;
  o.cwd = dir.path;
  o.keys = analysis_keys(typed, dir.file("indices.pgm"));
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;

  Screen s = read_pgm(dir.file("indices.pgm"));
  ASSERT_FALSE(s.empty());
  WorkArea l = {12, s.height / 2 + 3, 0, 0};
  std::string freq_max = read_text_over(s, l.left + 10, l.top + 30, 0);
  std::string freq_min = read_text_over(s, l.left + 10, l.top + 40, 0);
  std::string freq_mean = read_text_over(s, l.left + 10, l.top + 50, 0);
  ASSERT_EQ(freq_mean.substr(0, 5), "medie") << freq_mean;
  double mean = shown_value(freq_mean), lowest = shown_value(freq_min), highest = shown_value(freq_max);
  // At rest an adult breathes 8 to 30 times a minute.
  EXPECT_GE(lowest, 6.0) << freq_min;
  EXPECT_LE(highest, 40.0) << freq_max << " / " << freq_mean << " / " << freq_min;
  EXPECT_GE(mean, 8.0) << freq_mean;
  EXPECT_LE(mean, 30.0) << freq_mean;
  EXPECT_NEAR(mean, rate, 1.5) << freq_mean;
  std::string volume_mean = read_text_over(s, l.left + 10, l.top + 90, 0);
  EXPECT_GT(shown_value(volume_mean), GetParam().volume_low) << volume_mean;
  EXPECT_LT(shown_value(volume_mean), GetParam().volume_high) << volume_mean;
}

// The first 82 s of the resting recording, at its two scales: a median breath
// of 600 ml (rest) and of 2000 ml (deep).
INSTANTIATE_TEST_SUITE_P(Rest, RecordingWindow,
                         ::testing::Values(Window{"rest_000.dat", 300, 1200},
                                           Window{"deep_000.dat", 1000, 4000}),
                         [](const auto& info) { return std::string(info.param.name).substr(0, 4); });

TEST(RecordingRun, PeriodOfARealBreathIsFramedAndSketched) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  write_file(dir.file("rest000.dat"), read_file(recording("rest_000.dat")));
  RunOptions o;
  o.cwd = dir.path;
  std::string framed = dir.file("framed.pgm"), sketched = dir.file("sketched.pgm");
  // "Retea Noua" 64-8-8-11, Alfa and Eta 0.5; "Extern"; "Analiza"/"Retea" on the
  // second period, classified; the workbench closed; "Iesire"/"Da".
  o.keys =
      "x{Right}{Enter}{Down}{Down}{Enter}64{Enter}8{Enter}8{Enter}11{Enter}.5{Enter}.5{Enter}"
      "{Right}{Enter}{Down}{Down}{Down}{Enter}{Tab}rest000.dat{Enter}"
      "{Left}{Left}{Enter}{Down}{Down}{Down}{Enter}"
      "{Down}{Down}{Down}{Down}{Enter}r75{Enter}dd{Right}{dump:" +
      framed + "}{Enter}{dump:" + sketched +
      "}{Esc}{Esc}{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  Screen f = read_pgm(framed), s = read_pgm(sketched);
  ASSERT_FALSE(f.empty());
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(read_text_over(f, 50, f.height - 20, 7), "Alegeti perioada <ENTER> ( <ESC>=iesire !!)");
  // The frame (light red, exclusive-or) stands in the upper work area.
  int red = 0;
  for (int y = 27; y <= f.height / 2 - 5; ++y)
    for (int x = 12; x <= 479; ++x) red += f.at(x, y) == 12;
  EXPECT_GT(red, 100);
  // The input's sketch: its 100 x 60 box at the corner of the lower work area.
  int top = s.height / 2 + 3;
  EXPECT_EQ(s.at(12 + 100, top + 30), 15);
  EXPECT_EQ(s.at(12 + 50, top + 60), 15);
}

TEST(RecordingInProcess, IndicesOfTheFirstRestingWindow) {
  fresh_screen();
  app_state.chosen_path = recording("rest_000.dat");
  cmd_external_signal();
  ASSERT_TRUE(app_state.signal_stored);
  double rate = counted_rate(read_file(app_state.chosen_path));
  install_keys("{Down}{Down}{Down}{Enter}r50{Enter}dd{Enter}{Esc}");
  cmd_analysis();
  EXPECT_TRUE(keys_used_up());
  EXPECT_TRUE(app_state.indices_calculated);
  double mean = respiratory_indices.freq_mean_x10 / 10.0;
  EXPECT_NEAR(mean, rate, 1.5);
  EXPECT_GE(respiratory_indices.freq_min_x10, 80);
  EXPECT_LE(respiratory_indices.freq_max_x10, 300);
  EXPECT_GT(respiratory_indices.volume_mean_ml, 300);
  EXPECT_LT(respiratory_indices.volume_mean_ml, 1200);
  EXPECT_GT(respiratory_indices.tiffeneau_pct, 0);
}

}  // namespace
