// SPDX-License-Identifier: GPL-3.0-or-later
// Gap holding, the anti-aliased resampler and the scaling to 0..255.
#include "exchange/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "exchange/scaling.h"

namespace {

// Checks the steps that turn a channel into workstation units, on signals whose right answer is
// known in advance. Gap filling is tried on short arrays. The resampler gets sines, a constant and
// steps, mostly through resampled(), which sizes the output with resampled_length() before filling
// it. The scalings are compared with values worked out by hand.
constexpr double PI = 3.14159265358979323846;

// n samples of a sine of frequency f (Hz) at rate fs.
std::vector<double> sine(long n, double fs, double f, double amplitude = 1.0) {
  std::vector<double> x(n);
  for (long i = 0; i < n; ++i) x[i] = amplitude * std::sin(2 * PI * f * i / fs);
  return x;
}

// The whole signal resampled from in_rate to out_rate.
std::vector<double> resampled(const std::vector<double>& x, double in_rate, double out_rate) {
  long n = resampled_length(static_cast<long>(x.size()), in_rate, out_rate);
  std::vector<double> out(n);
  resample(x.data(), static_cast<long>(x.size()), in_rate, out_rate, 0, n, out.data());
  return out;
}

TEST(HoldGaps, AGapTakesTheLastValidSampleAndTheStartTakesTheFirst) {
  struct Case {
    std::vector<double> in, out;
  };
  // Infinity counts as a gap just as NaN does. A gap at the start has no earlier sample to hold,
  // so it takes the first valid one.
  const Case cases[] = {
      {{NAN, 1, NAN, NAN, 3, INFINITY}, {1, 1, 1, 1, 3, 3}},
      {{5, 6, 7}, {5, 6, 7}},
      {{NAN, NAN, -2}, {-2, -2, -2}},
  };
  for (const Case& c : cases) {
    std::vector<double> x = c.in;
    EXPECT_TRUE(hold_gaps(x.data(), static_cast<long>(x.size())));
    EXPECT_EQ(x, c.out);
  }
  std::vector<double> none = {NAN, NAN};
  // With no valid sample there is nothing to hold, and the result says so.
  EXPECT_FALSE(hold_gaps(none.data(), 2));
}

TEST(Resampler, LengthCoversTheSameTime) {
  EXPECT_EQ(resampled_length(125, 125, 100), 100);  // samples 0..124 at 125 Hz span 0.992 s
  // Samples 0..24 at 25 Hz span 0.96 s, which holds 96 steps of 10 ms and so 97 samples.
  EXPECT_EQ(resampled_length(25, 25, 100), 97);
  EXPECT_EQ(resampled_length(1000, 100, 100), 1000);
  EXPECT_EQ(resampled_length(0, 25, 100), 0);
}

TEST(Resampler, ABreathingRateSineComesThroughUpAndDown) {
  for (double fs : {25.0, 125.0, 256.0, 500.0, 999.0}) {
    std::vector<double> x = sine(static_cast<long>(fs * 60), fs, 0.3, 1000.0);
    std::vector<double> y = resampled(x, fs, 100.0);
    std::vector<double> want = sine(static_cast<long>(y.size()), 100.0, 0.3, 1000.0);
    double worst = 0;
    // The first and last 5 s are left out, because near the ends the filter works on held samples
    // instead of the sine.
    for (size_t i = 500; i + 500 < y.size(); ++i) worst = std::max(worst, std::fabs(y[i] - want[i]));
    EXPECT_LT(worst, 1.0) << fs << " Hz";  // 0.1 % of the amplitude
  }
}

TEST(Resampler, ATonAboveTheNewBandDoesNotFoldIntoIt) {
  // 80 Hz at 1000 Hz: picking every tenth sample would give a full 20 Hz wave.
  std::vector<double> y = resampled(sine(10000, 1000.0, 80.0, 100.0), 1000.0, 100.0);
  double worst = 0;
  // 80 Hz is above the 50 Hz that a 100 Hz signal can carry, so away from the ends next to nothing
  // of the amplitude of 100 may remain.
  for (size_t i = 100; i + 100 < y.size(); ++i) worst = std::max(worst, std::fabs(y[i]));
  EXPECT_LT(worst, 1.0);
}

TEST(Resampler, AConstantStaysExactlyConstantToTheEnds) {
  std::vector<double> y = resampled(std::vector<double>(300, 42.5), 256.0, 100.0);
  // Weights divided by their own sum give the constant back even where taps reach past an end; the
  // tolerance covers rounding.
  for (double v : y) ASSERT_NEAR(v, 42.5, 1e-9);
}

TEST(Resampler, AtTheSameRateTheSamplesComeBack) {
  std::vector<double> x = sine(3000, 100.0, 0.3, 100.0);
  // At equal rates the other taps fall on the zeros of the sinc, so even a jump of 5 at a single
  // sample must survive.
  for (size_t i = 0; i < x.size(); i += 7) x[i] += 5;  // sharp steps too
  std::vector<double> y = resampled(x, 100.0, 100.0);
  ASSERT_EQ(y.size(), x.size());
  for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(y[i], x[i], 1e-9) << i;
}

TEST(Resampler, AWindowFromAnOffsetEqualsThatPartOfTheWhole) {
  std::vector<double> x = sine(5000, 125.0, 0.25, 300.0);
  std::vector<double> whole = resampled(x, 125.0, 100.0);
  std::vector<double> part(200);
  // Output 1234 lies at input position 1542.5. The whole input is passed along with the offset, so
  // the filter sees the real samples before the window, as in the full run.
  resample(x.data(), 5000, 125.0, 100.0, 1234, 200, part.data());
  for (int i = 0; i < 200; ++i) ASSERT_DOUBLE_EQ(part[i], whole[1234 + i]) << i;
}

TEST(Scaling, VolumeUnitsAreKnownInAnyCase) {
  struct Case {
    const char* unit;
    double ml;
  };
  // 0 stands for "not a volume", which also holds for the flow unit "l/s" although it begins with
  // a litre.
  const Case cases[] = {{"ml", 1},  {"mL", 1}, {"L", 1000}, {"l", 1000}, {"dl", 100},
                        {"cl", 10}, {"mV", 0}, {"", 0},     {"l/s", 0},  {"uV", 0}};
  for (const Case& c : cases) EXPECT_EQ(volume_unit_ml(c.unit), c.ml) << c.unit;
}

TEST(Scaling, FourThousandMillilitresSpan255UnitsAround128) {
  struct Case {
    double ml;
    int unit;
  };
  // One unit is 4000 / 255 = 15.69 ml, so 100 ml is 6.4 units and gives 134. 1992.157 ml is 127
  // units and just reaches 255; larger volumes stay there.
  const Case cases[] = {{0, 128},       {4000.0 / 255, 129}, {-4000.0 / 255, 127}, {1992.157, 255},
                        {-2007.843, 0}, {5000, 255},         {-5000, 0},           {100, 134}};
  for (const Case& c : cases) {
    uint8_t out = 0;
    scale_volume(&c.ml, 1, &out);
    EXPECT_EQ(out, c.unit) << c.ml;
  }
}

TEST(Scaling, ThePercentileSpanFills10To245) {
  std::vector<double> ramp(1001);
  for (int i = 0; i <= 1000; ++i) ramp[i] = i * 0.5 - 100;  // -100 .. 400
  EXPECT_DOUBLE_EQ(percentile(ramp.data(), 1001, 1), -95);
  EXPECT_DOUBLE_EQ(percentile(ramp.data(), 1001, 99), 395);
  std::vector<uint8_t> out(1001);
  scale_percentile(ramp.data(), 1001, out.data());
  EXPECT_EQ(out[10], 10);    // the 1st percentile
  EXPECT_EQ(out[990], 245);  // the 99th
  EXPECT_EQ(out[500], 128);  // half way: 127.5 rounded up
  // The span from -95 to 395 is 490 wide, so -100 gives 10 - 5 * 235 / 490 = 7.6, rounded to 8.
  EXPECT_EQ(out[0], 8);      // beyond the span, still inside 0..255
  EXPECT_EQ(out[1000], 247);
  std::vector<double> flat(50, 3.0);
  scale_percentile(flat.data(), 50, out.data());
  // A flat signal has no span to divide by and goes to the middle instead.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(out[i], 128);
}

}  // namespace
