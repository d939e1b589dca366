// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum transform of real signals and the network input kinds.
#include "analysis/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "network/storage.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/script.h"
#include "platform/session.h"
#include "platform/text.h"
#include "support/headless.h"
#include "support/screen.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

#if __has_include(<fftw3.h>)
#include <fftw3.h>
#define SPECTRUM_HAVE_FFTW 1
#endif

namespace {

// The transform's messages sit at x = 30 of the prompt line.
bool transform_said(const std::string& text) { return text_shown(30, getmaxy() - 19, text); }

// A headless main screen drawing in white.
class Spectrum : public MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    setcolor(WHITE);
  }
};

// The transform of the eight values, returned as a vector.
std::vector<double> transform8(const double (&x)[8]) {
  std::vector<double> v(x, x + 8);
  // A null first argument selects work on the vector, which is overwritten: real parts of bins 0
  // to 3, then their imaginary parts.
  spectrum_transform(nullptr, 8, v.data());
  return v;
}

TEST_F(Spectrum, EightPointExamples) {
  const double pi = std::acos(-1.0);
  double impulse[8] = {1, 0, 0, 0, 0, 0, 0, 0}, cosine[8], sine[8];
  for (int j = 0; j < 8; ++j) {
    cosine[j] = std::cos(2 * pi * j / 8);
    sine[j] = std::sin(2 * pi * j / 8);
  }
  // The impulse spreads 1/8 over every bin. The cosine's amplitude is shared by bins 1 and 7,
  // hence 0.5; the sine gives -0.5 at index 5, the imaginary part of bin 1.
  const double impulse_out[8] = {0.125, 0.125, 0.125, 0.125, 0, 0, 0, 0};
  const double cosine_out[8] = {0, 0.5, 0, 0, 0, 0, 0, 0};
  const double sine_out[8] = {0, 0, 0, 0, 0, -0.5, 0, 0};
  std::vector<double> a = transform8(impulse), b = transform8(cosine), c = transform8(sine);
  for (int k = 0; k < 8; ++k) {
    // Compared exactly, since 1/8 has an exact binary form; the cosine and sine inputs are rounded
    // and need a tolerance.
    EXPECT_EQ(a[k], impulse_out[k]) << k;
    EXPECT_NEAR(b[k], cosine_out[k], 1e-7) << k;
    EXPECT_NEAR(c[k], sine_out[k], 1e-7) << k;
  }
  EXPECT_FALSE(transform_said("Eroare!!!"));
}

TEST_F(Spectrum, AConstantSignalHasOnlyItsMean) {
  // 200 everywhere, less the zero line: bin 0 is 72, every other bin 0.
  std::vector<double> v(8192, 200.0 - 128.0);
  spectrum_transform(nullptr, 8192, v.data());
  EXPECT_EQ(v[0], 72.0);
  for (int k = 1; k < 8192; ++k) ASSERT_EQ(v[k], 0.0) << k;
}

TEST_F(Spectrum, LengthsOutsideEightTo8192OrNotPowersOfTwoAreRefused) {
  const int16_t lengths[] = {4, 16384, 0, -8, 2, 1, 12, 100, 8191, 8193, 24, 32767};
  for (int16_t n : lengths) {
    clear_prompt_line();
    // Sixteen values are fewer than lengths such as 100 or 32767, so the refusal has to come
    // before the vector is touched.
    std::vector<double> v(16, 3.25);
    spectrum_transform(nullptr, n, v.data());
    for (double x : v) ASSERT_EQ(x, 3.25) << n;
    EXPECT_TRUE(transform_said("Eroare!!!")) << n;
    EXPECT_EQ(alloc_failed, 0);
  }
}

TEST_F(Spectrum, ShortOfMemoryLeavesTheVectorAndRaisesTheFlag) {
  // Room for: nothing; the real array only; both arrays but not the power table.
  const unsigned long rooms[] = {0, 4 * 64, 8 * 64};
  for (unsigned long room : rooms) {
    clear_prompt_line();
    // TEST_HEAP less farcoreleft() is what is in use already; adding room leaves exactly that many
    // bytes free. For 64 points one float array takes 4 * 64 = 256 bytes, so 512 holds both arrays
    // and nothing more.
    heap_set_budget(TEST_HEAP - farcoreleft() + room);
    std::vector<double> v(64, -1.5);
    alloc_failed = 0;
    spectrum_transform(nullptr, 64, v.data());
    for (double x : v) ASSERT_EQ(x, -1.5) << room;
    EXPECT_EQ(alloc_failed, 1) << room;
    // Free memory back at room shows that the arrays taken before the failure were released.
    EXPECT_EQ(farcoreleft(), room) << "blocks kept";
    EXPECT_TRUE(transform_said("Nu se poate realiza")) << room;
    // The full budget must be back before the next round works out what is in use.
    heap_set_budget(TEST_HEAP);
  }
}

TEST_F(Spectrum, DisplayModeRewritesTheFreeMemoryCell) {
  std::vector<uint8_t> samples(8192, 200);
  int maxx = getmaxx();
  setfillstyle(SOLID_FILL, WHITE);
  bar(maxx - 70, 364, maxx - 7, 374);  // spoil the cell
  install_keys("{Esc}");               // leaves the Fourier view
  spectrum_transform(samples.data(), 8192, nullptr);
  char text[16];
  // Each array holds 8192 floats of 4 bytes, so the figure is TEST_HEAP less 65536. It must be
  // readable where the white bar was, so the call itself has to clear the cell.
  std::snprintf(text, sizeof text, "%lu",
                TEST_HEAP - 8 * 8192);  // both arrays taken, the power table not yet
  EXPECT_TRUE(text_shown(maxx - 70, 365, text));
  EXPECT_EQ(alloc_failed, 0);
}

TEST_F(Spectrum, TimeKindLeavesTheInputAlone) {
  app_state.option_net_kind = 't';
  std::vector<double> v = {1, 2, 3, 4, 5, 6, 7, 8};
  apply_net_kind(v.data(), 8);
  EXPECT_EQ(v, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(Spectrum, FrequencyKindIsTheTransformInPlace) {
  app_state.option_net_kind = 'f';
  std::vector<double> v(32), w(32);
  for (int j = 0; j < 32; ++j) v[j] = w[j] = std::sin(j * 0.7) + j * 0.01;
  apply_net_kind(v.data(), 32);
  spectrum_transform(nullptr, 32, w.data());
  EXPECT_EQ(v, w);
  // Two refused calls would leave v and w equal as well; the first input is 0, so a changed v[0]
  // shows that the transform ran.
  EXPECT_NE(v[0], std::sin(0.0));
}

TEST_F(Spectrum, CombinedKindKeepsTheSamplesBehindTheirSpectrum) {
  app_state.option_net_kind = 'c';
  std::vector<double> v(16, 0.0);
  const double samples[8] = {3, 1, 4, 1, 5, 9, 2, 6};
  for (int j = 0; j < 8; ++j) v[j] = samples[j];
  // Sixteen inputs make eight samples: they are copied to places 8 to 15, while real parts fill 0
  // to 3 and imaginary parts 4 to 7.
  apply_net_kind(v.data(), 16);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(v[8 + j], samples[j]);
  // Bins 0..3 of the eight samples, from the definition.
  const double pi = std::acos(-1.0);
  for (int k = 0; k < 4; ++k) {
    double re = 0, im = 0;
    for (int j = 0; j < 8; ++j) {
      re += samples[j] * std::cos(2 * pi * j * k / 8) / 8;
      im -= samples[j] * std::sin(2 * pi * j * k / 8) / 8;
    }
    EXPECT_NEAR(v[k], re, 1e-6) << k;
    EXPECT_NEAR(v[4 + k], im, 1e-6) << k;
  }
}

TEST_F(Spectrum, CombinedKindWithEightInputsAsksForFourPoints) {
  app_state.option_net_kind = 'c';
  std::vector<double> v = {1, 2, 3, 4, 0, 0, 0, 0};
  // Half of eight is four points, below the smallest length the transform takes, so the front
  // keeps the plain samples while the copy behind it is still made.
  apply_net_kind(v.data(), 8);
  EXPECT_EQ(v, (std::vector<double>{1, 2, 3, 4, 1, 2, 3, 4}));
  EXPECT_TRUE(transform_said("Eroare!!!"));
}

#ifdef SPECTRUM_HAVE_FFTW
// Every length 8..8192 on random signals against FFTW's real transform, in
// two forms: breathing-like samples around the zero line, and zero-mean noise.
TEST_F(Spectrum, AgreesWithFftwOnEveryLength) {
  std::mt19937 gen(20261222);
  std::uniform_real_distribution<double> samples(-128.0, 127.0), noise(-1.0, 1.0);
  for (int n = 8; n <= 8192; n *= 2) {
    for (int form = 0; form < 2; ++form) {
      std::vector<double> x(n), v(n);
      for (int j = 0; j < n; ++j) {
        // Float values, so both transforms see the same input.
        x[j] = static_cast<float>(form == 0 ? std::round(samples(gen)) + 20.0 : noise(gen));
        v[j] = x[j];
      }
      std::vector<fftw_complex> out(n / 2 + 1);
      // Planning after x is filled works because FFTW_ESTIMATE does not overwrite the arrays.
      fftw_plan plan = fftw_plan_dft_r2c_1d(n, x.data(), out.data(), FFTW_ESTIMATE);
      fftw_execute(plan);
      fftw_destroy_plan(plan);
      spectrum_transform(nullptr, static_cast<int16_t>(n), v.data());
      double largest = 0, worst = 0;
      // FFTW does not scale, so its bins are divided by n. Its last bin, n/2, is left out because
      // the vector has places for bins 0 to n/2 - 1.
      for (int k = 0; k < n / 2; ++k) largest = std::max(largest, std::hypot(out[k][0], out[k][1]) / n);
      for (int k = 0; k < n / 2; ++k) {
        worst = std::max(worst, std::fabs(v[k] - out[k][0] / n));
        worst = std::max(worst, std::fabs(v[n / 2 + k] - out[k][1] / n));
      }
      // The limit is relative to the largest bin, because float rounding error grows with the size
      // of the values: a largest bin of 20 allows 0.00004.
      EXPECT_LT(worst, 2e-6 * largest) << "n = " << n << " form " << form;
    }
  }
}
#endif

}  // namespace
