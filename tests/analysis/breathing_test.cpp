// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic analysis on arrays: the rate seen in the spectrum, the
// matched smoothing and the breaths located, on synthetic breathing whose
// truth is known.
#include "analysis/breathing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/run.h"

#if __has_include(<fftw3.h>)
#include <fftw3.h>
#define BREATHING_HAVE_FFTW 1
#endif

namespace {

constexpr int N = 8192;
constexpr int CAPACITY = 120;

// What a synthetic signal holds.
struct Breathing {
  double rate = 15;       // breaths a minute
  double ti = 0.4;        // Ti/Ttot
  double amplitude = 40;  // units, trough to peak
  double centre = 128;
  bool drift = false;  // a slow wave of 12 units and a slope of 16 units over the window
  bool sigh = false;   // the fifth breath 2.5 times as deep and 1.5 times as long
  double noise = 0;    // standard deviation in units
  unsigned seed = 1;
};

// A synthetic signal and its truth: the breaths wholly inside it.
struct Synthetic {
  std::vector<uint8_t> samples;
  std::vector<double> starts, periods, amplitudes;  // every breath, in samples and units
  double rate = 0, volume = 0;                      // over the breaths wholly inside
  int breaths = 0;
};

// A breath's shape at phase t (samples from its trough): a half-cosine rise
// over Ti, a half-cosine fall over the rest.
double breath_shape(double t, double period, double ti) {
  double rise = ti * period;
  return t < rise ? 0.5 * (1 - std::cos(M_PI * t / rise))
                  : 0.5 * (1 + std::cos(M_PI * (t - rise) / (period - rise)));
}

// Builds the signal: breaths from a third of a breath before sample 0 on,
// rounded and clipped to 0..255.
Synthetic synthetic(const Breathing& b) {
  Synthetic s;
  double period = 6000.0 / b.rate;
  for (double t = -0.37 * period; t < N;) {
    bool sigh = b.sigh && s.starts.size() == 4;
    s.starts.push_back(t);
    s.periods.push_back(sigh ? 1.5 * period : period);
    s.amplitudes.push_back(sigh ? 2.5 * b.amplitude : b.amplitude);
    t += s.periods.back();
  }
  std::mt19937 random(b.seed);
  std::normal_distribution<double> gauss(0, 1);
  s.samples.resize(N);
  size_t k = 0;
  for (int i = 0; i < N; ++i) {
    while (k + 1 < s.starts.size() && s.starts[k + 1] <= i) ++k;
    double v =
        b.centre - b.amplitude / 2 + s.amplitudes[k] * breath_shape(i - s.starts[k], s.periods[k], b.ti);
    if (b.drift) v += 12 * std::sin(2 * M_PI * i / 5000.0) + 0.002 * (i - N / 2);
    v += b.noise * gauss(random);
    s.samples[i] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  }
  double period_sum = 0, volume_sum = 0;
  for (size_t j = 0; j < s.starts.size(); ++j) {
    if (s.starts[j] < 1 || s.starts[j] + s.periods[j] > N - 1) continue;
    period_sum += s.periods[j];
    volume_sum += s.amplitudes[j];
    ++s.breaths;
  }
  s.rate = s.breaths * 6000.0 / period_sum;
  s.volume = volume_sum / s.breaths;
  return s;
}

// What the automatic analysis made of a signal.
struct Located {
  std::vector<uint8_t> smooth;
  int16_t maxima[CAPACITY], minima[CAPACITY];
  double spectrum = 0;  // the rate the smoothing was matched to
  int breaths = 0;
  double rate = 0, volume = 0;  // mean frequency and mean of both amplitudes, as the indices take them
};

// Smooths, locates, and computes the mean frequency and volume.
Located analyse(const std::vector<uint8_t>& samples) {
  Located r;
  r.smooth.resize(samples.size());
  int n = static_cast<int>(samples.size());
  r.spectrum = automatic_smooth(samples.data(), r.smooth.data(), n);
  r.breaths = locate_breaths(r.smooth.data(), n, r.spectrum, r.maxima, r.minima, CAPACITY);
  if (r.breaths == 0) return r;
  const int16_t *mx = r.maxima, *mn = r.minima;
  const uint8_t* s = r.smooth.data();
  int off = mx[0] <= mn[0] ? 1 : 0;
  double period_sum = 0, volume_sum = 0;
  for (int i = 0; i < r.breaths; ++i) {
    period_sum += mn[i + 1] - mn[i];
    volume_sum += (s[mx[i + off]] - s[mn[i]]) + (s[mx[i]] - s[mn[i + 1 - off]]);
  }
  r.rate = r.breaths * 6000.0 / period_sum;
  r.volume = volume_sum / 2 / r.breaths;
  return r;
}

// The extremes of a list up to its first 0.
std::vector<int> entries(const int16_t* list) {
  std::vector<int> v;
  for (int i = 0; i < CAPACITY && list[i] != 0; ++i) v.push_back(list[i]);
  return v;
}

// Checks that maxima and minima alternate strictly (as the indices read them).
void expect_alternating(const Located& r) {
  std::vector<int> mx = entries(r.maxima), mn = entries(r.minima);
  std::vector<std::pair<int, int>> all;
  for (int x : mx) all.push_back({x, 1});
  for (int x : mn) all.push_back({x, -1});
  std::sort(all.begin(), all.end());
  for (size_t k = 1; k < all.size(); ++k)
    EXPECT_NE(all[k].second, all[k - 1].second) << "at sample " << all[k].first;
}

// --- The synthetic set: every rate, every Ti/Ttot, with drift, a sigh, noise.

struct Case {
  double rate, ti;
  int variant;
};
const char* const VariantNames[] = {"Clean", "Drift", "Sigh", "Noise", "All"};
// Shown by its rate, share of inspiration and variant in test listings.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.rate << "/min Ti/Ttot " << c.ti << " " << VariantNames[c.variant];
}

class SyntheticSet : public ::testing::TestWithParam<Case> {};

TEST_P(SyntheticSet, RateAndVolumeWithinFivePercentOfTheTruth) {
  Case c = GetParam();
  Breathing b;
  b.rate = c.rate;
  b.ti = c.ti;
  b.drift = c.variant == 1 || c.variant == 4;
  b.sigh = c.variant == 2 || c.variant == 4;
  b.noise = c.variant == 3 || c.variant == 4 ? 2.0 : 0.0;
  b.seed = 7 + c.variant;
  Synthetic s = synthetic(b);
  Located r = analyse(s.samples);
  ASSERT_GT(r.breaths, 0);
  EXPECT_NEAR(r.rate, s.rate, 0.05 * s.rate);
  EXPECT_NEAR(r.volume, s.volume, 0.05 * s.volume);
  expect_alternating(r);
}

std::vector<Case> synthetic_cases(void) {
  std::vector<Case> v;
  for (double rate : {6.0, 10.0, 15.0, 20.0, 30.0, 40.0})
    for (double ti : {0.3, 0.4, 0.5})
      for (int variant = 0; variant < 5; ++variant) v.push_back({rate, ti, variant});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Rates, SyntheticSet, ::testing::ValuesIn(synthetic_cases()), [](const auto& info) {
  const Case& c = info.param;
  return "Rate" + std::to_string(static_cast<int>(c.rate)) + "Ti" +
         std::to_string(static_cast<int>(c.ti * 10)) + VariantNames[c.variant];
});

// --- The hard cases, one at a time.

TEST(LocateBreaths, SighIsOneBreathNeitherSplitNorSwallowingItsNeighbours) {
  Breathing b;
  b.sigh = true;
  Synthetic s = synthetic(b);
  Located r = analyse(s.samples);
  EXPECT_EQ(r.breaths, s.breaths);
  // The sigh's peak is one maximum, at the top of the sigh.
  double sigh_peak = s.starts[4] + b.ti * s.periods[4];
  std::vector<int> mx = entries(r.maxima);
  int near = 0;
  for (int x : mx) near += std::fabs(x - sigh_peak) < s.periods[4] / 2;
  EXPECT_EQ(near, 1);
  expect_alternating(r);
}

// A movement: a fall of depth units over length samples from 40 s on (a half sine), the breaths going on.
struct Movement {
  const char* name;
  int length;
  double depth;
};
// Shown by its name in test listings.
void PrintTo(const Movement& c, std::ostream* os) { *os << c.name; }

class MovementArtefact : public ::testing::TestWithParam<Movement> {};

TEST_P(MovementArtefact, NeitherSplitsNorSwallowsBreaths) {
  Breathing b;
  b.rate = 16;
  Synthetic s = synthetic(b);
  Movement m = GetParam();
  for (int i = 4000; i < 4000 + m.length; ++i) {
    double fall = m.depth * std::sin(M_PI * (i - 4000) / m.length);
    s.samples[i] = static_cast<uint8_t>(std::max(0.0, s.samples[i] - fall));
  }
  Located r = analyse(s.samples);
  EXPECT_EQ(r.breaths, s.breaths);
  EXPECT_NEAR(r.rate, s.rate, 0.05 * s.rate);
  std::vector<int> mn = entries(r.minima);
  for (size_t k = 1; k < mn.size(); ++k)
    EXPECT_GT(mn[k] - mn[k - 1], 0.75 * 6000.0 / b.rate) << "short breath at " << mn[k];
  expect_alternating(r);
}

// A jolt of 1 s, deeper than a breath; a slow sway of 8 s, as deep as one.
INSTANTIATE_TEST_SUITE_P(Movements, MovementArtefact,
                         ::testing::Values(Movement{"Jolt", 100, 80}, Movement{"Sway", 800, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocateBreaths, FlatStretchHoldsNoExtremeInside) {
  Breathing b;
  Synthetic s = synthetic(b);
  // A held breath: 20 s at the trough level from 30 s on, the breaths resuming after it.
  uint8_t held = s.samples[static_cast<int>(s.starts[8]) + 1];
  int from = static_cast<int>(s.starts[8]) + 1;
  std::vector<uint8_t> v(s.samples.begin(), s.samples.begin() + from);
  v.insert(v.end(), 2000, held);
  v.insert(v.end(), s.samples.begin() + from, s.samples.end());
  v.resize(N);
  Located r = analyse(v);
  ASSERT_GT(r.breaths, 10);
  for (int x : entries(r.maxima)) EXPECT_FALSE(x > from + 50 && x < from + 1950) << x;
  for (int x : entries(r.minima)) EXPECT_FALSE(x > from + 50 && x < from + 1950) << x;
  // The breaths around it are each found: at 15/min, 82 s less 20 s hold about 15 whole breaths, and one long
  // one.
  int16_t longest = 0;
  std::vector<int> mn = entries(r.minima);
  for (size_t k = 1; k < mn.size(); ++k) longest = std::max<int16_t>(longest, mn[k] - mn[k - 1]);
  EXPECT_GE(longest, 2000);
  EXPECT_LE(longest, 2450);
  expect_alternating(r);
}

TEST(LocateBreaths, SteepDriftLeavesEveryBreath) {
  Breathing b;
  b.rate = 12;
  Synthetic s = synthetic(b);
  // A slope of 80 units over the window on top of the slow wave.
  for (int i = 0; i < N; ++i)
    s.samples[i] = static_cast<uint8_t>(std::clamp(s.samples[i] - 40 + 80 * i / N, 0, 255));
  Located r = analyse(s.samples);
  EXPECT_EQ(r.breaths, s.breaths);
  EXPECT_NEAR(r.volume, s.volume, 0.05 * s.volume);
}

TEST(LocateBreaths, ClippingAtBothEndsGivesOneExtremeOnEachPlateau) {
  Breathing b;
  b.amplitude = 300;  // 128 +- 150: every peak flat at 255, every trough flat at 0
  b.rate = 20;
  Synthetic s = synthetic(b);
  ASSERT_EQ(*std::max_element(s.samples.begin(), s.samples.end()), 255);
  ASSERT_EQ(*std::min_element(s.samples.begin(), s.samples.end()), 0);
  Located r = analyse(s.samples);
  EXPECT_EQ(r.breaths, s.breaths);
  EXPECT_NEAR(r.rate, s.rate, 0.05 * s.rate);
  // Each extreme lies on its plateau (the smoothed signal stays near the clip level there).
  for (int x : entries(r.maxima)) EXPECT_GE(s.samples[x], 250) << x;
  for (int x : entries(r.minima)) EXPECT_LE(s.samples[x], 5) << x;
  expect_alternating(r);
}

TEST(LocateBreaths, ExtremesNeverAtSampleZeroAndListsEndWithZero) {
  Breathing b;
  b.rate = 40;
  Synthetic s = synthetic(b);
  s.samples[0] = 255;  // the signal starts at a peak
  Located r = analyse(s.samples);
  ASSERT_GT(r.breaths, 40);
  EXPECT_EQ(r.breaths + 1, static_cast<int>(entries(r.minima).size()));
  for (int i = static_cast<int>(entries(r.maxima).size()); i < CAPACITY; ++i) EXPECT_EQ(r.maxima[i], 0);
  for (int i = static_cast<int>(entries(r.minima).size()); i < CAPACITY; ++i) EXPECT_EQ(r.minima[i], 0);
}

// --- No breathing at all: nothing is found.

struct Still {
  const char* name;
  int kind;
};
// Shown by its name in test listings.
void PrintTo(const Still& c, std::ostream* os) { *os << c.name; }

class NoBreathing : public ::testing::TestWithParam<Still> {};

TEST_P(NoBreathing, NoRateNoSmoothingNoBreaths) {
  std::vector<uint8_t> s(N, 128);
  std::mt19937 random(3);
  if (GetParam().kind == 1) {
    std::normal_distribution<double> gauss(128, 25);
    for (auto& x : s) x = static_cast<uint8_t>(std::clamp(std::lround(gauss(random)), 0L, 255L));
  } else if (GetParam().kind == 2) {
    std::uniform_int_distribution<int> flicker(127, 129);
    for (auto& x : s) x = static_cast<uint8_t>(flicker(random));
  }
  EXPECT_EQ(spectrum_rate(s.data(), N), 0);
  Located r = analyse(s);
  EXPECT_EQ(r.spectrum, 0);
  EXPECT_EQ(r.smooth, s);  // left as it was
  EXPECT_EQ(r.breaths, 0);
  EXPECT_TRUE(entries(r.maxima).empty());
  EXPECT_TRUE(entries(r.minima).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, NoBreathing,
                         ::testing::Values(Still{"FlatLine", 0}, Still{"WhiteNoise", 1},
                                           Still{"OneUnitFlicker", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocateBreaths, NoRateGivesEmptyLists) {
  Synthetic s = synthetic(Breathing{});
  int16_t mx[CAPACITY], mn[CAPACITY];
  std::fill(mx, mx + CAPACITY, 7);
  std::fill(mn, mn + CAPACITY, 7);
  EXPECT_EQ(locate_breaths(s.samples.data(), N, 0, mx, mn, CAPACITY), 0);
  EXPECT_TRUE(entries(mx).empty());
  EXPECT_TRUE(entries(mn).empty());
}

// --- The spectrum rate.

TEST(SpectrumRate, SighAndSlowDriftDoNotDecide) {
  Breathing b;
  b.rate = 14;
  b.sigh = true;
  Synthetic s = synthetic(b);
  // A drift of 60 units over the window, slow enough that its bins are the largest.
  for (int i = 0; i < N; ++i)
    s.samples[i] = static_cast<uint8_t>(std::clamp(s.samples[i] - 30 + 60 * i / N, 0, 255));
  EXPECT_NEAR(spectrum_rate(s.samples.data(), N), 14.0, 0.7);
}

TEST(SpectrumRate, RealSighInTheWindowDoesNotDecide) {
  // 60 to 142 s of the resting recording holds the sigh of 113-128 s, whose
  // slow swing leads most 30-s spectra; the breaths (a reference analysis
  // counts 13.8 and 13.4 a minute at 60 and 70 s) must still give the rate
  // of the breaths (the sigh's would be under 6), a little above the mean
  // rate since the sigh's long breath has no peak of its own.
  std::string bytes = read_file(real_recording("rest.sim"));
  ASSERT_EQ(bytes.size(), 30000u);
  const uint8_t* s = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_NEAR(spectrum_rate(s + 6000, N), 13.8, 0.2 * 13.8);
  EXPECT_NEAR(spectrum_rate(s + 7000, N), 13.4, 0.2 * 13.4);
}

TEST(SpectrumRate, FollowsTheRateAcrossTheRange) {
  for (double rate : {6.0, 12.0, 25.0, 40.0}) {
    Breathing b;
    b.rate = rate;
    b.ti = 0.35;
    b.noise = 1;
    Synthetic s = synthetic(b);
    EXPECT_NEAR(spectrum_rate(s.samples.data(), N), rate, 0.03 * rate) << rate;
  }
}

TEST(AutomaticSmooth, MatchedToTheRateKeepsTheBreathsAndDropsTheHumps) {
  Breathing b;
  b.rate = 15;
  Synthetic s = synthetic(b);
  // A hump of 4 units, 0.3 s wide, on every inspiration: the plain slope marks would split each breath.
  std::vector<uint8_t> humped = s.samples;
  for (size_t k = 0; k < s.starts.size(); ++k) {
    int at = static_cast<int>(s.starts[k] + 0.2 * s.periods[k]);
    for (int i = std::max(0, at - 15); i < std::min(N, at + 15); ++i)
      humped[i] = static_cast<uint8_t>(humped[i] + (i < at ? -4 : 0));
  }
  std::vector<uint8_t> out(N);
  double rate = automatic_smooth(humped.data(), out.data(), N);
  EXPECT_NEAR(rate, 15.0, 0.5);
  // The breaths keep their depth: peak minus trough within 5 %.
  int lowest = *std::min_element(out.begin() + 1000, out.begin() + 7000);
  int highest = *std::max_element(out.begin() + 1000, out.begin() + 7000);
  EXPECT_NEAR(highest - lowest, 40, 2);
  Located r = analyse(humped);
  EXPECT_EQ(r.breaths, s.breaths);
}

#ifdef BREATHING_HAVE_FFTW
// The analysis's own transform against FFTW's complex one, forward and
// inverse (unscaled, as FFTW's backward), on every power of two 1..16384 and
// three inputs: random complex values, an 8-bit breathing-like real signal
// and a single impulse away from sample 0.
TEST(BreathingFft, AgreesWithFftwOnEveryLengthBothWays) {
  std::mt19937 gen(20270102);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int n = 1; n <= 16384; n *= 2) {
    for (int form = 0; form < 3; ++form) {
      std::vector<std::complex<double>> x(n);
      for (int j = 0; j < n; ++j) {
        if (form == 0) x[j] = {unit(gen), unit(gen)};
        if (form == 1) x[j] = std::round(128 + 40 * std::sin(2 * M_PI * 15 * j / 6000.0) + 3 * unit(gen));
      }
      if (form == 2) x[n / 3] = 1.0;
      for (bool inverse : {false, true}) {
        std::vector<std::complex<double>> ours = x, theirs(n), in = x;
        fftw_plan plan = fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(in.data()),
                                          reinterpret_cast<fftw_complex*>(theirs.data()),
                                          inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE);
        fftw_execute(plan);
        fftw_destroy_plan(plan);
        breathing_fft(ours, inverse);
        double largest = 0, worst = 0;
        for (int k = 0; k < n; ++k) {
          largest = std::max(largest, std::abs(theirs[k]));
          worst = std::max(worst, std::abs(ours[k] - theirs[k]));
        }
        ASSERT_GT(largest, 0);
        EXPECT_LT(worst, 1e-12 * largest) << "n = " << n << " form " << form << " inverse " << inverse;
      }
    }
  }
}
#endif

}  // namespace
