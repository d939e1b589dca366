// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis on real breathing, whole program: each window of the shared
// recordings loaded with "Semnal"/"Extern" and computed with "Calcul" after
// the precise, the rapid (h = 100) and the automatic filter, the indices and
// the check read off the screen and held against a reference analysis.
//   build/test_analysis --gtest_filter='*RealBreathing*' prints the figures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/graphics.h"
#include "support/analysis_screen.h"
#include "support/run.h"

namespace {

// A window of the shared recordings and the reference analysis's figures:
// mean frequency (resp/min) and mean breath amplitude (ml).
struct Window {
  const char* name;
  double freq, volume;
  double freq_tolerance;  // 10 % where the reference itself splits a movement artefact
  const char* warning;    // what the check says of the automatic result
};
// Shown by its name in test listings.
void PrintTo(const Window& c, std::ostream* os) { *os << c.name; }

const Window Windows[] = {
    {"rest_000", 17.22, 735, 0.05, ""},  {"rest_100", 14.44, 576, 0.05, ""},
    {"rest_200", 14.68, 738, 0.10, ""},  {"deep_000", 17.21, 2364, 0.05, ""},
    {"deep_100", 15.28, 1744, 0.05, ""}, {"deep_200", 16.49, 1966, 0.10, ""},
};

// The path of a file of the shared recordings.
std::string shared_recording(const std::string& name) { return real_recording(name); }

// The value of a shown line ("medie           17.1  (resp/min)").
double shown_value(const std::string& line) {
  size_t at = line.find_first_of("0123456789", line.find(' '));
  return at == std::string::npos ? -1 : std::atof(line.c_str() + at);
}

// What the indices screen showed.
struct Shown {
  std::string freq_max, freq_min, freq_mean, volume_mean, breaths, spectrum, warning, notes;
  int red = 0;  // light red pixels on the warning's row
};

// Runs "Extern" on the window and "Calcul" with the given answers to the
// filter question (and its own questions), the marks confirmed; reads the screen.
Shown calcul(const std::string& window, const std::string& filter) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  // The name editor takes letters, digits and '.'.
  std::string typed = window.substr(0, 4) + window.substr(5) + ".dat";
  write_file(dir.file(typed), read_file(shared_recording(window + ".dat")));
  RunOptions o;
  o.cwd = dir.path;
  std::string dump = dir.file("indices.pgm");
  o.keys = "x{Right}{Right}{Enter}{Down}{Down}{Down}{Enter}{Tab}" + typed + "{Enter}" +
           "{Left}{Left}{Enter}{Down}{Down}{Down}{Enter}{Down}{Down}{Down}{Enter}" + filter +
           "d{dump:" + dump + "}{Enter}{Esc}{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";
  RunResult r = run_respiro(o);
  EXPECT_EQ(r.status, 0) << r.err;
  Screen s = read_pgm(dump);
  Shown shown;
  if (s.empty()) {
    ADD_FAILURE() << "no screen for " << window << " " << filter;
    return shown;
  }
  int x = 12 + 10, top = (s.height - 1) / 2 + 4;  // the lower work area
  shown.freq_max = read_text_over(s, x, top + 30, 0);
  shown.freq_min = read_text_over(s, x, top + 40, 0);
  shown.freq_mean = read_text_over(s, x, top + 50, 0);
  shown.volume_mean = read_text_over(s, x, top + 90, 0);
  shown.breaths = read_text_over(s, x, top + 180, 0);
  shown.spectrum = read_text_over(s, x, top + 190, 0);
  shown.warning = read_text_over(s, x, top + 200, 0);
  shown.notes = read_text_over(s, x, top, 0) + " / " + read_text_over(s, x, top + 10, 0);
  for (int y = top + 200; y < top + 208; ++y)
    for (int px = x; px < 480; ++px) shown.red += s.at(px, y) == LIGHTRED;
  return shown;
}

class RealBreathing : public ::testing::TestWithParam<Window> {};

TEST_P(RealBreathing, AutomaticFilterGivesTheReferenceRateAndVolumeAndTheCheckAgreesWithTheSpectrum) {
  const Window& w = GetParam();
  Shown a = calcul(w.name, "a");
  ASSERT_EQ(a.freq_mean.substr(0, 5), "medie") << a.freq_mean;
  double freq = shown_value(a.freq_mean), volume = shown_value(a.volume_mean);
  EXPECT_NEAR(freq, w.freq, w.freq_tolerance * w.freq) << a.freq_mean;
  EXPECT_NEAR(volume, w.volume, 0.15 * w.volume) << a.volume_mean;
  EXPECT_EQ(a.breaths.substr(0, 12), "calculat din") << a.breaths;
  EXPECT_NEAR(shown_value(a.spectrum), w.freq, 0.15 * w.freq) << a.spectrum;
  EXPECT_EQ(a.warning, w.warning);
  EXPECT_EQ(a.red == 0, std::string(w.warning).empty()) << a.red;
  // No real recording is taken for an upside-down one; the deep scaling's clipped crests are named.
  EXPECT_EQ(a.notes.find("inversat"), std::string::npos) << a.notes;
  EXPECT_EQ(a.notes.find("semnal saturat: ") != std::string::npos, std::string(w.name).substr(0, 4) == "deep")
      << a.notes;

  // The precise filter's result on the same window is flagged.
  Shown p = calcul(w.name, "p");
  EXPECT_EQ(p.warning.substr(0, 8), "Atentie:") << p.freq_max << " / " << p.freq_mean;
  EXPECT_GT(p.red, 50);

  Shown r = calcul(w.name, "r100{Enter}d");
  std::printf("| %s | %.2f / %.0f | %.1f / %.0f (%.1f) | %.1f / %.0f (%.1f) | %.1f / %.0f (%.1f) |\n", w.name,
              w.freq, w.volume, shown_value(p.freq_mean), shown_value(p.volume_mean), shown_value(p.freq_max),
              shown_value(r.freq_mean), shown_value(r.volume_mean), shown_value(r.freq_max), freq, volume,
              shown_value(a.freq_max));
}

INSTANTIATE_TEST_SUITE_P(Windows, RealBreathing, ::testing::ValuesIn(Windows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(RealBreathingRecord, StoredImpossibleIndicesAreFlaggedFromTheLoadedSignal) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  write_file(dir.file("rest000.dat"), read_file(shared_recording("rest_000.dat")));
  RunOptions o;
  o.cwd = dir.path;
  o.env = {{"RESPIRO_PRINTER", "file:printer.out"}, {"RESPIRO_ARCHIVER", "arj"}};
  // "Extern"; "Analiza"/"Calcul" with the precise filter (a maximum frequency
  // no breath has); "Semnal"/"Salvare" into a new list from memory, no report.
  o.keys =
      "x{Right}{Right}{Enter}{Down}{Down}{Down}{Enter}{Tab}rest000.dat{Enter}"
      "{Left}{Left}{Enter}{Down}{Down}{Down}{Enter}{Down}{Down}{Down}{Enter}pd{Enter}{Esc}"
      "{Right}{Right}{Enter}{Down}{Enter}{Tab}pacienti.lst{Enter}Avram{Enter}Bogdan{Enter}45{Enter}mn"
      "{Right}{Right}{Right}{Enter}{Down}{Enter}";
  RunResult saved = run_respiro(o);
  ASSERT_EQ(saved.status, 0) << saved.err;
  // "Semnal"/"Incarcare" of that patient, then "Analiza"/"Calcul": the stored values at once.
  std::string dump = dir.file("stored.pgm");
  o.keys =
      "x{Right}{Right}{Enter}{Enter}{Down}{Enter}{Enter}"
      "{Left}{Left}{Enter}{Down}{Down}{Down}{Enter}{Down}{Down}{Down}{Enter}{dump:" +
      dump + "}{Enter}{Esc}{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";
  RunResult loaded = run_respiro(o);
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  Screen s = read_pgm(dump);
  ASSERT_FALSE(s.empty());
  int x = 12 + 10, top = (s.height - 1) / 2 + 4;
  EXPECT_GT(shown_value(read_text_over(s, x, top + 30, 0)), 60.0) << read_text_over(s, x, top + 30, 0);
  std::string breaths = read_text_over(s, x, top + 180, 0);
  EXPECT_EQ(breaths.substr(0, 12), "semnalul are") << breaths;
  EXPECT_GT(shown_value(breaths), 15);
  EXPECT_LT(shown_value(breaths), 30);
  EXPECT_NEAR(shown_value(read_text_over(s, x, top + 190, 0)), 17.2, 0.15 * 17.2);
  EXPECT_EQ(read_text_over(s, x, top + 200, 0).substr(0, 8), "Atentie:");
}

}  // namespace
