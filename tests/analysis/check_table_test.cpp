// SPDX-License-Identifier: GPL-3.0-or-later
// The check under the indices over the synthetic table: for each case the
// automatic, the precise and the rapid (h = 50, 100, 150) analysis, each
// result held against the truth and against what the check says of it.
//   build/test_analysis --gtest_filter='CheckTable*' prints the confusion table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/automatic.h"
#include "analysis/filter.h"
#include "analysis/index_screen.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "support/analysis_screen.h"
#include "support/breathing_cases.h"
#include "ui/state.h"

namespace {

// One analysis of a case: its answers at the filter question.
struct Analysis {
  const char* name;
  const char* keys;
};
const Analysis Analyses[] = {
    {"a", "a"}, {"p", "p"}, {"r50", "r50{Enter}d"}, {"r100", "r100{Enter}d"}, {"r150", "r150{Enter}d"}};

// What one analysis gave and what its check said.
struct Outcome {
  bool computed = false;
  IndexValues v;
  IndexCheck c;
};

// Loads the signal, filters it with the answers, marks it as "Calcul" does and computes the checked indices.
Outcome analyse(const PlacedBreathing& p, const Analysis& a) {
  std::memcpy(AnalysisSignal, p.samples.data(), SIGNAL_SAMPLES);
  app_state.signal_filtered = false;
  forget_automatic_filter();
  install_keys(a.keys);
  filter_dialog();
  if (!locate_automatic_breaths()) mark_extremes();
  Outcome o;
  o.computed = compute_checked_indices(&o.v, &o.c);
  return o;
}

// True when the check warns (the red line).
bool warns(const IndexCheck& c) { return c.rate_off || c.volume_off || c.impossible; }

TEST(CheckTable, WarnsOnEveryWrongResultAndRarelyOnARightOne) {
  fresh_screen();
  InScratchDir scratch;
  int counts[5][2][2] = {};  // analysis, wrong, warned
  std::string missed;
  for (const BreathingCase& bc : breathing_table()) {
    PlacedBreathing p = place_breathing(bc);
    for (int k = 0; k < 5; ++k) {
      Outcome o = analyse(p, Analyses[k]);
      // Wrong: the mean rate 10 % off, VC 25 % off, or a breath faster than any (the table's fastest is
      // 90/min).
      bool wrong = !o.computed || std::fabs(o.v.freq_mean - p.rate) > 0.10 * p.rate ||
                   std::fabs(o.v.volume_mean - p.volume_ml) > 0.25 * p.volume_ml || o.v.freq_max > 120;
      bool warned = !o.computed || warns(o.c);
      ++counts[k][wrong][warned];
      if ((wrong != warned || (wrong && k == 0)) && missed.size() < 4000)
        missed += std::string(wrong != warned ? (wrong ? "missed " : "false  ") : "wrong  ") +
                  Analyses[k].name + " " + breathing_case_name(bc) + " freq " +
                  std::to_string(o.v.freq_mean) + "/" + std::to_string(p.rate) + " vc " +
                  std::to_string(o.v.volume_mean) + "/" + std::to_string(p.volume_ml) + " counted " +
                  std::to_string(o.c.facts.rate) + " max " + std::to_string(o.v.freq_max) +
                  (o.c.rate_off ? " R" : "") + (o.c.volume_off ? " V" : "") + (o.c.impossible ? " I" : "") +
                  "\n";
    }
  }
  std::printf("| analysis | wrong, warned | wrong, silent | right, warned | right, silent |\n");
  int right = 0, false_alarms = 0;
  for (int k = 0; k < 5; ++k) {
    std::printf("| %s | %d | %d | %d | %d |\n", Analyses[k].name, counts[k][1][1], counts[k][1][0],
                counts[k][0][1], counts[k][0][0]);
    EXPECT_EQ(counts[k][1][0], 0) << Analyses[k].name << " wrong without a warning";
    right += counts[k][0][0] + counts[k][0][1];
    false_alarms += counts[k][0][1];
  }
  std::printf("%s", missed.c_str());
  EXPECT_LE(false_alarms * 20, right) << false_alarms << " warnings on " << right << " right results";
}

}  // namespace

namespace {

// A named warning and a case that must raise it or must not.
struct Named {
  const char* name;
  BreathingCase c;
  const char* keys;  // answers at the filter question
  const char* text;  // on the notes (top two lines) or the warning line
  bool raised;
};
void PrintTo(const Named& n, std::ostream* os) { *os << n.name; }

class NamedWarning : public ::testing::TestWithParam<Named> {};

TEST_P(NamedWarning, ShownExactlyWhenTheSignalHoldsIt) {
  fresh_screen();
  forget_automatic_filter();
  InScratchDir scratch;
  const Named& n = GetParam();
  PlacedBreathing p = place_breathing(n.c);
  std::memcpy(AnalysisSignal, p.samples.data(), SIGNAL_SAMPLES);
  app_state.signal_filtered = false;
  std::string dump = scratch.dir.file("check.pgm");
  install_keys(std::string(n.keys) + "d{dump:" + dump + "}{Enter}");
  WorkArea l = lower_work_area();
  show_indices(l.left, l.top, l.right, l.bottom);
  EXPECT_TRUE(keys_used_up());
  Screen s = read_pgm(dump);
  std::string shown = read_text_over(s, l.left + 10, l.top, 0) + " | " +
                      read_text_over(s, l.left + 10, l.top + 10, 0) + " | " +
                      read_text_over(s, l.left + 10, l.top + 200, 0);
  EXPECT_EQ(shown.find(n.text) != std::string::npos, n.raised) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NamedWarning,
    ::testing::Values(
        Named{"PauseNamed", {15, 0.4, VARIANT_PAUSE}, "a", "apnee de 2", true},
        Named{"NoPauseInSteadyBreathing", {15, 0.4, VARIANT_CLEAN}, "a", "apnee", false},
        Named{"NoPauseInSlowBreathing", {3, 0.4, VARIANT_CLEAN}, "a", "apnee", false},
        Named{"SaturationNamed", {15, 0.4, VARIANT_CLIPPED}, "a", "semnal saturat: ", true},
        Named{"SaturatedVolumesAreLowerBounds", {15, 0.4, VARIANT_CLIPPED}, "a", "volume minime: ", true},
        Named{"NoSaturationInFullRange", {15, 0.4, VARIANT_CLEAN}, "a", "saturat", false},
        Named{"UpsideDownNamed", {15, 0.4, VARIANT_UPSIDE_DOWN}, "a", "semnal inversat?", true},
        Named{"LongInspirationsAreNotUpsideDown", {15, 0.5, VARIANT_CLEAN}, "a", "inversat", false},
        Named{"RateStepNamed", {15, 0.4, VARIANT_RATE_STEP}, "a", "frecventa variaza", true},
        Named{"IrregularBreathingIsNoRateChange",
              {15, 0.4, VARIANT_IRREGULAR},
              "a",
              "frecventa variaza",
              false},
        Named{"RapidHalvingTheVolume", {20, 0.4, VARIANT_CLEAN}, "r150{Enter}d", "departe de semnal", true},
        Named{"AutomaticVolumeRight", {20, 0.4, VARIANT_CLEAN}, "a", "Atentie", false},
        Named{"PreciseMarksEveryRipple", {15, 0.4, VARIANT_MAINS}, "p", "Atentie: ", true},
        Named{"FastBreathingIsNoImpossibility", {60, 0.3, VARIANT_CLEAN}, "a", "Atentie", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
