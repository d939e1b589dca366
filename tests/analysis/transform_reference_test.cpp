// SPDX-License-Identifier: GPL-3.0-or-later
// The transform and the precise filter against their first rendering (the
// twiddle factors from cos/sin at every stage, the bit reversal through the
// power table, "fourier.tmp" read one float at a time), kept here as the
// reference: every output bit for bit the same at every length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "analysis/fourier.h"
#include "analysis/signal.h"
#include "analysis/transform.h"
#include "support/headless.h"
#include "support/run.h"

namespace {

// The first rendering of the forward transform of n doubles (re and im, each n).
void reference_forward(const double* vector, int n, std::vector<float>* re_out, std::vector<float>* im_out,
                       std::vector<int16_t>* power_out) {
  // The cast drops the fraction, so a quotient that rounding put just below a whole number gives q
  // one too small; the loop then steps it until 2^q equals n. It ends for powers of two alone:
  // with n = 12 it would swing between 8 and 16 for good.
  int16_t q = static_cast<int16_t>(std::log(static_cast<double>(n)) / std::log(2.0));
  while (std::pow(2.0, q) != n) {
    if (n < std::pow(2.0, q)) --q;
    else ++q;
  }
  std::vector<int16_t> power(q);
  for (int i = 0; i < q; ++i) power[i] = static_cast<int16_t>(std::pow(2.0, i));
  std::vector<float> re(n, 0.0f), im(n, 0.0f);
  // Place k takes its input from the bit-reversed index r, found by taking off the largest powers
  // first. For n = 8 and k = 6: 4 fits and adds 1, 2 fits and adds 2, 1 does not fit, so re[6]
  // gets vector[3].
  for (int k = 0; k < n; ++k) {
    int r = 0, m = k;
    for (int i = 0; i < q; ++i) {
      const int take = m >= power[q - 1 - i];
      r += take * power[i];
      m -= take * power[q - 1 - i];
    }
    re[k] = static_cast<float>(vector[r]);
  }
  const double pi = std::acos(-1.0);
  for (int s = 0; s < q; ++s) {
    const int L = power[s];
    for (int g = 0; g < n; g += 2 * L) {
      // The sum is stored first, already rounded to float, and the difference is then the sum less
      // twice the old second value. A plain subtraction could round differently and break the
      // comparison of bits.
      re[g] = static_cast<float>(static_cast<double>(re[g + L]) + re[g]);
      im[g] = static_cast<float>(static_cast<double>(im[g + L]) + im[g]);
      re[g + L] = static_cast<float>(static_cast<double>(re[g]) - re[g + L] - re[g + L]);
      im[g + L] = static_cast<float>(static_cast<double>(im[g]) - im[g + L] - im[g + L]);
    }
    // The input is real, so this loop computes just the lower half of each block. The upper half
    // must keep its old values until the loop is over, since they are still inputs.
    for (int i = 1; i < L; ++i) {
      const double angle = i * pi / L;
      const double c = std::cos(angle), sn = -std::sin(angle);
      for (int g = 0; g < n; g += 2 * L) {
        const double a = re[g + i + L], b = im[g + i + L];
        re[g + i] = static_cast<float>(re[g + i] + (a * c - b * sn));
        im[g + i] = static_cast<float>(im[g + i] + (b * c + a * sn));
      }
    }
    // Fills places L+1 to 2L-1 of each block as complex conjugates of places 1 to L-1. With L = 4,
    // place 7 mirrors place 1 and place 5 mirrors place 3.
    for (int g = 0; g < n; g += 2 * L) {
      for (int i = 1; i < L; ++i) {
        re[g + 2 * L - i] = re[g + i];
        im[g + 2 * L - i] = -im[g + i];
      }
    }
  }
  // Dividing by n here makes bin 0 the mean and leaves the inverse without a scale factor.
  for (int k = 0; k < n; ++k) {
    re[k] = re[k] / n;
    im[k] = im[k] / n;
  }
  *re_out = re;
  *im_out = im;
  *power_out = power;
}

// The first rendering of the precise filter's band and inverse transform,
// giving the filtered samples.
std::vector<uint8_t> reference_filter(std::vector<float> re, std::vector<float> im, int16_t q,
                                      const int16_t* power, int16_t bins) {
  const int n = 2 * power[q - 1];
  std::vector<float> bre(n, 0.0f), bim(n, 0.0f);
  auto load = [&](int first, int count) {
    for (int r = first; r < first + count; ++r) {
      int to = bit_reverse(r, q, power);
      bre[to] = re[r];
      bim[to] = im[r];
    }
  };
  // Keeps bins 0 to bins-1 and their mirror images at the top; the rest stay zero. For bins = 3
  // and n = 8192 these are 0, 1, 2 and 8190, 8191. With bins = 1 the second call copies nothing
  // and just the mean remains.
  load(0, bins);
  load(n - (bins - 1), bins - 1);
  const double pi = std::acos(-1.0);
  for (int s = 0; s < q; ++s) {
    int L = power[s];
    for (int i = 0; i < L; ++i) {
      const double c = std::cos(i * pi / L), sn = std::sin(i * pi / L);
      for (int g = 0; g < n; g += 2 * L) {
        float* ar = &bre[g + i];
        float* ai = &bim[g + i];
        float br = bre[g + i + L], bi = bim[g + i + L];
        float t_re = static_cast<float>(br * c - bi * sn);
        float t_im = static_cast<float>(bi * c + br * sn);
        *ar = *ar + t_re;
        *ai = *ai + t_im;
        bre[g + i + L] = *ar - 2 * t_re;
        bim[g + i + L] = *ai - 2 * t_im;
      }
    }
  }
  std::vector<uint8_t> out(n);
  for (int k = 0; k < n; ++k) {
    // 128 restores the zero line and the extra half makes the truncating cast round to nearest:
    // 71.6 becomes 200.1 and then 200. The limits come before the cast because a float outside the
    // byte's range has no defined conversion.
    float v = static_cast<float>(bre[k] + 128.5);
    if (v > 255.0f) v = 255.0f;
    if (v < 0) v = 0;
    out[k] = static_cast<uint8_t>(v);
  }
  return out;
}

// Random inputs of three forms: bytes less the zero line, noise, a large-valued ramp.
std::vector<double> input(int n, int form, std::mt19937* gen) {
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  std::vector<double> v(n);
  for (int j = 0; j < n; ++j) {
    if (form == 0) v[j] = static_cast<double>((*gen)() % 256) - 128.0;
    else if (form == 1) v[j] = noise(*gen);
    else v[j] = 1e6 * j / n + noise(*gen);
  }
  return v;
}

class TransformReference : public MainScreenTest {};

TEST_F(TransformReference, EveryLengthGivesTheSameBits) {
  std::mt19937 gen(28);
  for (int n = 8; n <= 8192; n *= 2) {
    for (int form = 0; form < 3; ++form) {
      std::vector<double> v = input(n, form, &gen);
      std::vector<float> re, im;
      std::vector<int16_t> power;
      reference_forward(v.data(), n, &re, &im, &power);
      spectrum_transform(nullptr, static_cast<int16_t>(n), v.data());
      for (int k = 0; k < n / 2; ++k) {
        // The transform leaves real parts in the first half of v and imaginary parts in the
        // second. memcmp is stricter than ==, as it also tells 0.0 from -0.0.
        double want_re = re[k], want_im = im[k];
        ASSERT_EQ(std::memcmp(&v[k], &want_re, sizeof(double)), 0)
            << "n " << n << " form " << form << " re " << k;
        ASSERT_EQ(std::memcmp(&v[n / 2 + k], &want_im, sizeof(double)), 0)
            << "n " << n << " form " << form << " im " << k;
      }
    }
  }
}

TEST_F(TransformReference, PreciseFilterGivesTheSameSamplesOnEveryBand) {
  InScratchDir scratch;
  std::mt19937 gen(2028);
  const int n = SIGNAL_SAMPLES;
  for (int16_t bins : {1, 2, 3, 40, 333, 4095, 4096}) {
    std::vector<double> v(n);
    for (int j = 0; j < n; ++j)
      v[j] = std::round(128 + 60 * std::sin(j * 0.01) + static_cast<double>(gen() % 31) - 15.0) - 128.0;
    std::vector<float> re, im;
    std::vector<int16_t> power;
    reference_forward(v.data(), n, &re, &im, &power);
    const int16_t q = static_cast<int16_t>(power.size());
    std::vector<uint8_t> want = reference_filter(re, im, q, power.data(), bins);
    // Cleared so that samples left by the band before cannot pass for this one's result.
    std::memset(AnalysisSignal, 0, n);
    ASSERT_TRUE(precise_filter(re.data(), im.data(), q, power.data(), bins));
    ASSERT_EQ(std::memcmp(AnalysisSignal, want.data(), n), 0) << "bins " << bins;
  }
}

}  // namespace
