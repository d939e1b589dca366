// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation views: the network input, the target code and the drawing
// of a random or demonstration breath.
#include "breath/views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "breath/generator.h"
#include "breath_fixture.h"
#include "network/storage.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "ui/state.h"

namespace {

// Runs the random and demonstration example generators and checks both the numbers they write into
// the input and target arrays and the picture they leave on screen. Expected numbers are either
// fixed figures or samples rebuilt from the same random seed through the generator functions.
// Drawings are checked by counting white pixels in the two work areas or by looking for text. Each
// test sets its mode in app_state before the call and otherwise relies on the state the fixture
// prepares.
constexpr int UPPER_LEFT = 12, UPPER_TOP = 27, UPPER_RIGHT = 479, UPPER_BOTTOM = 235;
constexpr int LOWER_TOP = 243;

// The time samples of the breath that srand(seed) draws first over a span.
std::vector<double> seeded_samples(unsigned seed, double span, int count) {
  // The seed must come directly before the draw, since a number taken in between would give a
  // different breath.
  std::srand(seed);
  BreathShape s = draw_random_breath(span);
  std::vector<double> y(count);
  for (int i = 0; i < count; ++i) {
    y[i] = sample_value(breath_value(s.t_insp, s.t_exp, s.t_plat, i, s.peaks, s.ripple), i, s, SMOOTH_MODEL);
  }
  release_breath(&s);
  return y;
}

// The white pixels of the lower work area.
int lower_white(void) { return white_pixels(UPPER_LEFT, LOWER_TOP, UPPER_RIGHT, 452); }

using ViewsTest = BreathTest;

TEST_F(ViewsTest, RandomExampleInTimeModeWritesSamplesAndCode) {
  // The filler 7 is far from any expected value, so a checked element that was never written
  // fails.
  std::vector<double> input(64, 7), target(11, 7);
  std::srand(1);
  generate_random_example(input.data(), target.data(), 64, 11);
  // This breath lasts 57.93 units: sample 57 is the last one on the expiration edge, while 58 and
  // 63 lie after the end and are exactly 0.
  const struct {
    int i;
    double y;
  } samples[] = {{0, -0.641944409428},
                 {10, -0.288439011051},
                 {27, 0.774998236991},
                 {30, 0.784738263861},
                 {40, 0.848182084659},
                 {50, 0.209285972326},
                 {57, -0.301604084799},
                 {58, 0},
                 {63, 0}};
  for (const auto& c : samples) EXPECT_NEAR(input[c.i], c.y, 1e-11) << c.i;
  const double expected[11] = {0.1, 0.1, 0.9, 0.1, 0.9, 0.1, 0.1, 0.9, 0.1, 0.9, 0.1};
  for (int k = 0; k < 11; ++k) EXPECT_DOUBLE_EQ(target[k], expected[k]) << k;
  // Clarity: the shape panel shows the example's own classes.
  EXPECT_TRUE(text_shown(12 + 44 - 40, LOWER_TOP + 12, "Inspiratia"));
  // Centred text starts 4 pixels per character left of its centre, so these four letters start 16
  // left of 132. The plateau of 18.35 lies in the second quarter of 6 .. 46, which is the pair
  // 0.9, 0.1 in target[2] and target[3].
  EXPECT_TRUE(text_shown(12 + 132 - 16, LOWER_TOP + 22, "mica"));  // the plateau's class
  // The first sample's circle sits at x 0, height trunc((208 + 0.6419 * 208) / 2) = 170.
  EXPECT_GT(white_pixels(UPPER_LEFT, UPPER_TOP + 167, UPPER_LEFT + 3, UPPER_TOP + 173), 0);
}

TEST_F(ViewsTest, SpeedModeComputesTheSameExampleWithoutThePanel) {
  std::vector<double> clear_input(64), clear_target(11), fast_input(64), fast_target(11);
  std::srand(5);
  generate_random_example(clear_input.data(), clear_target.data(), 64, 11);
  int clarity_pixels = white_pixels(UPPER_LEFT, UPPER_TOP, UPPER_RIGHT, UPPER_BOTTOM);
  // Wipes the first run's picture and panel after its pixels are counted; otherwise they would be
  // counted again for the second run.
  cleardevice();
  app_state.option_optimize = 'v';
  // The same seed again gives the same breath, so the arrays can be compared for exact equality.
  std::srand(5);
  generate_random_example(fast_input.data(), fast_target.data(), 64, 11);
  EXPECT_EQ(fast_input, clear_input);
  EXPECT_EQ(fast_target, clear_target);
  EXPECT_EQ(lower_white(), 0) << "no shape panel in speed mode";
  int speed_pixels = white_pixels(UPPER_LEFT, UPPER_TOP, UPPER_RIGHT, UPPER_BOTTOM);
  EXPECT_GT(speed_pixels, 0);
  EXPECT_LT(speed_pixels, clarity_pixels) << "speed mode draws only the polyline";
}

TEST_F(ViewsTest, OutputsBeyondTheCodeGetTheLowTarget) {
  // Keeps the record in step with the 13 outputs passed below, two more than the 11 of the code.
  net.n_outputs = 13;
  std::vector<double> input(32), target(13, 7);
  std::srand(2);
  generate_random_example(input.data(), target.data(), 32, 13);
  EXPECT_EQ(target[11], 0.1);
  EXPECT_EQ(target[12], 0.1);
}

TEST_F(ViewsTest, CombinedModeHoldsTheSpectrumThenTheSamples) {
  app_state.option_net_kind = 'c';
  std::vector<double> input(64, 7), target(11);
  std::srand(3);
  generate_random_example(input.data(), target.data(), 64, 11);
  // Half of the 64 inputs hold time samples, so the breath to rebuild spans 32 units, not 64.
  std::vector<double> samples = seeded_samples(3, 32, 32);
  double mean = 0;
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(input[32 + i], samples[i]) << i;
    mean += samples[i] / 32;
  }
  EXPECT_NEAR(input[0], mean, 1e-6) << "bin 0 of the 32-point spectrum";
  // Real parts fill the first 16 places and imaginary parts start at index 16.
  EXPECT_NEAR(input[16], 0, 1e-6) << "bin 0 has no imaginary part";
}

TEST_F(ViewsTest, FrequencyModeHoldsTheSpectrumOfAllInputs) {
  app_state.option_net_kind = 'f';
  std::vector<double> input(64), target(11);
  std::srand(4);
  generate_random_example(input.data(), target.data(), 64, 11);
  std::vector<double> samples = seeded_samples(4, 64, 64);
  double mean = 0, re1 = 0;
  for (int i = 0; i < 64; ++i) {
    mean += samples[i] / 64;
    // Real part of bin 1: the samples weighted by one cosine cycle over the 64 points, divided by
    // 64 like the mean.
    re1 += samples[i] * std::cos(2 * std::acos(-1.0) * i / 64) / 64;
  }
  EXPECT_NEAR(input[0], mean, 1e-6);
  EXPECT_NEAR(input[1], re1, 1e-5);
}

TEST_F(ViewsTest, AllocationFailureLeavesTheExampleAlone) {
  std::vector<double> input(64, 7), target(11, 7);
  // The baseline is counted before the call, so whatever the set-up drew does not matter.
  int before = white_pixels(UPPER_LEFT, UPPER_TOP, UPPER_RIGHT, UPPER_BOTTOM);
  heap_set_budget(100);  // too little for the ripple points of most breaths and the shape values
  std::srand(1);
  generate_random_example(input.data(), target.data(), 64, 11);
  EXPECT_EQ(alloc_failed, 1);
  EXPECT_EQ(input, std::vector<double>(64, 7));
  EXPECT_EQ(target, std::vector<double>(11, 7));
  EXPECT_EQ(white_pixels(UPPER_LEFT, UPPER_TOP, UPPER_RIGHT, UPPER_BOTTOM), before);
  // The full budget is free again, so whatever was allocated before the failure has been released.
  EXPECT_EQ(farcoreleft(), 100u);
}

// Time-input networks of fewer than 24 inputs: some breaths have an edge
// that lasts no time (18 inputs: every breath). Each example is still drawn
// with finite samples and a code of 0.1/0.9 bits, for a hundred breaths.
TEST_F(ViewsTest, SmallTimeInputNetworksDrawEveryBreath) {
  for (int16_t n : {3, 10, 17, 18, 20}) {
    std::vector<double> input(n), target(11);
    // Seeded once for each size, so the hundred breaths differ but a failing one can be reproduced
    // from its size and index.
    std::srand(1);
    for (int k = 0; k < 100; ++k) {
      std::fill(input.begin(), input.end(), 7);
      generate_random_example(input.data(), target.data(), n, 11);
      for (double y : input) ASSERT_TRUE(std::isfinite(y)) << n << " inputs, breath " << k;
      // A NaN equals neither literal, so an undefined target fails here too.
      for (double t : target) ASSERT_TRUE(t == 0.1 || t == 0.9) << n << " inputs, breath " << k;
    }
  }
}

TEST_F(ViewsTest, DemoExampleIsATrapezoidWithItsPanel) {
  app_state.option_optimize = 'v';  // the demonstration view shows its panel all the same
  std::vector<double> input(64, 7), target(11, 0.5);
  generate_demo_example(input.data(), target.data(), 64, 11, 10, 30, 50, 0.9, 0.9, 0.5);
  EXPECT_DOUBLE_EQ(input[0], -0.9);
  // Halfway up the edge the trapezoid is 0.45; 1.8 is base plus level (0.9 + 0.9) and 1.11111
  // stretches 0.9 to 1, so the sample is about 0.9 - 0.9 = 0.
  EXPECT_DOUBLE_EQ(input[5], 0.45 * 1.8 * 1.11111 - 0.9);
  EXPECT_DOUBLE_EQ(input[10], 0.9 * 1.8 * 1.11111 - 0.9);
  // About 1.4 - 0.5 = 0.9, the same height as input[10], so changing amplitudes here causes no
  // visible jump.
  EXPECT_DOUBLE_EQ(input[30], 0.9 * 1.4 * 1.11111 - 0.5);  // the plateau's end uses the expiration amplitudes
  EXPECT_DOUBLE_EQ(input[40], 0.45 * 1.4 * 1.11111 - 0.5);
  EXPECT_DOUBLE_EQ(input[50], -0.5);  // t = t3 still lies on the expiration edge
  EXPECT_EQ(input[51], 0);
  // Inspiration slope 1.8 / 10 = 0.18 is in the third quarter (0.9, 0.9), plateau 20 in the
  // second, expiration slope 1.4 / 20 = 0.07 in the first and period 50 in the third.
  const double expected[8] = {0.9, 0.9, 0.9, 0.1, 0.1, 0.1, 0.9, 0.9};
  for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(target[k], expected[k]) << k;
  // The ripple and peak outputs keep the caller's 0.5, because a trapezoid sets neither.
  for (int k = 8; k < 11; ++k) EXPECT_EQ(target[k], 0.5) << k;
  EXPECT_TRUE(text_shown(12 + 44 - 40, LOWER_TOP + 12, "Inspiratia"));
  EXPECT_TRUE(text_shown(12 + 44 - 20, LOWER_TOP + 22, "medie"));
}

TEST_F(ViewsTest, DemoExampleInFrequencyModeDrawsOnlyTheSpectrum) {
  std::vector<double> time_input(64), target(11, 0.5), freq_input(64);
  generate_demo_example(time_input.data(), target.data(), 64, 11, 10, 30, 50, 0.9, 0.9, 0.5);
  int time_pixels = white_pixels(UPPER_LEFT, UPPER_TOP, UPPER_RIGHT, UPPER_BOTTOM);
  app_state.option_net_kind = 'f';
  generate_demo_example(freq_input.data(), target.data(), 64, 11, 10, 30, 50, 0.9, 0.9, 0.5);
  double mean = 0;
  // The demonstration breath uses fixed corners, so the time run's samples also serve as the
  // reference for the spectrum without any seeding.
  for (double y : time_input) mean += y / 64;
  EXPECT_NEAR(freq_input[0], mean, 1e-6);
  int freq_pixels = white_pixels(UPPER_LEFT, UPPER_TOP, UPPER_RIGHT, UPPER_BOTTOM);
  EXPECT_GT(freq_pixels, 0);
  // The screen is not cleared between the two calls, so this also requires the second drawing to
  // replace the first.
  EXPECT_LT(freq_pixels, time_pixels / 2) << "no outline and no circles";
}

}  // namespace
