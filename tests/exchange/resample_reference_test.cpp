// SPDX-License-Identifier: GPL-3.0-or-later
// The resampler and the whole-channel import against their first rendering
// (every tap's weight from sin and cos, the channel and its 100-Hz copy held
// side by side, the percentiles from a sorted copy), kept here as the
// reference: on a table of rates every output bit for bit the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "exchange/import.h"
#include "exchange/resample.h"
#include "exchange/scaling.h"
#include "platform/biosignal.h"
#include "support/biosignal_files.h"
#include "support/run.h"
#include "ui/messages.h"

namespace {

// Holds a plain rendering of the resampler and the percentile and demands the same bits from the
// library's own. Synthetic channels go through both resamplers, first whole and then from an
// offset. The import test writes such a channel to a WFDB record, reads it back, and repeats
// resampling and scaling by hand to compare the final bytes. As the comparison is exact, even
// reordering the arithmetic in a reference function can break these tests.
constexpr double PI = 3.14159265358979323846;

// With u running from -1 to 1 the window is 1 in the middle (0.42 + 0.5 + 0.08) and 0 at both
// edges (0.42 - 0.5 + 0.08), so taps fade out instead of being cut off.
double reference_blackman(double u) { return 0.42 + 0.5 * std::cos(PI * u) + 0.08 * std::cos(2.0 * PI * u); }
// At 0 the quotient would be 0 / 0, so its limit 1 is given directly.
double reference_sinc(double x) { return x == 0.0 ? 1.0 : std::sin(PI * x) / (PI * x); }

// Makes each output a weighted mean of the inputs around its position. first counts output
// samples, not input ones, and n must be at least 1 because the ends are read from x[0] and x[n -
// 1].
void reference_resample(const double* x, long n, double in_rate, double out_rate, long first, long count,
                        double* out) {
  // When the rate goes down, the cutoff falls to 0.9 of the new band and the filter widens to
  // match. From 1000 to 100 Hz fc is 0.09 and half about 178 input samples; going up, they are 1
  // and 16.
  double fc = out_rate < in_rate ? 0.9 * out_rate / in_rate : 1.0;
  double half = 16.0 / fc;
  for (long m = 0; m < count; ++m) {
    // The position comes from the index and not from a running sum, so a window from an offset
    // gets the same positions as the whole.
    double pos = (first + m) * in_rate / out_rate;
    long lo = static_cast<long>(std::ceil(pos - half)), hi = static_cast<long>(std::floor(pos + half));
    double sum = 0.0, weights = 0.0;
    for (long k = lo; k <= hi; ++k) {
      double d = k - pos;
      double w = fc * reference_sinc(fc * d) * reference_blackman(d / half);
      // Taps beyond either end reuse the first or last sample, so the signal is held there instead
      // of dropping to zero.
      long j = k < 0 ? 0 : (k >= n ? n - 1 : k);
      sum += w * x[j];
      weights += w;
    }
    // Dividing by the sum of the weights lets a constant through unchanged. If that sum is zero,
    // the sample at or before the position is taken.
    out[m] = weights != 0.0 ? sum / weights : x[pos < n ? static_cast<long>(pos) : n - 1];
  }
}

double reference_percentile(const double* x, long n, double p) {
  std::vector<double> s(x, x + n);
  std::sort(s.begin(), s.end());
  // The rank may fall between two values: for n = 2 and p = 50 it is 0.5, giving their mean.
  double at = p / 100.0 * (n - 1);
  long i = static_cast<long>(std::floor(at));
  // Covers p = 100 and n = 1, where s[i + 1] would lie past the end.
  if (i >= n - 1) return s[n - 1];
  return s[i] + (at - i) * (s[i + 1] - s[i]);
}

// A breathing-like channel with noise and steps: seconds at rate.
std::vector<double> channel(double rate, double seconds, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> noise(0.0, 0.05);
  // The count is cut to a whole number, so 0.05 s at 7 Hz gives an empty channel.
  long n = static_cast<long>(rate * seconds);
  std::vector<double> x(n);
  for (long i = 0; i < n; ++i) {
    double t = i / rate;
    // The integer division adds steps of 0, 0.2 and 0.4 in turn, each lasting 977 samples.
    x[i] = 0.6 * std::sin(2 * PI * 0.25 * t) + 0.1 * std::sin(2 * PI * 3.1 * t) + noise(gen) +
           (i / 977 % 3) * 0.2;
  }
  return x;
}

const double Rates[] = {50, 100, 125, 200, 250, 256, 333, 500, 1000};

TEST(ResampleReference, EveryRateGivesTheSameBits) {
  for (double rate : Rates) {
    // Long enough to cross several binades of the input positions.
    std::vector<double> x = channel(rate, 700, static_cast<unsigned>(rate));
    long n = static_cast<long>(x.size());
    long length = resampled_length(n, rate, 100.0);
    // Starting from -1 makes an output that resample() leaves unwritten show up as a mismatch.
    std::vector<double> want(length), got(length, -1.0);
    reference_resample(x.data(), n, rate, 100.0, 0, length, want.data());
    resample(x.data(), n, rate, 100.0, 0, length, got.data());
    // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal.
    ASSERT_EQ(std::memcmp(want.data(), got.data(), sizeof(double) * length), 0) << rate << " Hz";
    // A window from an odd start, reaching the end.
    long first = length / 3 + 7, count = length - first;
    std::vector<double> w(count), g(count);
    reference_resample(x.data(), n, rate, 100.0, first, count, w.data());
    resample(x.data(), n, rate, 100.0, first, count, g.data());
    ASSERT_EQ(std::memcmp(w.data(), g.data(), sizeof(double) * count), 0) << rate << " Hz from " << first;
  }
}

TEST(ResampleReference, OtherRatesAndShortChannelsGiveTheSameBits) {
  // The pairs cover rates that are not whole numbers, equal rates, a steep rise from 7 Hz and an
  // output rate other than 100.
  const double rates[][2] = {{99.9987, 100}, {1 / 0.0039, 100}, {25, 100}, {100, 100}, {7, 100}, {128, 33.3}};
  for (const auto& r : rates) {
    // At 0.05 s a channel has fewer samples than the filter has taps, so the held ends supply much
    // of the sum.
    for (double seconds : {0.05, 1.0, 90.0}) {
      std::vector<double> x = channel(r[0], seconds, 5);
      if (x.empty()) x.push_back(0.5);
      long n = static_cast<long>(x.size());
      long length = resampled_length(n, r[0], r[1]);
      std::vector<double> want(length), got(length);
      reference_resample(x.data(), n, r[0], r[1], 0, length, want.data());
      resample(x.data(), n, r[0], r[1], 0, length, got.data());
      ASSERT_EQ(std::memcmp(want.data(), got.data(), sizeof(double) * length), 0)
          << r[0] << " Hz, " << seconds;
    }
  }
}

TEST(ResampleReference, WholeChannelImportGivesTheSameBytes) {
  for (double rate : Rates) {
    for (const char* unit : {"mV", "l", "ml"}) {
      // The channel as a WFDB record, read back piece by piece by the import.
      ScratchDir dir;
      WfdbTestSignal s{"RESP", 1, 1000, 0, unit, {}};
      for (double v : channel(rate, 400, 17))
        s.digital.push_back(static_cast<int>(std::lround(std::clamp(v * 1000, -32767.0, 32767.0))));
      write_wfdb(dir.path, "c", 16, rate, {s});
      BiosignalFile file;
      BiosignalFailure reason;
      ASSERT_EQ(biosignal_open(dir.file("c.hea"), &file, &reason), BIOSIGNAL_OK)
          << biosignal_failure_text(reason);
      std::vector<double> x;
      double file_rate = 0;
      // The reference starts from the samples as read back, since storing them as whole numbers
      // has already rounded them.
      ASSERT_TRUE(biosignal_read(file, 0, &x, &file_rate, &reason)) << biosignal_failure_text(reason);
      ImportChannel c;
      std::string why;
      ASSERT_TRUE(open_import_channel(file, 0, &c, &why)) << why;
      long n = static_cast<long>(x.size());
      // Second 3 is output sample 300, and both sides run from there to the end of the channel.
      long start_s = 3, first = start_s * 100, length = resampled_length(n, file_rate, 100.0);
      std::vector<double> y(length - first);
      reference_resample(x.data(), n, file_rate, 100.0, first, length - first, y.data());
      std::vector<uint8_t> want(y.size());
      double ml = volume_unit_ml(unit);
      if (ml > 0) {
        for (double& s : y) s *= ml;
        scale_volume(y.data(), static_cast<long>(y.size()), want.data());
      } else {
        long count = static_cast<long>(y.size());
        // The percentiles are taken over the part after the start second, not over the whole
        // channel.
        double lo = reference_percentile(y.data(), count, 1.0),
               hi = reference_percentile(y.data(), count, 99.0);
        for (long i = 0; i < count; ++i) {
          double v = 10.0 + (y[i] - lo) * (245.0 - 10.0) / (hi - lo);
          double rr = std::floor(v + 0.5);
          // The limits are tested before the cast, as converting a double outside the byte's range
          // is undefined. The negated test also sends NaN to 0.
          want[i] = !(rr >= 0.0) ? 0 : (rr > 255.0 ? 255 : static_cast<uint8_t>(rr));
        }
      }
      std::vector<uint8_t> got;
      ASSERT_TRUE(stream_from(c, start_s, &got, &why)) << why;
      ASSERT_EQ(got, want) << rate << " Hz " << unit;
    }
  }
}

TEST(ResampleReference, PercentilesAreTheSortedOnes) {
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> u(-5, 5);
  // Random values with ties; sorted up and down; every 488th value far
  // below or above the rest (the sampled bound then gathers too few).
  for (long n : {1L, 2L, 3L, 99L, 100L, 101L, 1000L, 12345L, 100000L, 1000000L}) {
    for (int form = 0; form < 5; ++form) {
      std::vector<double> x(n);
      for (long j = 0; j < n; ++j) {
        // Rounding to quarters leaves 41 possible values between -5 and 5, so larger arrays are
        // full of ties.
        double v = std::round(u(gen) * 4) / 4;
        if (form == 1) v = static_cast<double>(j);
        if (form == 2) v = static_cast<double>(n - j);
        // In 100000 values this puts 205 far below the rest, about 0.2 %, so the 1st percentile
        // still lies among the ordinary ones.
        if (form == 3 && j % 488 == 0) v = -1000.0;
        if (form == 4 && j % 488 == 0) v = 1000.0;
        x[j] = v;
      }
      for (double p : {0.0, 1.0, 50.0, 99.0, 100.0}) {
        double want = reference_percentile(x.data(), n, p), got = percentile(x.data(), n, p);
        ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << n << " form " << form << " p " << p;
      }
    }
  }
}

}  // namespace
