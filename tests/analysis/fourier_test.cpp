// SPDX-License-Identifier: GPL-3.0-or-later
// The significant band, the Fourier view's panels, cursor and readout, and
// the precise filter through "fourier.tmp".
#include "analysis/fourier.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "analysis/signal.h"
#include "analysis/transform.h"
#include "platform/graphics.h"
#include "support/analysis_screen.h"
#include "support/run.h"

namespace {

constexpr int N = 8192;
constexpr int16_t Q = 13;
const double Pi = std::acos(-1.0);

// The spectrum of the 8-bit samples as the transform hands it over: X[k]/n
// of sample - 128, all n bins, in single precision.
struct Spectrum {
  std::vector<float> re, im;
  int16_t power[Q];
};

Spectrum spectrum_of(const uint8_t* samples) {
  std::vector<fftw_complex> in(N), out(N);
  for (int j = 0; j < N; ++j) {
    in[j][0] = samples[j] - 128.0;
    in[j][1] = 0;
  }
  fftw_plan plan = fftw_plan_dft_1d(N, in.data(), out.data(), FFTW_FORWARD, FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  Spectrum s;
  s.re.resize(N);
  s.im.resize(N);
  for (int k = 0; k < N; ++k) {
    s.re[k] = static_cast<float>(out[k][0] / N);
    s.im[k] = static_cast<float>(out[k][1] / N);
  }
  for (int i = 0; i < Q; ++i) s.power[i] = static_cast<int16_t>(1 << i);
  return s;
}

// A wave of the given number of cycles in the 8192 samples, rounded.
void wave(double (*f)(double), int cycles, double amplitude, uint8_t* out) {
  for (int j = 0; j < N; ++j)
    out[j] = static_cast<uint8_t>(std::lround(128 + amplitude * f(2 * Pi * cycles * j / N)));
}

// Runs the Fourier view on a spectrum in the lower work area.
void view(Spectrum* s) {
  WorkArea l = lower_work_area();
  fourier_view(l.left, l.top, l.right, l.bottom, s->re.data(), s->im.data(), Q, s->power);
}

TEST(SignificantBand, ToneReachesItsOwnBinAndBinZeroCounts) {
  uint8_t tone[N];
  wave(std::sin, 64, 50, tone);
  Spectrum s = spectrum_of(tone);
  float largest = 0;
  EXPECT_EQ(significant_bins(s.re.data(), s.im.data(), N, VIEW_DIVISOR, &largest), 65);
  EXPECT_GT(largest, 25.0f);
  EXPECT_LT(largest, 25.1f);
  EXPECT_EQ(significant_bins(s.re.data(), s.im.data(), N, FILTER_DIVISOR, &largest), 65);
}

TEST(SignificantBand, ComparisonIsStrictAndBinHalfIsNeverReached) {
  std::vector<float> re(16, 0.0f), im(16, 0.0f);
  re[0] = 100.0f;
  re[5] = 1.0f;  // exactly 100 / 100: not above the threshold
  re[3] = 1.5f;
  re[8] = 90.0f;  // bin n/2 lies outside the search
  EXPECT_EQ(significant_bins(re.data(), im.data(), 16, 100.0f, nullptr), 4);
  EXPECT_EQ(significant_bins(re.data(), im.data(), 16, 200.0f, nullptr), 6);
  std::vector<float> zero(16, 0.0f);
  EXPECT_EQ(significant_bins(zero.data(), zero.data(), 16, 100.0f, nullptr), 1);
}

TEST(SignificantBand, BitReversalWithThePowerTable) {
  int16_t power[3] = {1, 2, 4};
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(bit_reverse(k, 3, power), expected[k]) << k;
}

// The readout the view shows for bin k of a spectrum with the given phase in degrees.
std::string readout(const Spectrum& s, int k, double degrees) {
  char text[96];
  std::snprintf(text, sizeof text, "Esantion : %d ; Amplitudine : %6.3f ; faza : %4.1f", k,
                std::hypot(s.re[k], s.im[k]), degrees);
  return text;
}

// The phase a readout shows, in degrees.
double readout_phase(const std::string& text) {
  size_t at = text.find("faza : ");
  return at == std::string::npos ? 1e9 : std::atof(text.c_str() + at + 7);
}

// True when the text stands somewhere on row y between x0 and x1, in the colour.
bool text_on_row(const Screen& s, int y, int x0, int x1, const std::string& text, int colour) {
  for (int x = x0; x + 8 * static_cast<int>(text.size()) <= x1 + 1; ++x)
    if (read_text(s, x, y, static_cast<int>(text.size()), colour) == text) return true;
  return false;
}

TEST(FourierView, ThePeakTheAxisAndTheCursorAreLabelledAndZKeyZoomsOnTheBreathing) {
  fresh_screen();
  InScratchDir scratch;
  // 20 cycles in 81.92 s: 0.244 Hz, 14.6 resp/min; a weak 36.6 Hz tone widens the band.
  uint8_t breath[N];
  for (int j = 0; j < N; ++j)
    breath[j] = static_cast<uint8_t>(
        std::lround(128 + 60 * std::sin(2 * Pi * 20 * j / N) + 2 * std::sin(2 * Pi * 3000 * j / N)));
  Spectrum s = spectrum_of(breath);
  std::string band = scratch.dir.file("band.pgm"), zoomed = scratch.dir.file("zoomed.pgm");
  std::string back = scratch.dir.file("back.pgm");
  install_keys("{dump:" + band + "}z{dump:" + zoomed + "}Z{dump:" + back + "}{Esc}");
  view(&s);
  EXPECT_TRUE(keys_used_up());
  WorkArea l = lower_work_area();
  int W = l.right - l.left, half = W / 2, top = l.top + 1;
  Screen b = read_pgm(band), z = read_pgm(zoomed);
  // The peak, over the phase panel, in words.
  EXPECT_EQ(read_text(b, l.left + half + 1, top, 29, WHITE), "varf: 0.24 Hz = 14.6 resp/min");
  EXPECT_EQ(read_text(z, l.left + half + 1, top, 29, WHITE), "varf: 0.24 Hz = 14.6 resp/min");
  // The axis over the amplitude panel: 0 at its left end, Hz at its right; tens of Hz for the
  // band, halves of a Hz for the breathing band.
  for (const Screen* d : {&b, &z}) {
    EXPECT_EQ(read_text(*d, l.left, top, 1, LIGHTCYAN), "0");
    EXPECT_TRUE(text_on_row(*d, top, l.left + half / 2, l.left + half - 1, "Hz", LIGHTCYAN));
  }
  EXPECT_TRUE(text_on_row(b, top, l.left, l.left + half, "10", LIGHTCYAN));
  EXPECT_FALSE(text_on_row(b, top, l.left, l.left + half, "0.5", LIGHTCYAN));
  EXPECT_TRUE(text_on_row(z, top, l.left, l.left + half, "0.5", LIGHTCYAN));
  EXPECT_TRUE(text_on_row(z, top, l.left, l.left + half, "1.5", LIGHTCYAN));
  // Zoomed, the peak of bin 20 is wide: its column reaches row 30, the axis is the breathing band's.
  float zoom_step = 2.0f * 165 / W;
  int x20 = static_cast<int>(std::ceil(20 / zoom_step));  // the first column that shows bin 20
  EXPECT_NE(z.at(l.left + x20, l.top + 31), BLACK);
  EXPECT_EQ(b.at(l.left + x20, l.top + 31), BLACK);
  // The second press shows the band again.
  EXPECT_EQ(differences(read_pgm(back), b), 0);
  // The cursor's frequency is in the cursor's colour, apart from "maxim".
  EXPECT_EQ(read_text(b, l.left + 122, l.top + 10, 8, LIGHTRED), "0.000 Hz");
  EXPECT_EQ(read_text(b, l.left + 122, l.top + 20, 12, LIGHTRED), "0.0 resp/min");
  EXPECT_EQ(read_text(b, l.left + 10, l.top + 20, 7, WHITE), "maxim :");
}

TEST(FourierView, CursorWrapsAndTheReadoutShowsAmplitudeAndPhase) {
  fresh_screen();
  InScratchDir scratch;
  uint8_t tone[N];
  wave(std::sin, 64, 50, tone);
  Spectrum s = spectrum_of(tone);
  std::string left = scratch.dir.file("left.pgm"), right = scratch.dir.file("right.pgm");
  std::string first = scratch.dir.file("first.pgm");
  install_keys("{dump:" + first + "}{Left}{dump:" + left + "}{Right}{dump:" + right + "}{Esc}");
  view(&s);
  EXPECT_TRUE(keys_used_up());

  WorkArea l = lower_work_area();
  int y = getmaxy() - 19;
  // Left from bin 0 wraps to 64, a sine's bin: phase -90 degrees; Right wraps back to 0.
  EXPECT_EQ(read_text_over(read_pgm(left), 10, y, LIGHTGRAY), readout(s, 64, -90.0));
  EXPECT_EQ(read_text_over(read_pgm(first), 10, y, LIGHTGRAY), readout(s, 0, 0.0));
  EXPECT_EQ(read_text_over(read_pgm(right), 10, y, LIGHTGRAY), readout(s, 0, 0.0));

  // The amplitude panel: bin 64 is the largest and reaches row 30 at the
  // right end of the left half; the cursor at bin 64 stands there too.
  Screen d = read_pgm(left);
  int W = l.right - l.left, H = l.bottom - l.top;
  float step = 2.0f * 65 / W;
  int x64 = static_cast<int>(64 / step);
  EXPECT_NE(d.at(l.left + x64, l.top + H - 1), BLACK);
  EXPECT_NE(d.at(l.left + x64, l.top + 31), BLACK);
  // The phase cursor reaches row 30 as the amplitude cursor does, clear of "FAZA" and the labels above.
  int xp = static_cast<int>(W / 2 + 64 / step);
  EXPECT_NE(d.at(l.left + xp, l.top + 30), BLACK);
  Screen at_zero = read_pgm(first);
  for (int y = 0; y < 30; ++y) EXPECT_NE(at_zero.at(l.left + W / 2, l.top + y), LIGHTRED) << y;

  // Esc leaves the lower area and the prompt line cleared, the viewport on the screen.
  EXPECT_EQ(lit_pixels(l), 0);
  EXPECT_EQ(region(prompt_area()), prompt_with_text(10, ""));
  viewporttype v;
  getviewsettings(&v);
  EXPECT_EQ(v.left, 0);
  EXPECT_EQ(getcolor(), WHITE);
}

TEST(FourierView, CosineReadsPhaseZero) {
  fresh_screen();
  InScratchDir scratch;
  uint8_t tone[N];
  wave(std::cos, 64, 50, tone);
  Spectrum s = spectrum_of(tone);
  std::string path = scratch.dir.file("cos.pgm");
  install_keys("{Left}{dump:" + path + "}{Esc}");
  view(&s);
  std::string shown = read_text_over(read_pgm(path), 10, getmaxy() - 19, LIGHTGRAY);
  // A cosine's bin is real: the phase is 0 (its sign is the rounding's).
  EXPECT_EQ(shown.substr(0, 40), readout(s, 64, 0.0).substr(0, 40));
  EXPECT_EQ(readout_phase(shown), 0.0) << shown;
}

TEST(FourierView, FlatSignalDrawsOnTheBottomRow) {
  fresh_screen();
  uint8_t flat[N];
  std::memset(flat, 128, sizeof flat);
  Spectrum s = spectrum_of(flat);
  ScratchDir pictures;
  std::string shown = pictures.file("shown.pgm");
  install_keys("x{Right}{dump:" + shown + "}{Esc}");
  view(&s);
  EXPECT_TRUE(keys_used_up());
  EXPECT_EQ(lit_pixels(lower_work_area()), 0);  // the view leaves its area cleared

  // While it was on view: the amplitude curve lies on the bottom row, and
  // nothing of it above the panel's titles.
  Screen d = read_pgm(shown);
  ASSERT_FALSE(d.empty());
  WorkArea a = lower_work_area();
  int half = (a.right - a.left) / 2, on_bottom = 0, above = 0;
  for (int x = a.left; x < a.left + half; ++x) {
    on_bottom += d.at(x, a.bottom) == WHITE;
    for (int y = a.top + 31; y < a.bottom; ++y) above += d.at(x, y) == WHITE;
  }
  EXPECT_GE(on_bottom, half - 4);
  EXPECT_EQ(above, 0);
}

class PreciseFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen();
    precise_filter_mode = 1;
  }
  void TearDown() override { precise_filter_mode = 0; }
  InScratchDir scratch;
};

TEST_F(PreciseFilter, RemovesTheAlternationAndKeepsTheSlowWave) {
  uint8_t slow[N];
  wave(std::sin, 8, 50, slow);
  for (int j = 0; j < N; ++j) AnalysisSignal[j] = static_cast<uint8_t>(slow[j] + (j % 2 ? -1 : 1));
  Spectrum s = spectrum_of(AnalysisSignal);
  std::vector<float> re_in = s.re, im_in = s.im;
  EXPECT_EQ(significant_bins(s.re.data(), s.im.data(), N, FILTER_DIVISOR, nullptr), 9);
  view(&s);
  EXPECT_EQ(precise_filter_failed, 0);
  int alternation = 0;
  for (int j = 0; j < N; ++j) {
    EXPECT_LE(std::abs(AnalysisSignal[j] - slow[j]), 1) << j;
    alternation += j % 2 ? -AnalysisSignal[j] : AnalysisSignal[j];
  }
  EXPECT_LT(std::abs(alternation), 100);
  // The scratch file stays, with the unfiltered spectrum in bin order.
  std::string file = scratch.dir.file(FOURIER_SCRATCH);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 65536u);
  std::string bytes = read_file(file);
  ASSERT_EQ(bytes.size(), 65536u);
  EXPECT_EQ(std::memcmp(bytes.data(), re_in.data(), 32768), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 32768, im_in.data(), 32768), 0);
  // Filter mode draws nothing.
  EXPECT_EQ(lit_pixels(lower_work_area()), 0);
}

TEST_F(PreciseFilter, OvershootIsClippedToTheRange) {
  // A step from 0 to 255: the band-limited step overshoots both ends.
  for (int j = 0; j < N; ++j) AnalysisSignal[j] = j < N / 2 ? 0 : 255;
  Spectrum s = spectrum_of(AnalysisSignal);
  view(&s);
  int lowest = 255, highest = 0;
  for (int j = 0; j < N; ++j) {
    lowest = std::min<int>(lowest, AnalysisSignal[j]);
    highest = std::max<int>(highest, AnalysisSignal[j]);
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 255);
  // No wrap-around: the upper half stays high, the lower half low.
  for (int j = 200; j < N / 2 - 200; ++j) EXPECT_LT(AnalysisSignal[j], 40) << j;
  for (int j = N / 2 + 200; j < N - 200; ++j) EXPECT_GT(AnalysisSignal[j], 215) << j;
}

TEST_F(PreciseFilter, FlatSignalStaysFlat) {
  Spectrum s = spectrum_of(AnalysisSignal);
  view(&s);
  for (int j = 0; j < N; ++j) ASSERT_EQ(AnalysisSignal[j], 128) << j;
}

TEST_F(PreciseFilter, ScratchFileThatCannotBeWrittenLeavesTheSignal) {
  uint8_t slow[N];
  wave(std::sin, 8, 50, slow);
  for (int j = 0; j < N; ++j) AnalysisSignal[j] = static_cast<uint8_t>(slow[j] + (j % 2 ? -1 : 1));
  std::vector<uint8_t> before(AnalysisSignal, AnalysisSignal + N);
  Spectrum s = spectrum_of(AnalysisSignal);
  // A directory in the way of "fourier.tmp".
  std::filesystem::create_directory(scratch.dir.file(FOURIER_SCRATCH));
  int beeps = beep_count();
  view(&s);
  EXPECT_EQ(precise_filter_failed, 1);
  EXPECT_EQ(std::vector<uint8_t>(AnalysisSignal, AnalysisSignal + N), before);
  EXPECT_EQ(beep_count(), beeps + 1);
  EXPECT_EQ(region(prompt_area()), prompt_with_message("Nu se poate realiza"));
}

}  // namespace
