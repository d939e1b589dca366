// SPDX-License-Identifier: GPL-3.0-or-later
// The Fourier view: amplitude and phase of the significant band with a
// cursor and a readout, or, in filter mode, the precise low-pass filter.
#include "analysis/fourier.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/fft_tables.h"
#include "analysis/signal.h"
#include "network/forward.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/safe_file.h"
#include "platform/text.h"
#include "ui/messages.h"
#include "ui/prompt.h"

static_assert(std::endian::native == std::endian::little, "fourier.tmp holds little-endian floats");

uint8_t precise_filter_mode = 0;
uint8_t precise_filter_failed = 0;

namespace {

constexpr int CURSOR_COLOUR = LIGHTRED;
constexpr int PANEL_TOP = 30;     // the row the largest amplitude reaches
constexpr int PHASE_MARGIN = 15;  // the phase cursor stops this far from the edges
constexpr int FREQUENCY_X = 122;  // the cursor's frequency, beside the amplitude panel's titles
constexpr int FREQUENCY_Y = 10, RATE_Y = 20;
constexpr double SECONDS_PER_MINUTE = 60.0;
constexpr int AXIS_Y = 1;  // the frequency axis over the amplitude panel, the peak over the phase panel
constexpr double BREATHING_BAND_HZ = 2.0;  // what the zoom key shows
constexpr int ZOOM_KEY = 'z';
constexpr int CELL = 8;

// The geometry and the values of one display of the spectrum.
struct SpectrumView {
  const float* re;
  const float* im;
  int W, H;
  int n;  // the points of the spectrum
  int16_t bins;
  float step;  // bins per column
  float largest;
  double pi;
  int shown_bins;  // the bins the cursor walks: the band, or the breathing band when zoomed
};

// The amplitude of bin k.
float amplitude(const float* re, const float* im, int k) { return std::hypot(re[k], im[k]); }

// The phase of bin k in radians, -pi .. pi.
float phase(const float* re, const float* im, int k) { return std::atan2(im[k], re[k]); }

// The row of an amplitude: the largest on PANEL_TOP, 0 on the bottom row.
int amplitude_row(const SpectrumView& v, int k) {
  if (v.largest <= 0) return v.H;
  float A = static_cast<float>(v.H - PANEL_TOP);
  return v.H - static_cast<int>(A * amplitude(v.re, v.im, k) / v.largest);
}

// The row of a phase: 0 on H/2, plus and minus pi at A/2 from it.
int phase_row(const SpectrumView& v, int k) {
  float A = static_cast<float>(v.H - PANEL_TOP);
  return v.H / 2 - static_cast<int>(A * phase(v.re, v.im, k) / 2 / v.pi);
}

// Draws (or, drawn again, erases) the cursor of bin k in both panels; in
// the phase panel it stops below the labels, as in the amplitude panel.
void draw_cursor(const SpectrumView& v, int k) {
  int xp = static_cast<int>(v.W / 2 + k / v.step);
  line(xp, v.H - PHASE_MARGIN, xp, PANEL_TOP);
  int xa = static_cast<int>(k / v.step);
  line(xa, v.H, xa, PANEL_TOP);
}

// Shows the readout of bin k on the prompt line, then returns to the view.
void show_readout(const SpectrumView& v, int k, int left, int top, int right, int bottom) {
  char text[96];
  std::snprintf(text, sizeof text, "Esantion : %d ; Amplitudine : %6.3f ; faza : %4.1f", k,
                amplitude(v.re, v.im, k), phase(v.re, v.im, k) / v.pi * 180.0);
  set_full_viewport();
  clear_prompt_line();
  setcolor(getmaxcolor());
  outtextxy(10, prompt_text_y(), text);
  setcolor(CURSOR_COLOUR);
  setviewport(left, top, right, bottom, 1);
}

// Shows the frequency of bin k in Hz and in resp/min at the top of the
// amplitude panel, above the curve, in the cursor's colour: they are the
// cursor's, not the largest amplitude's beside them (the view's viewport and
// colour stay).
void show_frequency(const SpectrumView& v, int k) {
  double hz = bin_frequency_hz(k, v.n);
  char text[32];
  int colour = getcolor();
  setwritemode(COPY_PUT);
  setfillstyle(SOLID_FILL, getbkcolor());
  bar(FREQUENCY_X, FREQUENCY_Y, v.W / 2 - 2, RATE_Y + 8);
  setcolor(CURSOR_COLOUR);
  std::snprintf(text, sizeof text, "%.3f Hz", hz);
  outtextxy(FREQUENCY_X, FREQUENCY_Y, text);
  std::snprintf(text, sizeof text, "%.1f resp/min", hz * SECONDS_PER_MINUTE);
  outtextxy(FREQUENCY_X, RATE_Y, text);
  setcolor(colour);
  setwritemode(XOR_PUT);
}

// Draws text clipped to end before x = right.
void draw_clipped(int x, int y, const char* text, int right) {
  std::string t = text;
  int fit = (right - x) / CELL;
  if (static_cast<int>(t.size()) > fit) t.resize(fit < 0 ? 0 : fit);
  outtextxy(x, y, t.c_str());
}

// The frequency at the right edge of a panel.
double panel_top_hz(const SpectrumView& v) { return bin_frequency_hz(1, v.n) * v.step * (v.W / 2); }

// Draws the frequency axis over the amplitude panel: a number at each step
// of 0.5, 1, 2, 5, 10 or 20 Hz (at most six), "Hz" at the right end.
void draw_frequency_axis(const SpectrumView& v) {
  double top = panel_top_hz(v);
  const double steps[] = {0.5, 1, 2, 5, 10, 20};
  double step = steps[5];
  for (double s : steps)
    if (top / s <= 6) {
      step = s;
      break;
    }
  const int half = v.W / 2, right = half - CELL;  // a cell clear of the phase panel's text
  char text[16];
  int colour = getcolor();
  setcolor(getmaxcolor() * 11 / 15);
  int last_end = 0;
  for (int i = 0; i * step < top; ++i) {
    std::snprintf(text, sizeof text, "%g", i * step);
    int width = CELL * static_cast<int>(std::strlen(text));
    int x = static_cast<int>(i * step / top * half) - (i == 0 ? 0 : width / 2);
    if (x + width + 3 * CELL > right) break;  // room for " Hz" after the last
    outtextxy(x, AXIS_Y, text);
    last_end = x + width;
  }
  outtextxy(last_end + CELL, AXIS_Y, "Hz");
  setcolor(colour);
}

// The bin of the largest amplitude above bin 0 in the cursor's range.
int peak_bin(const SpectrumView& v) {
  int best = v.shown_bins > 1 ? 1 : 0;
  for (int k = 1; k < v.shown_bins; ++k)
    if (amplitude(v.re, v.im, k) > amplitude(v.re, v.im, best)) best = k;
  return best;
}

// Writes "varf: F Hz = R resp/min" for the largest peak over the phase panel.
void draw_peak(const SpectrumView& v) {
  double hz = bin_frequency_hz(peak_bin(v), v.n);
  char text[64];
  std::snprintf(text, sizeof text, "varf: %.2f Hz = %.1f resp/min", hz, hz * SECONDS_PER_MINUTE);
  draw_clipped(v.W / 2 + 1, AXIS_Y, text, v.W);
}

// Draws the titles and the amplitude and phase curves of the band.
void draw_panels(const SpectrumView& v) {
  outtextxy(10, 10, "AMPLITUDINE");
  outtextxy(v.W / 2, 10, "FAZA");
  char text[32];
  std::snprintf(text, sizeof text, "maxim : %4.1f", v.largest);
  outtextxy(10, 20, text);
  moveto(0, amplitude_row(v, 0));
  for (int x = 0; x < v.W / 2; ++x) lineto(x, amplitude_row(v, static_cast<int>(x * v.step)));
  moveto(v.W / 2, phase_row(v, 0));
  for (int x = 0; x < v.W / 2; ++x) lineto(v.W / 2 + x, phase_row(v, static_cast<int>(x * v.step)));
  draw_frequency_axis(v);
  draw_peak(v);
}

// Sets the view to the significant band or, zoomed, to the breathing band.
void set_zoom(SpectrumView* v, bool zoomed) {
  int breathing = static_cast<int>(std::lround(BREATHING_BAND_HZ * v->n / SIGNAL_RATE)) + 1;
  if (breathing > v->n / 2) breathing = v->n / 2;
  v->shown_bins = zoomed ? breathing : v->bins;
  v->step = 2.0f * v->shown_bins / v->W;
}

// The display mode: the panels, then the cursor walked with Left/Right until Esc.
void display_spectrum(int left, int top, int right, int bottom, const float* re, const float* im, int n,
                      int16_t bins, float largest, double pi) {
  setviewport(left, top, right, bottom, 1);
  clearviewport();
  setcolor(getmaxcolor());
  SpectrumView v = {re, im, right - left, bottom - top, n, bins, 0, largest, pi, bins};
  bool zoomed = false;
  set_zoom(&v, zoomed);
  draw_panels(v);

  setcolor(CURSOR_COLOUR);
  setwritemode(XOR_PUT);
  int k = 0;
  draw_cursor(v, k);
  show_frequency(v, k);
  show_readout(v, k, left, top, right, bottom);
  int key;
  do {
    key = wait_key();
    draw_cursor(v, k);
    if (key == SCAN_LEFT && --k < 0) k = v.shown_bins - 1;
    if (key == SCAN_RIGHT && ++k >= v.shown_bins) k = 0;
    if (key == ZOOM_KEY || key == 'Z') {
      // The breathing band over the whole panels, or the band again.
      zoomed = !zoomed;
      set_zoom(&v, zoomed);
      if (k >= v.shown_bins) k = v.shown_bins - 1;
      setwritemode(COPY_PUT);
      clearviewport();
      setcolor(getmaxcolor());
      draw_panels(v);
      setcolor(CURSOR_COLOUR);
      setwritemode(XOR_PUT);
    }
    draw_cursor(v, k);
    show_frequency(v, k);
    show_readout(v, k, left, top, right, bottom);
  } while (key != KEY_ESC);

  setwritemode(COPY_PUT);
  setcolor(WHITE);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  clearviewport();
  set_full_viewport();
  clear_prompt_line();
}

// Writes both arrays to the scratch file, re then im; false when that fails.
bool write_scratch(const float* re, const float* im, int n) {
  // Made afresh: an old "fourier.tmp" (or a link of that name) is removed first.
  FILE* f = create_scratch_file(FOURIER_SCRATCH);
  if (!f) return false;
  bool ok = std::fwrite(re, sizeof(float), n, f) == static_cast<size_t>(n) &&
            std::fwrite(im, sizeof(float), n, f) == static_cast<size_t>(n);
  return std::fclose(f) == 0 && ok;
}

// Reads count floats from a byte offset of the scratch file in one run,
// the float of index r into to[bit_reverse(r)]; false when that fails.
bool read_run(FILE* f, long offset, int first, int count, float* to, const int16_t* reversed, float* run) {
  if (std::fseek(f, offset + 4L * first, SEEK_SET) != 0) return false;
  if (std::fread(run, sizeof(float), static_cast<size_t>(count), f) != static_cast<size_t>(count))
    return false;
  for (int r = 0; r < count; ++r) to[reversed[first + r]] = run[r];
  return true;
}

// Loads, in bit-reversed order, the bins below bins and their mirrors from
// the scratch file, zeros elsewhere; false when the file fails. Each run of
// bins is read straight through (bit reversal is its own inverse).
bool read_band(float* re, float* im, int16_t q, const int16_t* power, int16_t bins) {
  int n = 2 * power[q - 1];
  std::memset(re, 0, sizeof(float) * n);
  std::memset(im, 0, sizeof(float) * n);
  FILE* f = open_regular_file(FOURIER_SCRATCH, "rb", false);
  if (!f) return false;
  const int16_t* reversed = bit_reversal(q);
  std::vector<float> run(static_cast<size_t>(bins));
  // The bins 0 .. bins - 1 and n - bins + 1 .. n - 1 (bins is at most n / 2).
  const int mirrors = bins - 1;
  float* buffer = run.data();
  bool ok = read_run(f, 0, 0, bins, re, reversed, buffer) &&
            read_run(f, 0, n - mirrors, mirrors, re, reversed, buffer) &&
            read_run(f, 4L * n, 0, bins, im, reversed, buffer) &&
            read_run(f, 4L * n, n - mirrors, mirrors, im, reversed, buffer);
  std::fclose(f);
  return ok;
}

// One block of 2L points of an inverse stage: full butterflies with the
// conjugate twiddles.
NETWORK_LOOP_CLONES void inverse_block(float* re, float* im, int L, const double* cos_of,
                                       const double* sin_of) {
  for (int i = 0; i < L; ++i) {
    const double c = cos_of[i], sn = sin_of[i];
    float br = re[i + L], bi = im[i + L];
    float t_re = static_cast<float>(br * c - bi * sn);
    float t_im = static_cast<float>(bi * c + br * sn);
    re[i] = re[i] + t_re;
    im[i] = im[i] + t_im;
    re[i + L] = re[i] - 2 * t_re;
    im[i + L] = im[i] - 2 * t_im;
  }
}

// The inverse transform in place, block by block (the blocks of a stage do
// not touch one another), no division (the forward transform divided by n).
void inverse_butterflies(float* re, float* im, int16_t q, const int16_t* power) {
  int n = 2 * power[q - 1];
  for (int s = 0; s < q; ++s) {
    int L = power[s];
    const double* cos_of = twiddle_cos(L);
    const double* sin_of = twiddle_sin(L);
    for (int g = 0; g < n; g += 2 * L) inverse_block(re + g, im + g, L, cos_of, sin_of);
  }
}

}  // namespace

int16_t significant_bins(const float* re, const float* im, int n, float divisor, float* largest) {
  float top = 0;
  for (int k = 0; k < n / 2; ++k) {
    float a = amplitude(re, im, k);
    if (a > top) top = a;
  }
  float threshold = top / divisor;
  int16_t bins = 1;
  for (int k = 0; k < n / 2; ++k)
    if (amplitude(re, im, k) > threshold) bins = static_cast<int16_t>(k + 1);
  if (largest) *largest = top;
  return bins;
}

double bin_frequency_hz(int k, int n) { return k * SIGNAL_RATE / n; }

int bit_reverse(int k, int16_t q, const int16_t* power) {
  int r = 0, m = k;
  for (int i = 0; i < q; ++i) {
    if (m >= power[q - 1 - i]) {
      r += power[i];
      m -= power[q - 1 - i];
    }
  }
  return r;
}

bool precise_filter(float* re, float* im, int16_t q, const int16_t* power, int16_t bins) {
  int n = 2 * power[q - 1];
  if (!write_scratch(re, im, n)) return false;
  if (!read_band(re, im, q, power, bins)) return false;
  inverse_butterflies(re, im, q, power);
  for (int k = 0; k < n; ++k) {
    float v = static_cast<float>(re[k] + (SIGNAL_ZERO + 0.5));
    if (v > SIGNAL_TOP) v = SIGNAL_TOP;
    if (v < 0) v = 0;
    AnalysisSignal[k] = static_cast<uint8_t>(v);
  }
  return true;
}

void fourier_view(int left, int top, int right, int bottom, float* re, float* im, int16_t q,
                  const int16_t* power) {
  double pi = std::acos(-1.0);
  int n = 2 * power[q - 1];
  float largest = 0;
  if (precise_filter_mode) {
    int16_t bins = significant_bins(re, im, n, FILTER_DIVISOR, &largest);
    precise_filter_failed = precise_filter(re, im, q, power, bins) ? 0 : 1;
    if (precise_filter_failed) {
      set_full_viewport();
      refuse(MSG_CANNOT_DO);
    }
    return;
  }
  int16_t bins = significant_bins(re, im, n, VIEW_DIVISOR, &largest);
  display_spectrum(left, top, right, bottom, re, im, n, bins, largest, pi);
}
