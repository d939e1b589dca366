// SPDX-License-Identifier: GPL-3.0-or-later
// The precise filter and the Fourier entry through the transform, and the
// period's input under the frequency and combined kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "analysis/filter.h"
#include "analysis/fourier.h"
#include "analysis/indices.h"
#include "analysis/period.h"
#include "analysis/signal.h"
#include "analysis/transform.h"
#include "analysis/workbench.h"
#include "exchange/external.h"
#include "network/storage.h"
#include "platform/graphics.h"
#include "support/analysis_screen.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

// Scripted keys drive the filter dialog, the Fourier view and the choice of a period, and the
// results are read back from the global signal, the network's inputs, the screen's pixels and the
// scratch file. The first fixture's tests put samples in AnalysisSignal, or keep those SetUp
// leaves, and install the keys before the call that consumes them. The second marks the extremes
// of a hand-made wave, then builds one period's input under different network kinds and compares
// the results. Signal, network and options are shared globals, so each test starts from SetUp.
constexpr int N = SIGNAL_SAMPLES;
const double Pi = std::acos(-1.0);

// 128 + 50 sin(2 pi 8 j / 8192), rounded.
std::vector<uint8_t> slow_wave(void) {
  std::vector<uint8_t> s(N);
  // Eight whole cycles of 1024 samples fall exactly on bin 8. The values stay within 78 to 178, so
  // adding or taking 1 cannot overflow a byte.
  for (int j = 0; j < N; ++j)
    s[j] = static_cast<uint8_t>(std::lround(128 + 50 * std::sin(2 * Pi * 8 * j / N)));
  return s;
}

class PreciseDialog : public ::testing::Test {
 protected:
  void SetUp() override { fresh_screen(); }
  std::vector<uint8_t> signal() const { return std::vector<uint8_t>(AnalysisSignal, AnalysisSignal + N); }
  InScratchDir scratch;
};

TEST_F(PreciseDialog, SlowWaveLosesItsAlternation) {
  std::vector<uint8_t> slow = slow_wave();
  // Even samples gain 1 and odd ones lose 1, the fastest alternation the sampling can hold.
  for (int j = 0; j < N; ++j) AnalysisSignal[j] = static_cast<uint8_t>(slow[j] + (j % 2 ? -1 : 1));
  install_keys("p");
  filter_dialog();
  EXPECT_TRUE(keys_used_up());
  int alternation = 0;
  for (int j = 0; j < N; ++j) {
    // The unfiltered input would pass this bound too, being off by exactly 1; the alternating sum
    // below is what proves the filtering.
    ASSERT_LE(std::abs(AnalysisSignal[j] - slow[j]), 1) << j;
    alternation += j % 2 ? -AnalysisSignal[j] : AnalysisSignal[j];
  }
  // Left in place, the alternation would add 1 for each sample, about 8192 in all, while the slow
  // wave nearly cancels between neighbours.
  EXPECT_LT(std::abs(alternation), 100);
  EXPECT_EQ(precise_filter_mode, 0);
  EXPECT_TRUE(app_state.signal_filtered);
  EXPECT_EQ(read_text_over(getmaxx() - 60, ROW_FILTERED, BLACK), "Da");
  ASSERT_TRUE(std::filesystem::exists(FOURIER_SCRATCH));
  // 8192 samples at 8 bytes each.
  EXPECT_EQ(std::filesystem::file_size(FOURIER_SCRATCH), 65536u);
  // The filtered signal is plotted in the upper area.
  WorkArea u = upper_work_area();
  std::vector<uint8_t> shown = region(u);
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  EXPECT_EQ(region(u), shown);
}

// No samples are written here, so the test relies on SetUp leaving 128 throughout.
TEST_F(PreciseDialog, FlatSignalStaysFlat) {
  install_keys("P");
  filter_dialog();
  EXPECT_TRUE(keys_used_up());
  for (int j = 0; j < N; ++j) ASSERT_EQ(AnalysisSignal[j], 128) << j;
}

TEST_F(PreciseDialog, ScratchFileInTheWaySaysSoAfterTheDialog) {
  std::vector<uint8_t> slow = slow_wave();
  std::memcpy(AnalysisSignal, slow.data(), N);
  // A directory under the scratch file's name keeps it from being opened as a file, which forces
  // the failure path.
  std::filesystem::create_directory(FOURIER_SCRATCH);
  int beeps = beep_count();
  install_keys("p");
  filter_dialog();
  EXPECT_EQ(signal(), slow);
  EXPECT_EQ(beep_count(), beeps + 1);
  EXPECT_EQ(read_text_over(MESSAGE_X, getmaxy() - 19, LIGHTGRAY), "Nu se poate realiza");
}

TEST_F(PreciseDialog, FourierEntryShowsTheSpectrumOfTheSignalAsLoaded) {
  std::vector<uint8_t> slow = slow_wave();
  std::memcpy(AnalysisSignal, slow.data(), N);
  std::string shown = scratch.dir.file("fourier.pgm");
  // One step right moves the cursor from bin 0 to bin 1; the dump must come before Esc, which
  // closes the view.
  install_keys("{Right}{dump:" + shown + "}{Esc}");
  EXPECT_EQ(workbench_action(2), 's');
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(signal(), slow);
  // Bin 1 of the slow wave: amplitude 0; bin 8 is the largest, 25 (one half of 50).
  Screen d = read_pgm(shown);
  std::string readout = read_text_over(d, 10, getmaxy() - 19, LIGHTGRAY);
  EXPECT_EQ(readout.substr(0, 36), "Esantion : 1 ; Amplitudine :  0.000 ") << readout;
  WorkArea l = lower_work_area();
  // Beside the titles, bin 1's frequency: 100 / 8192 Hz.
  EXPECT_EQ(read_text_over(d, l.left + 10, l.top + 10, BLACK), "AMPLITUDINE   0.012 Hz");
  // The maximum belongs to bin 8, but the rate belongs to the cursor's bin: 60 * 100 / 8192 = 0.73
  // a minute.
  EXPECT_EQ(read_text_over(d, l.left + 10, l.top + 20, BLACK), "maxim : 25.0  0.7 resp/min");
  // This reads the live screen, not the dump: Esc has cleared the lower area.
  EXPECT_EQ(lit_pixels(l), 0);
}

// A small network of n inputs.
class PeriodKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen();
    use_inputs(64, 't');
    // Minima at 100, 500 and 900 bound periods of 400 samples, 4 s each; period 0 starts at sample
    // 100 with value 28.
    clean_wave({{0, 128}, {100, 28}, {300, 228}, {500, 28}, {700, 228}, {900, 28}, {1000, 128}});
    mark_extremes();
  }
  void TearDown() override { release_test_network(); }
  void use_inputs(int n, char kind) {
    define_test_network(n, 99.0);
    app_state.option_net_kind = kind;
  }
};

TEST_F(PeriodKinds, FrequencyKindGivesTheSpectrumOfThePeriod) {
  use_inputs(64, 't');
  build_period_input(0);
  std::vector<double> samples = example_inputs();
  // The expected spectrum comes from the same transform, run in place on the time samples, so
  // exact equality can be asked.
  spectrum_transform(nullptr, 64, samples.data());
  use_inputs(64, 'f');
  build_period_input(0);
  EXPECT_EQ(example_inputs(), samples);
}

TEST_F(PeriodKinds, CombinedKindScalesThePeriodToHalfTheInputs) {
  use_inputs(64, 'c');
  build_period_input(0);
  // 4 s among 32 points: c = trunc(3 / 11 * 14 + 18.5) = 22; the time samples
  // follow the spectrum in the second half.
  EXPECT_DOUBLE_EQ(net.example_input[32], (28 - 128.0) / 128.0);
  // The crest lies halfway through the period, at point 11 of 22; points after 22 are padded with
  // zeros.
  EXPECT_DOUBLE_EQ(net.example_input[32 + 11], (228 - 128.0) / 128.0);
  for (int i = 32 + 23; i < 64; ++i) EXPECT_EQ(net.example_input[i], 0.0) << i;
}

TEST_F(PeriodKinds, InputCountNotAPowerOfTwoIsRefusedAndTheSamplesStay) {
  for (char kind : {'f', 'c'}) {
    use_inputs(48, 't');
    build_period_input(0);
    std::vector<double> samples = example_inputs();
    use_inputs(48, kind);
    build_period_input(0);
    EXPECT_EQ(read_text_over(30, getmaxy() - 19, LIGHTGRAY), "Eroare!!!") << kind;
    // The combined kind scales the period to half the inputs, so only the frequency kind is
    // comparable with all 48 time samples.
    if (kind == 'f') {
      EXPECT_EQ(example_inputs(), samples);
    }
  }
}

TEST_F(PeriodKinds, ChoosePeriodUnderTheFrequencyKindReturnsAfterTheRefusal) {
  // The same choice under the time kind leaves the plot as the refused
  // frequency kind must leave it too: no frame over it.
  WorkArea u = upper_work_area();
  install_keys("r0{Enter}dd{Enter}{Esc}");
  choose_period(u.left, u.top, u.right, u.bottom);
  std::vector<uint8_t> plot_after_time_kind = region(u);
  // Resetting by hand gives the second run the same screen and signal as the first; the
  // framework's own TearDown then releases the second network.
  TearDown();
  SetUp();
  use_inputs(48, 'f');
  install_keys("r0{Enter}dd{Enter}{Esc}");
  choose_period(u.left, u.top, u.right, u.bottom);
  EXPECT_TRUE(keys_used_up());
  EXPECT_DOUBLE_EQ(net.example_input[0], (28 - 128.0) / 128.0);
  EXPECT_EQ(region(u), plot_after_time_kind) << "a frame left over the plot";
}

}  // namespace
