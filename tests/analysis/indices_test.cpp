// SPDX-License-Identifier: GPL-3.0-or-later
// Extremes, segmentation and the respiratory indices.
#include "analysis/indices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "analysis/automatic.h"
#include "analysis/index_screen.h"
#include "analysis/signal.h"
#include "platform/graphics.h"
#include "support/analysis_screen.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

// The same wave beginning with a maximum at 50.
void the_wave_from_a_maximum(void) {
  // Each pair is a sample index and the value there. The minima stay 400 samples apart as in the
  // clean wave; what changes is the short, steep fall from 50 to 100 before the first of them.
  clean_wave({{0, 178},
              {50, 228},
              {100, 28},
              {300, 228},
              {500, 28},
              {700, 228},
              {900, 28},
              {1100, 228},
              {1300, 28},
              {1400, 128}});
}

// The non-zero entries of a list, in order.
std::vector<int> entries(const int16_t* list) {
  // A zero entry ends the list, and a full list has none, so the bound is needed too.
  std::vector<int> out;
  for (int e = 0; e < EXTREMES_MAX && list[e] != 0; ++e) out.push_back(list[e]);
  return out;
}

// The eleven stored indices in record order.
std::vector<int> stored(const RespiratoryIndices& r) {
  // The order here is the order of the expected lists in the tests below: three frequencies, three
  // volumes, two flows, the two DV values and the Tiffeneau index.
  return {r.freq_max_x10, r.freq_min_x10, r.freq_mean_x10, r.volume_max_ml, r.volume_mean_ml, r.volume_min_ml,
          r.vems_ml_s,    r.vims_ml_s,    r.dv_x10,        r.dv_max_x10,    r.tiffeneau_pct};
}

TEST(Extremes, CleanWaveHasItsMinimaAndMaxima) {
  the_clean_wave();
  mark_extremes();
  EXPECT_EQ(entries(MinimaList), (std::vector<int>{100, 500, 900, 1300}));
  EXPECT_EQ(entries(MaximaList), (std::vector<int>{300, 700, 1100}));
  // A breath lies between two neighbouring minima, so four minima make three breaths.
  EXPECT_EQ(breath_count(), 3);
}

TEST(Extremes, FlatTopIsOneMaximumAtItsLastSample) {
  std::memset(AnalysisSignal, 1, SIGNAL_SAMPLES);
  // The three 3s land on samples 12 to 14, and the maximum is put where the level ends. The fall
  // to 2 then stays level to the end of the signal, so it never turns into a minimum.
  const uint8_t plateau[] = {1, 2, 3, 3, 3, 2};
  std::memcpy(AnalysisSignal + 10, plateau, sizeof plateau);
  std::memset(AnalysisSignal + 16, 2, SIGNAL_SAMPLES - 16);
  mark_extremes();
  EXPECT_EQ(entries(MaximaList), std::vector<int>{14});
  EXPECT_EQ(entries(MinimaList), std::vector<int>{});
}

TEST(Extremes, FullListsKeepTheLastExtremeInTheirLastEntry) {
  // 136 breaths of 60 samples: more than 120 of each kind.
  std::vector<std::pair<int, int>> points = {{0, 130}};
  // The loop runs for m = 30 to 8130, which gives 136 minima for lists of 120 entries. Once a list
  // is full, each further extreme overwrites its last entry.
  for (int m = 30; m < SIGNAL_SAMPLES - 60; m += 60) {
    points.push_back({m, 100});
    points.push_back({m + 30, 160});
  }
  clean_wave(points);
  mark_extremes();
  EXPECT_EQ(MinimaList[118], 30 + 118 * 60);
  // Entry 118 holds sample 7110, but entry 119 jumps to the last minimum at 8130.
  EXPECT_EQ(MinimaList[119], points[points.size() - 2].first);
  // The last peak rises into the level end: no maximum there.
  EXPECT_EQ(MaximaList[119], points[points.size() - 3].first);
  // Readers stop at the end of the lists.
  EXPECT_EQ(breath_count(), 119);
  IndexValues v;
  ASSERT_TRUE(compute_indices(&v));
  // The shortest breath lasts 60 samples, or 0.6 s, which is 100 a minute. The long gap before the
  // last entry lowers other frequencies but not the maximum.
  EXPECT_NEAR(v.freq_max, 100.0, 1e-9);  // 6000 / 60
}

TEST(Indices, CleanWaveStoresItsRoundedIndices) {
  the_clean_wave();
  mark_extremes();
  IndexValues v;
  ASSERT_TRUE(compute_indices(&v));
  // Minima 400 samples apart at 100 Hz are 4 s apart, hence 15 breaths a minute.
  EXPECT_DOUBLE_EQ(v.freq_mean, 15.0);
  // A swing of 200 units is 200 * 4000 / 255 = 3137.25 ml, and it takes 2 s each way, so both
  // flows are 1568.63 ml/s. DV is 3137.25 * 15 / 1000 = 47.06 l/min, stored as 471, and the last
  // index is the flow as a percentage of the volume, 50.
  EXPECT_NEAR(v.volume_max, 3137.25, 0.01);
  EXPECT_NEAR(v.vems, 1568.63, 0.01);
  EXPECT_EQ(stored(round_indices(v)),
            (std::vector<int>{150, 150, 150, 3137, 3137, 3137, 1569, 1569, 471, 471, 50}));
}

TEST(Indices, WaveStartingWithAMaximumCountsTheFirstExpiration) {
  the_wave_from_a_maximum();
  mark_extremes();
  // The maximum at 50 comes before any minimum and so belongs to no whole breath. It raises the
  // expiratory flow, and with it the last index to 200, while frequencies, volumes and the
  // inspiratory flow stay as in the clean wave.
  EXPECT_EQ(entries(MaximaList), (std::vector<int>{50, 300, 700, 1100}));
  IndexValues v;
  ASSERT_TRUE(compute_indices(&v));
  // The expiration from 50 to 100 falls by 200 in 50 samples: 400 units/s = 6275 ml/s.
  EXPECT_EQ(stored(round_indices(v)),
            (std::vector<int>{150, 150, 150, 3137, 3137, 3137, 6275, 1569, 471, 471, 200}));
}

TEST(Indices, StoredIndicesStopAtTheBoundsOf16Bits) {
  IndexValues v;
  v.freq_max = v.freq_min = v.freq_mean = 15.0;
  v.volume_max = v.volume_mean = v.volume_min = 3137.25;
  v.vems = 1568.63;
  EXPECT_TRUE(indices_storable(v));
  v.vims = 313725.0;  // a flow no breath has: wrapped, it read -13955
  EXPECT_FALSE(indices_storable(v));
  RespiratoryIndices r = round_indices(v);
  EXPECT_EQ(r.vims_ml_s, 32767);
  EXPECT_EQ(r.vems_ml_s, 1569);
  EXPECT_TRUE(check_indices(v, 10).impossible) << "the check line calls it impossible";
  // The earlier overflow is removed so that the final check depends on the three values set next.
  v.vims = 0;
  v.volume_min = -40000.0;
  v.freq_max = std::numeric_limits<double>::infinity();
  // NaN compares false with both bounds, so clamping alone would not catch it; it has to be stored
  // as 0.
  v.vems = std::numeric_limits<double>::quiet_NaN();
  r = round_indices(v);
  EXPECT_EQ(r.volume_min_ml, -32768);
  EXPECT_EQ(r.freq_max_x10, 32767);
  EXPECT_EQ(r.vems_ml_s, 0);
  EXPECT_FALSE(indices_storable(v));
}

TEST(Indices, FewerThanTwoMinimaComputeNothing) {
  // The wave has a single minimum, at 100, and a breath needs two.
  clean_wave({{0, 128}, {100, 28}, {300, 228}, {400, 128}});
  mark_extremes();
  EXPECT_EQ(breath_count(), 0);
  IndexValues v;
  EXPECT_FALSE(compute_indices(&v));
}

TEST(Indices, StoredValuesAreShownAsFrequencyTenthsAndWholeMillilitres) {
  RespiratoryIndices r;
  // Frequencies are stored in tenths, so 203 reads back as 20.3, while volumes and flows are
  // stored whole.
  r.freq_max_x10 = 203;
  r.freq_min_x10 = 147;
  r.freq_mean_x10 = 171;
  r.volume_max_ml = 900;
  r.volume_mean_ml = 600;
  r.volume_min_ml = 300;
  r.vems_ml_s = 450;
  r.vims_ml_s = 500;
  IndexValues v = stored_index_values(r);
  EXPECT_DOUBLE_EQ(v.freq_max, 20.3);
  EXPECT_DOUBLE_EQ(v.freq_mean, 17.1);
  EXPECT_DOUBLE_EQ(v.volume_min, 300);
  EXPECT_DOUBLE_EQ(v.vims, 500);
}

// The text lines of the indices in the lower work area of a screen.
std::vector<std::string> index_lines(const Screen& s) {
  WorkArea l = lower_work_area();
  std::vector<std::string> out;
  // Rows 60 and 110 are left out because they separate the three groups. The titles therefore
  // stand at indices 0, 4 and 8 of the result.
  for (int y : {20, 30, 40, 50, 70, 80, 90, 100, 120, 130, 140, 150, 160, 170})
    out.push_back(read_text_over(s, l.left + 10, l.top + y, BLACK));
  return out;
}

// The screen dumps go to a scratch directory, because the lower area is cleared again before
// show_indices returns and can be read just while it waits for a key.
class ShowIndices : public ::testing::Test {
 protected:
  void SetUp() override { fresh_screen(); }
  InScratchDir scratch;
  // Runs show_indices in the lower work area with a key script.
  void run(const std::string& script) {
    install_keys(script);
    WorkArea l = lower_work_area();
    show_indices(l.left, l.top, l.right, l.bottom);
  }
};

TEST_F(ShowIndices, ComputesShowsAndStores) {
  the_clean_wave();
  std::string shown = scratch.dir.file("shown.pgm");
  run("r0{Enter}dd{dump:" + shown + "}x");
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(stored(respiratory_indices),
            (std::vector<int>{150, 150, 150, 3137, 3137, 3137, 1569, 1569, 471, 471, 50}));
  EXPECT_TRUE(app_state.signal_filtered);
  EXPECT_TRUE(app_state.signal_segmented);
  EXPECT_TRUE(app_state.indices_calculated);
  EXPECT_EQ(read_text_over(getmaxx() - 60, ROW_SEGMENTED, BLACK), "Da");
  EXPECT_EQ(read_text_over(getmaxx() - 60, ROW_CALCULATED, BLACK), "Da");
  Screen s = read_pgm(shown);
  EXPECT_EQ(index_lines(s),
            (std::vector<std::string>{"FRECVENTA", "maxima          15.0  (resp/min)",
                                      "minima          15.0  (resp/min)", "medie           15.0  (resp/min)",
                                      "VOLUM", "maxim (CV)     3137  (ml)", "mediu (VC)     3137  (ml)",
                                      "minim          3137  (ml)", "DEBIT", "VEMS           1569  (ml/s)",
                                      "VIMS           1569  (ml/s)", "DV            47.06  (l/min)",
                                      "DV max        47.06  (l/min)", "K tiff           50  (%)"}));
  EXPECT_EQ(read_text_over(s, MESSAGE_X, getmaxy() - 19, LIGHTGRAY), "Orice pentru a iesi !");
  // Afterwards the lower area and the prompt line are clear; the viewport stays on the area.
  EXPECT_EQ(lit_pixels(lower_work_area()), 0);
  EXPECT_EQ(region(prompt_area()), prompt_with_message(""));
  viewporttype v;
  getviewsettings(&v);
  EXPECT_EQ(v.top, lower_work_area().top);
}

TEST_F(ShowIndices, SecondCallShowsTheStoredValuesAtOnce) {
  the_clean_wave();
  run("r0{Enter}ddx");
  std::vector<int> first = stored(respiratory_indices);
  // The signal changes, but the indices belong to it already.
  std::memset(AnalysisSignal, 128, SIGNAL_SAMPLES);
  std::string shown = scratch.dir.file("again.pgm");
  run("{dump:" + shown + "}x");
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(stored(respiratory_indices), first);
  std::vector<std::string> lines = index_lines(read_pgm(shown));
  EXPECT_EQ(lines[1], "maxima          15.0  (resp/min)");
  // The first display worked from the unrounded 3137.25 and showed 47.06; from the stored 3137 the
  // product is 47.055, printed as 47.05.
  EXPECT_EQ(lines[5], "maxim (CV)     3137  (ml)");
  // DV from the shown values: 3137 * 15.0 / 1000.
  EXPECT_EQ(lines[11], "DV            47.05  (l/min)");
  EXPECT_EQ(lines[13], "K tiff           50  (%)");
}

TEST_F(ShowIndices, StoredIndicesOfNoVolumeShowATiffeneauIndexOfZero) {
  // A record whose indices are all 0: the index divides by a maximum volume of 0.
  respiratory_indices = RespiratoryIndices{};
  app_state.indices_calculated = true;
  std::string shown = scratch.dir.file("zero.pgm");
  run("{dump:" + shown + "}x");
  EXPECT_TRUE(keys_used_up());
  std::vector<std::string> lines = index_lines(read_pgm(shown));
  EXPECT_EQ(lines[5], "maxim (CV)        0  (ml)");
  EXPECT_EQ(lines[13], "K tiff            0  (%)");
}

TEST_F(ShowIndices, EscAtTheConfirmationLeavesNothingCalculated) {
  the_clean_wave();
  respiratory_indices.volume_max_ml = 77;
  run("r0{Enter}d{Esc}");
  EXPECT_TRUE(keys_used_up());
  // The filter changed the signal: the indices of the signal before are gone.
  EXPECT_EQ(respiratory_indices.volume_max_ml, 0);
  EXPECT_FALSE(app_state.signal_segmented);
  EXPECT_FALSE(app_state.indices_calculated);
  // The lists hold the new extremes.
  EXPECT_EQ(entries(MinimaList), (std::vector<int>{100, 500, 900, 1300}));
}

TEST_F(ShowIndices, OtherAnswerFiltersAndSegmentsAgain) {
  the_clean_wave();
  // 'D' is not 'd': the filter question comes again ("Insistati?" now), then the marks.
  run("r0{Enter}dDnd{Enter}");
  EXPECT_TRUE(keys_used_up());
  EXPECT_TRUE(app_state.indices_calculated);
  EXPECT_EQ(respiratory_indices.freq_mean_x10, 150);
}

TEST_F(ShowIndices, FewerThanTwoMinimaShowAndStoreNothing) {
  clean_wave({{0, 128}, {100, 28}, {300, 228}, {400, 128}});
  respiratory_indices.volume_max_ml = 77;
  run("r0{Enter}dd");
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(respiratory_indices.volume_max_ml, 0);  // those of the signal before the filter are gone
  EXPECT_FALSE(app_state.indices_calculated);
  EXPECT_EQ(read_text_over(MESSAGE_X, getmaxy() - 19, LIGHTGRAY), "Nu se poate realiza");
  EXPECT_EQ(lit_pixels(lower_work_area()), 0);
}

TEST_F(ShowIndices, MarksStandAtTheExtremesInTheUpperArea) {
  the_clean_wave();
  WorkArea u = upper_work_area();
  // The area is cleared first so that the later count of lit pixels sees the marks alone. The
  // viewport must then go back to the full screen, because find_extremes is given screen
  // coordinates.
  setviewport(u.left, u.top, u.right, u.bottom, 1);
  clearviewport();
  set_full_viewport();
  install_keys("d");
  EXPECT_EQ(find_extremes(u.left, u.top, u.right, u.bottom), 'd');
  int W = u.right - u.left;
  // Maxima in white, minima in light green.
  for (int i : {100, 300, 500, 700, 900, 1100, 1300}) {
    // A sample's column is its share of the 8192 samples times the width, truncated. The test must
    // use the same float arithmetic, or a mark could be looked for one column off.
    int x = static_cast<int>(i * static_cast<float>(W) / 8192.0);
    // The maxima 300, 700 and 1100 leave 300 when divided by 400, and the minima leave 100.
    int colour = i % 400 == 300 ? WHITE : LIGHTGREEN;
    for (int y = u.top; y <= u.bottom; ++y) ASSERT_EQ(pixel(u.left + x, y), colour) << i << " " << y;
  }
  // Seven full-height lines and nothing else: the marking does not redraw the curve.
  EXPECT_EQ(lit_pixels(u), 7 * (u.bottom - u.top + 1));
  // The key is returned as typed; an extended key gives 0 and its code is dropped.
  install_keys("D");
  EXPECT_EQ(find_extremes(u.left, u.top, u.right, u.bottom), 'D');
  install_keys("{Up}");
  EXPECT_EQ(find_extremes(u.left, u.top, u.right, u.bottom), 0);
  EXPECT_TRUE(keys_used_up());
}

}  // namespace
