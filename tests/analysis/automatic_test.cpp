// SPDX-License-Identifier: GPL-3.0-or-later
// The answer 'a' at the filter question, the marks that follow it, and the
// check under the indices (computed and stored).
#include "analysis/automatic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analysis/breathing.h"
#include "analysis/filter.h"
#include "analysis/index_screen.h"
#include "analysis/indices.h"
#include "analysis/period.h"
#include "analysis/signal.h"
#include "network/storage.h"
#include "platform/graphics.h"
#include "shell/menu.h"
#include "support/analysis_screen.h"
#include "support/run.h"
#include "ui/state.h"

namespace {

// Loads a window of the shared recordings into AnalysisSignal.
void load_shared(const std::string& name) {
  std::string bytes = read_file(real_recording(name));
  ASSERT_EQ(bytes.size(), static_cast<size_t>(SIGNAL_SAMPLES));
  std::memcpy(AnalysisSignal, bytes.data(), SIGNAL_SAMPLES);
}

// The extreme lists as one vector (maxima, then minima).
std::vector<int16_t> lists(void) {
  std::vector<int16_t> v(MaximaList, MaximaList + EXTREMES_MAX);
  v.insert(v.end(), MinimaList, MinimaList + EXTREMES_MAX);
  return v;
}

class Automatic : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen();
    forget_automatic_filter();
  }
  InScratchDir scratch;
  std::string dump(const std::string& name) { return scratch.dir.file(name + ".pgm"); }
  WorkArea u = upper_work_area(), l = lower_work_area();
};

TEST_F(Automatic, CapitalAIsTheAutomaticFilterAndTheMarksAreOnePerHalfBreath) {
  load_shared("rest_000.dat");
  std::vector<uint8_t> expected(SIGNAL_SAMPLES);
  double rate = automatic_smooth(AnalysisSignal, expected.data(), SIGNAL_SAMPLES);
  install_keys("xA");  // 'x' is no answer and is passed over
  filter_dialog();
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(std::vector<uint8_t>(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES), expected);
  EXPECT_TRUE(app_state.signal_filtered);
  install_keys("d");
  EXPECT_EQ(find_extremes(u.left, u.top, u.right, u.bottom), 'd');
  int16_t mx[EXTREMES_MAX], mn[EXTREMES_MAX];
  int breaths = locate_breaths(expected.data(), SIGNAL_SAMPLES, rate, mx, mn, EXTREMES_MAX);
  EXPECT_EQ(breath_count(), breaths);
  EXPECT_EQ(std::vector<int16_t>(MaximaList, MaximaList + EXTREMES_MAX),
            std::vector<int16_t>(mx, mx + EXTREMES_MAX));
  EXPECT_EQ(std::vector<int16_t>(MinimaList, MinimaList + EXTREMES_MAX),
            std::vector<int16_t>(mn, mn + EXTREMES_MAX));
  // Each mark is a vertical line in the upper work area, a minimum's light green.
  int x = u.left + static_cast<int>(MinimaList[3] * static_cast<float>(u.right - u.left) / 8192.0);
  EXPECT_EQ(pixel(x, u.top + 5), LIGHTGREEN);
}

TEST_F(Automatic, DecliningToFilterAgainKeepsTheRobustMarks) {
  load_shared("rest_100.dat");
  install_keys("a");
  filter_dialog();
  install_keys("nd");  // "Semnal filtrat. Insistati?" no; the marks confirmed
  ASSERT_TRUE(segment_signal());
  EXPECT_GT(breath_count(), 15);
  EXPECT_LT(breath_count(), 25);
}

TEST_F(Automatic, PreciseOrRapidAfterwardsGiveTheirOwnMarks) {
  load_shared("rest_000.dat");
  install_keys("a");
  filter_dialog();
  // The rapid filter with h = 0 leaves the signal as the automatic filter made it.
  install_keys("dr0{Enter}d");
  filter_dialog();
  install_keys("d");
  find_extremes(u.left, u.top, u.right, u.bottom);
  std::vector<int16_t> marked = lists();
  mark_extremes();
  EXPECT_EQ(marked, lists());
}

TEST_F(Automatic, PeriodHandedToTheNetworkIsARealBreath) {
  load_shared("deep_000.dat");
  define_test_network(64, 0.0);
  install_keys("ad{Esc}");
  choose_period(u.left, u.top, u.right, u.bottom);
  EXPECT_TRUE(keys_used_up());
  // At 17 breaths a minute a breath lasts about 3.5 s; no period is a hump.
  for (int n = 0; n < breath_count(); ++n) {
    int P = MinimaList[n + 1] - MinimaList[n];
    EXPECT_GT(P, 150) << n;
    EXPECT_LT(P, 800) << n;
  }
  release_test_network();
}

TEST_F(Automatic, NoBreathingGivesNoIndicesAndNothingStored) {
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) AnalysisSignal[i] = static_cast<uint8_t>(127 + (i * 7919) % 3);
  RespiratoryIndices before;
  before.freq_mean_x10 = 123;
  respiratory_indices = before;
  install_keys("ad");
  show_indices(l.left, l.top, l.right, l.bottom);
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(region(prompt_area()), prompt_with_message("Nu se poate realiza"));
  EXPECT_FALSE(app_state.indices_calculated);
  // The filter changed the signal: no index of the signal before stays.
  EXPECT_EQ(respiratory_indices.freq_mean_x10, 0);
  EXPECT_EQ(breath_count(), 0);
}

// The check's lines read off a screen dumped while the indices are shown.
struct CheckLines {
  std::string breaths, spectrum, warning;
  int red = 0;
};

CheckLines check_lines(const Screen& s) {
  WorkArea l = lower_work_area();
  CheckLines c;
  c.breaths = read_text_over(s, l.left + 10, l.top + 180, 0);
  c.spectrum = read_text_over(s, l.left + 10, l.top + 190, 0);
  c.warning = read_text_over(s, l.left + 10, l.top + 200, 0);
  for (int y = l.top + 200; y < l.top + 208; ++y)
    for (int x = l.left; x <= l.right; ++x) c.red += s.at(x, y) == LIGHTRED;
  return c;
}

TEST_F(Automatic, ComputedIndicesShowTheirBreathsAndTheSpectrumRate) {
  load_shared("rest_000.dat");
  install_keys("ad{dump:" + dump("shown") + "}{Enter}");
  show_indices(l.left, l.top, l.right, l.bottom);
  CheckLines c = check_lines(read_pgm(dump("shown")));
  EXPECT_EQ(c.breaths, "calculat din     " + std::to_string(breath_count()) + "  respiratii");
  // The window ends inside a breath: 'a' leaves it out and says so.
  int edges = edge_breaths(MaximaList, MinimaList, EXTREMES_MAX);
  EXPECT_EQ(edges, 1);
  EXPECT_EQ(c.spectrum, "spectru         16.9  (resp/min), +1 la margini");
  EXPECT_EQ(c.warning, "");
  EXPECT_EQ(c.red, 0);
}

TEST_F(Automatic, MarksNotFromTheAutomaticAnalysisShowNoEdgeBreaths) {
  load_shared("rest_000.dat");
  install_keys("ad");
  ASSERT_TRUE(segment_signal());
  AnalysisSignal[0] ^= 1;  // the signal is no longer the automatic filter's
  IndexValues v;
  IndexCheck c;
  ASSERT_TRUE(compute_checked_indices(&v, &c));
  EXPECT_EQ(c.edge_breaths, 0);
  EXPECT_EQ(index_check_texts(c, true).spectrum, "spectru         16.9  (resp/min)");
}

// Partial breaths at the edges: a maximum before the first minimum, one after the last.
TEST(EdgeBreaths, CountsTheCrestsOutsideTheWholeBreaths) {
  struct Case {
    std::vector<int16_t> maxima, minima;
    int edges;
  } cases[] = {
      {{150, 250}, {100, 200, 300}, 0},
      {{50, 150, 250}, {100, 200, 300}, 1},
      {{150, 250, 350}, {100, 200, 300}, 1},
      {{50, 150, 250, 350}, {100, 200, 300}, 2},
      {{}, {100, 200}, 0},
  };
  for (Case& c : cases) {
    c.maxima.resize(8, 0);
    c.minima.resize(8, 0);
    EXPECT_EQ(edge_breaths(c.maxima.data(), c.minima.data(), 8), c.edges);
  }
  int16_t full_maxima[3] = {50, 150, 250}, full_minima[3] = {100, 200, 300};  // no terminating 0
  EXPECT_EQ(edge_breaths(full_maxima, full_minima, 3), 1);
}

// Stored indices and what the check says of them over a real window.
struct Stored {
  const char* name;
  RespiratoryIndices r;
  const char* warning;
};
// Shown by its name in test listings.
void PrintTo(const Stored& c, std::ostream* os) { *os << c.name; }

class StoredIndices : public ::testing::TestWithParam<Stored> {};

TEST_P(StoredIndices, CheckComesFromTheLoadedSignal) {
  fresh_screen();
  forget_automatic_filter();
  InScratchDir scratch;
  load_shared("rest_000.dat");
  app_state.indices_calculated = true;
  respiratory_indices = GetParam().r;
  install_keys("{dump:" + scratch.dir.file("stored.pgm") + "}{Enter}");
  WorkArea l = lower_work_area();
  show_indices(l.left, l.top, l.right, l.bottom);
  EXPECT_TRUE(keys_used_up());
  CheckLines c = check_lines(read_pgm(scratch.dir.file("stored.pgm")));
  EXPECT_EQ(c.breaths, "semnalul are     22  respiratii");
  EXPECT_EQ(c.spectrum, "spectru         16.9  (resp/min)");
  EXPECT_EQ(c.warning, GetParam().warning);
  EXPECT_EQ(c.red > 0, std::string(GetParam().warning) != "");
}

// freq max, min, mean (x10); volumes max, mean, min; VEMS, VIMS; DV, DV max (x10); K tiff.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredIndices,
    ::testing::Values(
        Stored{"Plausible", {197, 140, 169, 1200, 704, 300, 900, 800, 119, 236, 75}, ""},
        Stored{"TooFastAtMost",
               {4000, 140, 169, 1200, 704, 300, 900, 800, 119, 4800, 75},
               "Atentie: valori imposibile pentru o respiratie"},
        Stored{"APauseIsNoImpossibility", {197, 20, 169, 1200, 704, 300, 900, 800, 119, 236, 75}, ""},
        Stored{"VolumeHalved",
               {197, 140, 169, 600, 352, 150, 900, 800, 60, 118, 75},
               "Atentie: volum mediu departe de semnal"},
        Stored{"VolumeTooLarge",
               {197, 140, 169, 8941, 704, 300, 900, 800, 119, 1761, 10},
               "Atentie: valori imposibile pentru o respiratie"},
        Stored{"TiffeneauAbove100IsNoImpossibility",
               {197, 140, 169, 1200, 704, 300, 1400, 800, 119, 236, 117},
               ""},
        Stored{"SingleBreathOf120IsPossible", {1200, 140, 169, 1200, 704, 300, 900, 800, 119, 1440, 75}, ""},
        Stored{"MeanFarFromTheSpectrum",
               {300, 140, 250, 1200, 704, 300, 900, 800, 176, 360, 75},
               "Atentie: frecventa medie departe de semnal"},
        Stored{"Both",
               {4000, 140, 600, 1200, 704, 300, 900, 800, 422, 4800, 75},
               "Atentie: valori imposibile, departe de semnal"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// "Semnal"/"Inversare" (the pull-down's last item, dispatched as 25).
class Inversion : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen();
    forget_automatic_filter();
  }
  InScratchDir scratch;
};

TEST_F(Inversion, TurnsTheSignalUpsideDownAndTheLaterStagesAreToBeDoneAgain) {
  load_shared("rest_000.dat");
  std::vector<uint8_t> before(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES);
  app_state.signal_stored = app_state.signal_filtered = app_state.signal_segmented = true;
  app_state.indices_calculated = true;
  EXPECT_EQ(dispatch(25), DISPATCH_DONE);
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) ASSERT_EQ(AnalysisSignal[i], 255 - before[i]) << i;
  EXPECT_TRUE(app_state.signal_stored);
  EXPECT_FALSE(app_state.signal_filtered);
  EXPECT_FALSE(app_state.signal_segmented);
  EXPECT_FALSE(app_state.indices_calculated);
  EXPECT_EQ(region(prompt_area()), prompt_with_message("Semnal inversat"));
  dispatch(25);
  EXPECT_EQ(std::vector<uint8_t>(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES), before);
}

TEST_F(Inversion, WithoutASignalRefusesAndLeavesMemoryAlone) {
  load_shared("rest_000.dat");
  std::vector<uint8_t> before(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES);
  app_state.signal_stored = false;
  int beeps = beep_count();
  dispatch(25);
  EXPECT_EQ(beep_count(), beeps + 1);
  EXPECT_EQ(region(prompt_area()), prompt_with_message("Nu exista semnal in memorie"));
  EXPECT_EQ(std::vector<uint8_t>(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES), before);
}

TEST_F(Inversion, AnUpsideDownRecordingIsNamedAndTurnedBackIsNot) {
  // The resting recording turned over: named; turned back by the command: not named, same indices.
  load_shared("rest_000.dat");
  invert_samples(AnalysisSignal, SIGNAL_SAMPLES);
  EXPECT_TRUE(signal_facts(AnalysisSignal, SIGNAL_SAMPLES).inverted);
  app_state.signal_stored = true;
  dispatch(25);
  EXPECT_FALSE(signal_facts(AnalysisSignal, SIGNAL_SAMPLES).inverted);
}

}  // namespace
