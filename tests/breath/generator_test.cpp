// SPDX-License-Identifier: GPL-3.0-or-later
// The breath model: waveform formulas at their boundaries, the seeded random
// breath, the quarter classifier and the target code.
#include "breath/generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "breath_fixture.h"
#include "network/storage.h"
#include "platform/heap.h"

namespace {

// A breath of known durations with one hump of height 0.05 in the middle of
// its plateau (ripple points allocated; release them with release_breath).
BreathShape one_hump_breath(void) {
  BreathShape s;
  s.t_insp = 10;
  s.t_plat = 20;
  s.t_exp = 16;
  s.t_total = 46;
  s.base_insp = 0.5;
  s.level = 0.6;
  s.base_exp = 0.4;
  s.peaks = 1;
  s.ripple = alloc_matrix(3, 2);
  double points[3][2] = {{0, 10}, {0.05, 20}, {0, 30}};
  for (int i = 0; i < 3; ++i) {
    s.ripple[i][RIPPLE_AMPLITUDE] = points[i][0];
    s.ripple[i][RIPPLE_TIME] = points[i][1];
  }
  return s;
}

double value_at(const BreathShape& s, double t) {
  return breath_value(s.t_insp, s.t_exp, s.t_plat, t, s.peaks, s.ripple);
}

using GeneratorTest = BreathTest;

TEST_F(GeneratorTest, PlateauHoldsBothOfItsEnds) {
  BreathShape s = one_hump_breath();
  const double pi = std::acos(-1.0);
  // t = t_insp: phase 0 of the rising quarter sine.
  EXPECT_DOUBLE_EQ(value_at(s, 10), 0.9);
  // t = t_insp + t_plat: the end of the falling quarter cosine, not the
  // expiration bell (which gives 0.89999..., off in the sixth decimal).
  EXPECT_DOUBLE_EQ(value_at(s, 30), std::cos(pi / 2) * 0.05 + 0.9);
  double bell = std::exp(-std::pow(0.226 / 0.6962, 2));
  EXPECT_NE(value_at(s, 30), bell);
  // The apex of the hump and a point on its rising side.
  EXPECT_DOUBLE_EQ(value_at(s, 20), 0.95);
  EXPECT_DOUBLE_EQ(value_at(s, 15), std::sin(pi / 4) * 0.05 + 0.9);
  release_breath(&s);
}

TEST_F(GeneratorTest, EdgesMeetThePlateauAndEndNearZero) {
  BreathShape s = one_hump_breath();
  // Just before the plateau and just after it, the bells are at 0.9 to four decimals.
  EXPECT_NEAR(value_at(s, 10 - 1e-9), 0.9, 1e-4);
  EXPECT_NEAR(value_at(s, 30 + 1e-9), 0.9, 1e-4);
  // t = t_total lies on the expiration edge: practically 0, but not the 0 after the breath.
  double end = value_at(s, 46);
  EXPECT_NEAR(end, 0, 1e-3);
  EXPECT_NE(end, 0);
  EXPECT_EQ(value_at(s, 46.001), 0);
  EXPECT_NEAR(value_at(s, 0), 0, 1e-3);
  release_breath(&s);
}

TEST_F(GeneratorTest, SampleAtTheEndOfTheBreathDependsOnTheModel) {
  BreathShape s = one_hump_breath();
  EXPECT_EQ(sample_value(value_at(s, 46), 46, s, SMOOTH_MODEL), 0);
  EXPECT_EQ(sample_value(trapezoid_value(46, 10, 30, 46), 46, s, TRAPEZOID_MODEL), -0.4);
  // On the plateau both models use the inspiration amplitudes.
  EXPECT_DOUBLE_EQ(sample_value(0.9, 20, s, SMOOTH_MODEL), 0.9 * 1.1 * 1.11111 - 0.5);
  EXPECT_DOUBLE_EQ(sample_value(0.9, 30, s, SMOOTH_MODEL), 0.9 * 1.0 * 1.11111 - 0.4);
  release_breath(&s);
}

TEST_F(GeneratorTest, TrapezoidAtItsCorners) {
  EXPECT_DOUBLE_EQ(trapezoid_value(0, 10, 30, 46), 0);
  EXPECT_DOUBLE_EQ(trapezoid_value(5, 10, 30, 46), 0.45);
  EXPECT_DOUBLE_EQ(trapezoid_value(10, 10, 30, 46), 0.9);
  EXPECT_DOUBLE_EQ(trapezoid_value(30, 10, 30, 46), 0.9);
  EXPECT_DOUBLE_EQ(trapezoid_value(38, 10, 30, 46), 0.45);
  EXPECT_DOUBLE_EQ(trapezoid_value(46, 10, 30, 46), 0);
}

TEST(QuarterClassifier, BoundariesBelongToTheLowerQuarter) {
  struct Case {
    double value;
    int code;
    double position;
  } cases[] = {
      {0, 0, 0},   {2, 0, 1}, {2.5, 1, 0.25}, {4, 1, 1},  {6, 3, 1},
      {7, 2, 0.5}, {8, 2, 1}, {-1, 0, -0.5},  {10, 2, 2},
  };
  for (const Case& c : cases) {
    double position = -99;
    EXPECT_EQ(classify_quarter(c.value, 0, 8, &position), c.code) << c.value;
    EXPECT_DOUBLE_EQ(position, c.position) << c.value;
  }
  // A slope above 0.3 falls into the top quarter, past its end.
  double position;
  EXPECT_EQ(classify_quarter(0.4, 0.4154 / 46, 0.3, &position), 2);
  EXPECT_GT(position, 1);
}

// srand(1) gives 16838 5758 10113 | 17515 31051 5627 | 23010 | 7419 16212 4086
// | 2749 12767 | 9084 12060 32225 | 17543 25089 | 21183 25137 25566 | 26966 4978.
TEST_F(GeneratorTest, SeededBreathFollowsTheDrawOrder) {
  std::srand(1);
  BreathShape s = draw_random_breath(64);
  ASSERT_TRUE(breath_ripple_ok(s));
  EXPECT_DOUBLE_EQ(s.t_insp, 16838.0 * 40 / 32767 + 6);  // 26.5548...
  EXPECT_DOUBLE_EQ(s.t_exp, 5758.0 * 40 / 32767 + 6);    // 13.0290...
  EXPECT_DOUBLE_EQ(s.t_plat, 10113.0 * 40 / 32767 + 6);  // 18.3453...
  EXPECT_NEAR(s.t_total, 57.929197058, 1e-8);
  EXPECT_NEAR(s.base_insp, 0.641947456517, 1e-11);  // (17515 + 9830.1) / 42597.1
  EXPECT_NEAR(s.level, 0.767772453993, 1e-11);      // (31051 + 9830.1) / 42597.1 * 0.8
  EXPECT_NEAR(s.base_exp, 0.362867425247, 1e-11);   // (5627 + 9830.1) / 42597.1
  // trunc((23010 / 32767 * 18.345 / 6 + 1) / 2 + 0.5) = trunc(2.07) = 2 peaks.
  ASSERT_EQ(s.peaks, 2);
  const double amplitude[7] = {0, 0.016922009209, 0, -0.018963279350, 0, 0.057120588606, 0};
  const double time[7] = {26.554826502274, 29.086962492752, 30.723934141057, 33.416057695242,
                          35.702027509893, 38.008515991381, 44.900173955504};
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(s.ripple[i][RIPPLE_AMPLITUDE], amplitude[i], 1e-11) << i;
    EXPECT_NEAR(s.ripple[i][RIPPLE_TIME], time[i], 1e-11) << i;
  }
  // The last point ends the plateau exactly; its jitter was drawn all the same.
  EXPECT_EQ(s.ripple[6][RIPPLE_TIME], s.t_insp + s.t_plat);
  EXPECT_EQ(std::rand(), 20495);  // the 23rd number: nothing more was drawn
  release_breath(&s);
}

TEST_F(GeneratorTest, SeededBreathSamples) {
  std::srand(1);
  BreathShape s = draw_random_breath(64);
  const struct {
    double t, y;
  } samples[] = {{0, -0.641944409428}, {10, -0.288439011051}, {27, 0.774998236991},  {30, 0.784738263861},
                 {40, 0.848182084659}, {50, 0.209285972326},  {57, -0.301604084799}, {58, 0}};
  for (const auto& c : samples) {
    EXPECT_NEAR(sample_value(value_at(s, c.t), c.t, s, SMOOTH_MODEL), c.y, 1e-11) << c.t;
  }
  release_breath(&s);
}

// The samples of a breath are bit for bit the waveform at each whole time,
// on the boundaries too (the hump breath's phases end on whole times) and
// past the breath's end (combined mode draws over half the inputs).
TEST_F(GeneratorTest, BreathSamplesAreTheWaveformBitForBit) {
  auto expect_same = [](const BreathShape& s, int16_t n, const char* what) {
    std::vector<double> got(static_cast<size_t>(n), -1);
    breath_samples(s, n, got.data());
    for (int16_t t = 0; t < n; ++t) {
      double want = sample_value(value_at(s, t), t, s, SMOOTH_MODEL);
      ASSERT_EQ(std::memcmp(&got[t], &want, sizeof want), 0)
          << what << " t=" << t << " " << got[t] << " " << want;
    }
  };
  BreathShape hump = one_hump_breath();
  expect_same(hump, 64, "hump");
  release_breath(&hump);
  const struct {
    double span;
    int16_t samples;
  } spans[] = {{20, 20}, {24, 24}, {32, 32}, {64, 64}, {16, 32}, {256, 512}, {512, 512}};
  std::srand(5);
  for (const auto& c : spans) {
    for (int k = 0; k < 2000; ++k) {
      BreathShape s = draw_random_breath(c.span);
      ASSERT_TRUE(breath_ripple_ok(s));
      expect_same(s, c.samples, "random");
      release_breath(&s);
    }
  }
}

TEST_F(GeneratorTest, OnePeakGivesThreePoints) {
  // With a span of 24 every duration is 6, so the plateau carries one hump.
  std::srand(7);
  BreathShape s = draw_random_breath(24);
  ASSERT_EQ(s.peaks, 1);
  EXPECT_EQ(s.t_insp, 6);
  EXPECT_EQ(s.t_total, 18);
  EXPECT_EQ(s.ripple[0][RIPPLE_AMPLITUDE], 0);
  EXPECT_EQ(s.ripple[0][RIPPLE_TIME], 6);
  EXPECT_GE(s.ripple[1][RIPPLE_AMPLITUDE], 0);
  EXPECT_LE(s.ripple[1][RIPPLE_AMPLITUDE], 0.1);
  EXPECT_GT(s.ripple[1][RIPPLE_TIME], 6);
  EXPECT_LT(s.ripple[1][RIPPLE_TIME], 12);
  EXPECT_EQ(s.ripple[2][RIPPLE_AMPLITUDE], 0);
  EXPECT_EQ(s.ripple[2][RIPPLE_TIME], 12);
  release_breath(&s);
}

TEST_F(GeneratorTest, ShortSpanDrawsBackwardsAndStillEnds) {
  std::srand(3);
  for (int i = 0; i < 50; ++i) {
    BreathShape s = draw_random_breath(20);
    EXPECT_LE(s.t_total, 20);
    EXPECT_GE(s.t_insp, 2);
    EXPECT_LE(s.t_insp, 6);
    release_breath(&s);
  }
}

TEST_F(GeneratorTest, RandomBreathsKeepTheirInvariants) {
  std::srand(11);
  for (int n = 0; n < 300; ++n) {
    BreathShape s = draw_random_breath(64);
    ASSERT_TRUE(breath_ripple_ok(s));
    ASSERT_GE(s.peaks, 1);
    ASSERT_LE(s.peaks, 4);
    EXPECT_LE(s.t_total, 64);
    EXPECT_GE(s.base_insp, 0.3 / 1.3 - 1e-9);
    EXPECT_LE(s.base_insp, 1.0);
    EXPECT_LE(s.level, 0.8);
    int16_t last = ripple_rows(s.peaks) - 1;
    EXPECT_EQ(s.ripple[0][RIPPLE_TIME], s.t_insp);
    EXPECT_EQ(s.ripple[last][RIPPLE_TIME], s.t_insp + s.t_plat);
    for (int16_t i = 0; i <= last; ++i) {
      double a = s.ripple[i][RIPPLE_AMPLITUDE];
      if (i % 2 == 0) {
        EXPECT_EQ(a, 0);
      } else if (i % 4 == 1) {
        EXPECT_TRUE(a >= 0 && a <= 0.1) << a;
      } else {
        EXPECT_TRUE(a <= 0 && a >= -0.1) << a;
      }
    }
    release_breath(&s);
  }
}

TEST_F(GeneratorTest, RippleAllocationFailureReleasesEverything) {
  heap_set_budget(30);  // the row references of 3 points fit, their rows do not
  std::srand(7);
  BreathShape s = draw_random_breath(24);
  EXPECT_FALSE(breath_ripple_ok(s));
  EXPECT_EQ(alloc_failed, 1);
  EXPECT_EQ(farcoreleft(), 30u);
}

TEST_F(GeneratorTest, TargetCodeOfTheSeededBreath) {
  std::srand(1);
  BreathShape s = draw_random_breath(64);
  double target[11], values[5];
  for (double& t : target) t = -1;
  breath_targets(s, 64, SMOOTH_MODEL, target, values);
  // Inspiration slope 1.40972 / 26.5548 = 0.05309: first quarter of 0.00903 .. 0.3.
  // Plateau 18.35: second quarter of 6 .. 46. Expiration slope 1.13064 / 13.029 =
  // 0.08678: second quarter. Period 57.93: last quarter of 18 .. 64. Ripple
  // (0.05712 + 0.01896) / 2 / 0.1 * 0.76777 / 0.8 = 0.3651: small. Two peaks.
  const double expected[11] = {0.1, 0.1, 0.9, 0.1, 0.9, 0.1, 0.1, 0.9, 0.1, 0.9, 0.1};
  for (int k = 0; k < 11; ++k) EXPECT_DOUBLE_EQ(target[k], expected[k]) << k;
  EXPECT_NEAR(values[0], 0.605653854412, 1e-11);  // (0.053087 - 0.0090304) * 4 / 0.29097
  EXPECT_NEAR(values[1], (18.345347453230 - 16) * 4 / 40, 1e-11);
  EXPECT_NEAR(values[3], (57.929197058016 - 52.5) * 4 / 46, 1e-11);
  EXPECT_NEAR(values[4], 0.076083867956 / 0.2 * 0.767772453993 / 0.8, 1e-11);
  release_breath(&s);
}

TEST_F(GeneratorTest, TargetCodeOfPeaksAndRipple) {
  BreathShape s = one_hump_breath();
  double target[11], values[5];
  // peaks 1..4 give (0.1, 0.1), (0.9, 0.1), (0.9, 0.9), (0.1, 0.9); only the
  // points of one peak exist, so the ripple measure is read from them.
  breath_targets(s, 64, SMOOTH_MODEL, target, values);
  EXPECT_EQ(target[9], 0.1);
  EXPECT_EQ(target[10], 0.1);
  // Hump 0.05 from the minimum 0: (0.05 - 0) / 2 / 0.1 * 0.6 / 0.8 = 0.1875 < 0.5.
  EXPECT_DOUBLE_EQ(values[4], 0.05 / 2 / 0.1 * 0.6 / 0.8);
  EXPECT_EQ(target[8], 0.1);
  s.ripple[1][RIPPLE_AMPLITUDE] = 0.1;
  s.level = 0.8;
  s.ripple[0][RIPPLE_AMPLITUDE] = -0.1;  // a measure of exactly 1
  breath_targets(s, 64, SMOOTH_MODEL, target, values);
  EXPECT_DOUBLE_EQ(values[4], 1.0);
  EXPECT_EQ(target[8], 0.9);
  release_breath(&s);
  const double pairs[4][2] = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
  for (int16_t peaks = 1; peaks <= 4; ++peaks) {
    BreathShape p = one_hump_breath();
    free_matrix(p.ripple, 3);
    p.peaks = peaks;
    p.ripple = alloc_matrix(ripple_rows(peaks), 2);
    for (int16_t i = 0; i < ripple_rows(peaks); ++i) p.ripple[i][RIPPLE_AMPLITUDE] = 0;
    breath_targets(p, 64, SMOOTH_MODEL, target, values);
    EXPECT_EQ(target[9], pairs[peaks - 1][0]) << peaks;
    EXPECT_EQ(target[10], pairs[peaks - 1][1]) << peaks;
    release_breath(&p);
  }
}

TEST_F(GeneratorTest, TrapezoidTargetsLeaveTheRippleAndPeaksAlone) {
  BreathShape s;
  s.t_insp = 10;
  s.t_plat = 20;
  s.t_exp = 20;
  s.t_total = 50;
  s.base_insp = 0.9;
  s.level = 0.9;
  s.base_exp = 0.5;
  double target[11], values[5] = {-1, -1, -1, -1, -1};
  for (double& t : target) t = 0.5;
  breath_targets(s, 64, TRAPEZOID_MODEL, target, values);
  // Slopes 0.18 and 0.07 in 0.01003 .. 0.3333 (quarters end at 0.0909, 0.1717,
  // 0.2525): third and first quarter. Plateau 20: second quarter of 6 .. 46.
  // Period 50: third quarter of 18 .. 64 (29.5, 41, 52.5).
  const double expected[8] = {0.9, 0.9, 0.9, 0.1, 0.1, 0.1, 0.9, 0.9};
  for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(target[k], expected[k]) << k;
  for (int k = 8; k < 11; ++k) EXPECT_EQ(target[k], 0.5) << k;
  EXPECT_EQ(values[4], 0);
}

}  // namespace
