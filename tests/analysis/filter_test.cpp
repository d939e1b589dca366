// SPDX-License-Identifier: GPL-3.0-or-later
// The rapid filter's windows, its dialog, and the filter question.
#include "analysis/filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "analysis/indices.h"
#include "analysis/signal.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "support/analysis_screen.h"
#include "support/screen.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

// Checks the rapid filter at two levels. The first tests call rapid_smooth on plain arrays and
// compare it with hand-worked or plainly summed means, above all where the window is cut by an end
// of the signal. The fixture tests then load AnalysisSignal, queue the user's answers with
// install_keys and run rapid_filter or the whole filter_dialog. Afterwards they look at the
// signal, the screen, the heap and the flags in app_state. The keys must be installed before the
// dialog is called, since it reads its answers from them.
constexpr int N = SIGNAL_SAMPLES;

// A signal of pseudo-random samples, the same at every call.
std::vector<uint8_t> noisy(void) {
  std::vector<uint8_t> s(N);
  unsigned v = 12345;
  for (auto& x : s) {
    // Unsigned arithmetic wraps, so the sequence is well defined. The sample is taken from bits 16
    // to 23, as the low bits of such a generator repeat after a short period.
    v = v * 1103515245u + 12345u;
    x = static_cast<uint8_t>(v >> 16);
  }
  return s;
}

// The moving average written out plainly: the mean of the samples within h,
// truncated.
uint8_t window_mean(const std::vector<uint8_t>& s, int i, int h) {
  int from = std::max(0, i - h), to = std::min(N - 1, i + h);
  long sum = 0;
  for (int j = from; j <= to; ++j) sum += s[j];
  // Divides by the number of samples really summed, not by 2h + 1: for i = 0 and h = 1 the window
  // is samples 0 and 1, so the divisor is 2.
  return static_cast<uint8_t>(sum / (to - from + 1));
}

TEST(RapidSmooth, WindowIsCutAtTheStart) {
  std::vector<uint8_t> s(N, 100), out(N);
  s[0] = 0;
  s[1] = 3;
  s[2] = 6;
  s[3] = 9;
  rapid_smooth(s.data(), out.data(), 1);
  EXPECT_EQ(out[0], 1);  // (0 + 3) / 2
  EXPECT_EQ(out[1], 3);  // (0 + 3 + 6) / 3
  EXPECT_EQ(out[2], 6);  // (3 + 6 + 9) / 3
}

TEST(RapidSmooth, WindowIsCutAtTheEnd) {
  std::vector<uint8_t> s = noisy(), out(N);
  rapid_smooth(s.data(), out.data(), 2);
  EXPECT_EQ(out[8191], (s[8189] + s[8190] + s[8191]) / 3);
  EXPECT_EQ(out[8190], (s[8188] + s[8189] + s[8190] + s[8191]) / 4);
  EXPECT_EQ(out[8189], (s[8187] + s[8188] + s[8189] + s[8190] + s[8191]) / 5);
}

TEST(RapidSmooth, HalfWidthZeroCopies) {
  std::vector<uint8_t> s = noisy(), out(N);
  rapid_smooth(s.data(), out.data(), 0);
  EXPECT_EQ(out, s);
}

TEST(RapidSmooth, EveryHalfWidthUpTo4096AveragesTheSamplesWithin) {
  std::vector<uint8_t> s = noisy(), out(N);
  // 4095 is the largest half-width with an uncut window (8191 samples wide). At 4096 each window
  // is cut, and those of samples 4095 and 4096 both cover the whole signal.
  for (int h : {1, 7, 100, 4095, 4096}) {
    rapid_smooth(s.data(), out.data(), h);
    for (int i : {0, 1, h - 1, h, h + 1, 4095, 4096, N - h - 1, N - h, N - 2, N - 1}) {
      if (i < 0 || i >= N) continue;
      EXPECT_EQ(out[i], window_mean(s, i, h)) << "h " << h << " i " << i;
    }
  }
}

// The quotient truncated where it is hardest: windows summing to one less than
// 255 times their width (all 255 but one 254) give 254, the rest 255, at every
// half-width and every sample.
TEST(RapidSmooth, TruncatesJustBelowAWholeMeanAtEveryHalfWidth) {
  constexpr int LOW = 4000;  // the one sample of 254
  std::vector<uint8_t> s(N, 255), out(N);
  s[LOW] = 254;
  for (int h = 0; h <= RAPID_HALF_WIDTH_MAX; ++h) {
    rapid_smooth(s.data(), out.data(), h);
    for (int i = 0; i < N; ++i) {
      // A window of w samples that holds LOW sums to 255w - 1, which truncates to 254; rounding to
      // nearest would give 255 for any w above 2.
      int expected = std::abs(i - LOW) <= h ? 254 : 255;
      // FAIL leaves the test at the first mismatch, so a broken filter does not print a line for
      // every sample and half-width.
      if (out[i] != expected) FAIL() << "h " << h << " i " << i << " gave " << int(out[i]);
    }
  }
}

class RapidFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen();
    std::vector<uint8_t> s = noisy();
    std::memcpy(AnalysisSignal, s.data(), N);
  }
  // Returns a copy, so a test can keep the signal from before the filter and compare it
  // afterwards.
  std::vector<uint8_t> signal() const { return std::vector<uint8_t>(AnalysisSignal, AnalysisSignal + N); }
};

TEST_F(RapidFilter, NoAsksAgainAndYesTakesTheTrial) {
  std::vector<uint8_t> s = signal(), expected(N);
  // Expected from the untouched signal with h = 2: the refused trial with h = 1 must leave no
  // trace in the second one.
  rapid_smooth(s.data(), expected.data(), 2);
  install_keys("1{Enter}n2{Enter}d");
  (void)rapid_filter();
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(signal(), expected);
  // The upper area shows the new signal, the lower one is cleared.
  WorkArea u = upper_work_area();
  std::vector<uint8_t> shown = region(u);
  // Plotting the accepted signal over the area must change no pixel, which shows that it was
  // already drawn there.
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  EXPECT_EQ(region(u), shown);
  EXPECT_EQ(lit_pixels(lower_work_area()), 0);
}

TEST_F(RapidFilter, HalfWidthAbove4096IsAskedAgain) {
  std::vector<uint8_t> s = signal();
  unsigned long free_before = farcoreleft();
  install_keys("5000{Enter}4097{Enter}0{Enter}d");
  (void)rapid_filter();
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(signal(), s);
  // The trial's memory must be given back once the dialog ends.
  EXPECT_EQ(farcoreleft(), free_before);
}

TEST_F(RapidFilter, EscLeavesTheSignalAsItWas) {
  std::vector<uint8_t> s = signal();
  WorkArea l = lower_work_area();
  install_keys("3{Enter}{Esc}");
  (void)rapid_filter();
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(signal(), s);
  EXPECT_EQ(lit_pixels(l), 0);
  EXPECT_GT(lit_pixels(upper_work_area()), 0);
}

TEST_F(RapidFilter, ExtendedKeyAtTheQuestionAsksAgain) {
  std::vector<uint8_t> s = signal();
  // The arrow key leads back to the half-width, where 0 gives a trial equal to the signal. An
  // unchanged signal therefore also shows that the trial with 3 was dropped.
  install_keys("3{Enter}{Up}0{Enter}d");
  (void)rapid_filter();
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(signal(), s);
}

TEST_F(RapidFilter, NoMemoryForTheTrialBeepsAndLeavesTheSignal) {
  std::vector<uint8_t> s = signal();
  int beeps = beep_count();
  // 4000000 less the free bytes is what is already in use, so this budget leaves N - 1 bytes free,
  // one too few for a trial of N samples.
  heap_set_budget(N - 1 + (4000000 - farcoreleft()));
  install_keys("");
  (void)rapid_filter();
  // The full budget comes back before the checks, so later tests are not starved.
  heap_set_budget(4000000);
  EXPECT_EQ(signal(), s);
  EXPECT_EQ(beep_count(), beeps + 1);
  EXPECT_EQ(read_text_over(MESSAGE_X, getmaxy() - 19, LIGHTGRAY), "Nu se poate realiza");
}

TEST_F(RapidFilter, DialogWithTheRapidFilterSetsTheFlagAndItsCell) {
  std::vector<uint8_t> s = signal();
  // Keys other than p, r and a are ignored at the filter question.
  install_keys("xq{Enter}r0{Enter}d");
  EXPECT_TRUE(filter_dialog());
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(signal(), s);
  EXPECT_TRUE(app_state.signal_filtered);
  EXPECT_EQ(read_text_over(getmaxx() - 60, ROW_FILTERED, BLACK), "Da");
  EXPECT_EQ(region(prompt_area()), prompt_with_message(""));
}

TEST_F(RapidFilter, AlreadyFilteredAndNoReturnsAtOnce) {
  app_state.signal_filtered = true;
  std::vector<uint8_t> s = signal();
  install_keys("xNn");  // upper case counts too: 'N' answers at once, 'n' stays unread
  filter_dialog();
  EXPECT_FALSE(keys_used_up());
  install_keys("xn");
  filter_dialog();
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(signal(), s);
  EXPECT_TRUE(app_state.signal_filtered);
}

TEST_F(RapidFilter, AlreadyFilteredAndYesFiltersAgain) {
  app_state.signal_filtered = true;
  std::vector<uint8_t> s = signal(), expected(N);
  rapid_smooth(s.data(), expected.data(), 5);
  // 'd' agrees to filter again, 'R' picks the rapid filter in upper case, 5 is the half-width and
  // the last 'd' accepts the trial.
  install_keys("dR5{Enter}d");
  filter_dialog();
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(signal(), expected);
}

TEST_F(RapidFilter, EscAtTheConfirmationOrTheHalfWidthChangesNothing) {
  app_state = AppState{};
  std::vector<uint8_t> s = signal();
  // Esc after a trial, at the first half-width, and at the half-width asked again after a refusal.
  for (const char* keys : {"r4{Enter}{Esc}", "r{Esc}", "r4{Enter}n{Esc}"}) {
    app_state.signal_filtered = false;
    // The later stages are marked done beforehand, so that a cancelled filter which reset them
    // would be noticed.
    app_state.signal_segmented = true;
    app_state.indices_calculated = true;
    install_keys(keys);
    filter_dialog();
    EXPECT_TRUE(keys_used_up()) << keys;
    EXPECT_EQ(signal(), s) << keys;
    EXPECT_FALSE(app_state.signal_filtered) << keys;
    EXPECT_TRUE(app_state.signal_segmented) << keys;
    EXPECT_TRUE(app_state.indices_calculated) << keys;
  }
}

TEST_F(RapidFilter, AnApprovedFilterUndoesTheLaterStagesAndKeepsItsHalfWidth) {
  app_state = AppState{};
  app_state.signal_segmented = true;
  app_state.indices_calculated = true;
  // A value other than zero, so that the clearing of the old indices can be seen below.
  respiratory_indices.freq_mean_x10 = 150;
  install_keys("r4{Enter}d");
  filter_dialog();
  EXPECT_TRUE(keys_used_up());
  EXPECT_TRUE(app_state.signal_filtered);
  EXPECT_FALSE(app_state.signal_segmented);
  EXPECT_FALSE(app_state.indices_calculated);
  EXPECT_EQ(respiratory_indices.freq_mean_x10, 0);
  EXPECT_EQ(app_state.filter_method, 'r');
  EXPECT_EQ(app_state.filter_half_width, 4);
  EXPECT_TRUE(text_shown(getmaxx() - 60, 215, "Nu"));
  EXPECT_TRUE(text_shown(getmaxx() - 60, 225, "Nu"));
}

}  // namespace
