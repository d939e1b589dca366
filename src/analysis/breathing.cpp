// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic analysis of a breathing signal: spectrum rate, matched
// smoothing and breath location, over arrays only.
#include "analysis/breathing.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "analysis/signal.h"

namespace {

using Complex = std::complex<double>;

constexpr double SAMPLE_RATE = SIGNAL_RATE;
constexpr int SPECTRUM_WINDOW = 3000;        // 30 s
constexpr int SPECTRUM_HOP = 500;            // 5 s
constexpr double PEAK_NEIGHBOURHOOD = 0.25;  // the whole signal's peak is sought within 25 % of the median
constexpr double CLEAR_PEAK = 20.0;          // a rhythm's peak stands this far above the band's median power
constexpr double HALF_POWER = 0.34657359;    // ln(2) / 2: a Gaussian's gain is 1/sqrt(2) at its cut-off
constexpr double SMOOTH_FACTOR = 4.0;        // the smoothing's cut-off, in breathing rates
constexpr double SMOOTH_LOWEST_HZ = 0.5, SMOOTH_HIGHEST_HZ = 3.0;
constexpr double LOCATE_HIGH = 1.2;  // the locating band-pass, in breathing rates
constexpr double LOCATE_LOW = 0.3;
constexpr double SMALLEST_BREATH_UNITS = 3.0;  // a median swing below this (47 ml) is no breathing

// The smallest power of two not below n.
int power_of_two(int n) {
  int m = 1;
  while (m < n) m *= 2;
  return m;
}

// The discrete Fourier transform of a (a power of two long) in place;
// inverse gives the unscaled inverse transform.
void fft(std::vector<Complex>& a, bool inverse) {
  const int n = static_cast<int>(a.size());
  for (int i = 1, j = 0; i < n; ++i) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (int len = 2; len <= n; len <<= 1) {
    double angle = 2 * M_PI / len * (inverse ? 1 : -1);
    Complex step(std::cos(angle), std::sin(angle));
    for (int i = 0; i < n; i += len) {
      Complex w(1);
      for (int k = 0; k < len / 2; ++k) {
        Complex u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// The power spectrum (bins 0..m/2) of n samples levelled (their straight-line
// fit removed) and Hann-windowed, zero-padded to m points.
std::vector<double> levelled_power(const uint8_t* s, int n, int m) {
  double mean_i = (n - 1) / 2.0, mean_s = 0, sxy = 0, sxx = 0;
  for (int i = 0; i < n; ++i) mean_s += s[i];
  mean_s /= n;
  for (int i = 0; i < n; ++i) {
    sxy += (i - mean_i) * (s[i] - mean_s);
    sxx += (i - mean_i) * (i - mean_i);
  }
  double slope = sxx > 0 ? sxy / sxx : 0;
  std::vector<Complex> a(m);
  for (int i = 0; i < n; ++i) {
    double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
    a[i] = (s[i] - mean_s - slope * (i - mean_i)) * hann;
  }
  fft(a, false);
  std::vector<double> power(m / 2 + 1);
  for (int k = 0; k <= m / 2; ++k) power[k] = std::norm(a[k]);
  return power;
}

// The frequency (Hz) of the strongest local peak of a spectrum of m points
// between lo and hi Hz, each bin's power weighted by its frequency (so that
// slow swings, a drift or a sigh, weigh less than the breaths), refined
// between bins by a parabola; 0 when none.
double strongest_peak(const std::vector<double>& power, int m, double lo, double hi) {
  int first = std::max(1, static_cast<int>(std::ceil(lo * m / SAMPLE_RATE)));
  int last = std::min(static_cast<int>(power.size()) - 2, static_cast<int>(hi * m / SAMPLE_RATE));
  auto weighted = [&](int k) { return power[k] * k; };
  int best = -1;
  for (int k = first; k <= last; ++k) {
    double w = weighted(k);
    if (w > weighted(k - 1) && w >= weighted(k + 1) && (best < 0 || w > weighted(best))) best = k;
  }
  if (best < 0) return 0;
  double a = power[best - 1], b = power[best], c = power[best + 1];
  double bend = a - 2 * b + c;
  double shift = bend < 0 ? 0.5 * (a - c) / bend : 0;
  return (best + shift) * SAMPLE_RATE / m;
}

// True when the spectrum's power at f (Hz) stands CLEAR_PEAK times above
// the median power of the breathing band.
bool clear_peak(const std::vector<double>& power, int m, double f) {
  int first = std::max(1, static_cast<int>(std::ceil(BREATHING_LOW_HZ * m / SAMPLE_RATE)));
  int last =
      std::min(static_cast<int>(power.size()) - 1, static_cast<int>(BREATHING_HIGH_HZ * m / SAMPLE_RATE));
  std::vector<double> band(power.begin() + first, power.begin() + last + 1);
  std::nth_element(band.begin(), band.begin() + band.size() / 2, band.end());
  double median = band[band.size() / 2];
  double peak = power[static_cast<int>(std::lround(f * m / SAMPLE_RATE))];
  return peak > 0 && peak > CLEAR_PEAK * median;
}

// The median of values (not empty).
double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t h = values.size() / 2;
  return values.size() % 2 ? values[h] : (values[h - 1] + values[h]) / 2;
}

// The index of a sample of an n-sample signal mirrored at both ends.
int mirrored(int i, int n) {
  int period = 2 * n;
  i %= period;
  if (i < 0) i += period;
  return i < n ? i : period - 1 - i;
}

// The spectrum of a signal mirrored beyond both ends (so that filtering it
// makes no edge) over m >= 2n points, the signal starting at point 0.
std::vector<Complex> mirrored_spectrum(const uint8_t* s, int n, int m) {
  std::vector<Complex> a(m);
  for (int j = 0; j < m; ++j) {
    int i = j < n + (m - n) / 2 ? j : j - m;
    a[j] = s[mirrored(i, n)];
  }
  fft(a, false);
  return a;
}

// A Gaussian low-pass's gain at f Hz for a half-power cut-off at fc Hz.
double gaussian_gain(double f, double fc) { return std::exp(-HALF_POWER * (f / fc) * (f / fc)); }

// The first n samples of the signal whose mirrored spectrum is given,
// filtered with the gain of the bin's frequency (zero phase).
std::vector<double> filtered(std::vector<Complex> a, int n, double (*gain)(double f, double lo, double hi),
                             double lo, double hi) {
  const int m = static_cast<int>(a.size());
  for (int k = 0; k < m; ++k) {
    double f = std::min(k, m - k) * SAMPLE_RATE / m;
    a[k] *= gain(f, lo, hi);
  }
  fft(a, true);
  std::vector<double> out(n);
  for (int i = 0; i < n; ++i) out[i] = a[i].real() / m;
  return out;
}

// The smoothing's gain: a Gaussian low-pass at hi Hz.
double low_pass(double f, double, double hi) { return gaussian_gain(f, hi); }
// The locating gain: the difference of two Gaussian low-passes, lo and hi Hz (no drift, no hump).
double band_pass(double f, double lo, double hi) { return gaussian_gain(f, hi) - gaussian_gain(f, lo); }

// The extremes of one half-wave each: between consecutive zero crossings of
// the band-passed signal the highest (above zero) or lowest (below) sample
// of the smoothed one. A half-wave cut by an end of the signal counts only
// when the band-passed signal turns inside it. Each extreme is signed: +i
// for a maximum at i, -i for a minimum.
std::vector<int> half_wave_extremes(const std::vector<double>& smooth, const std::vector<double>& band) {
  const int n = static_cast<int>(band.size());
  std::vector<int> extremes;
  int start = 0;
  for (int i = 1; i <= n; ++i) {
    if (i < n && (band[i] >= 0) == (band[start] >= 0)) continue;
    bool above = band[start] >= 0;
    int best = start, turn = start;
    for (int j = start; j < i; ++j) {
      if (above ? smooth[j] > smooth[best] : smooth[j] < smooth[best]) best = j;
      if (above ? band[j] > band[turn] : band[j] < band[turn]) turn = j;
    }
    bool cut = start == 0 || i == n;
    bool turned = turn != 0 && turn != n - 1;
    if (best > 0 && (!cut || turned)) extremes.push_back(above ? best : -best);
    start = i;
  }
  return extremes;
}

// The sample of the highest (maximum) or lowest value of smooth strictly
// between from and to.
int extreme_between(const std::vector<double>& smooth, int from, int to, bool maximum) {
  int best = from + 1;
  for (int j = from + 1; j < to; ++j) {
    if (maximum ? smooth[j] > smooth[best] : smooth[j] < smooth[best]) best = j;
  }
  return best;
}

// The value at a signed extreme.
double value_at(const std::vector<double>& smooth, int e) { return smooth[std::abs(e)]; }

// Merges the smallest swing (between two neighbouring extremes) while it is
// below SMALLEST_SWING of the median swing: the two extremes go and their
// neighbours are taken again over the joined stretch.
void merge_small_swings(const std::vector<double>& smooth, std::vector<int>& e) {
  while (e.size() >= 3) {
    std::vector<double> swings(e.size() - 1);
    for (size_t k = 0; k + 1 < e.size(); ++k)
      swings[k] = std::fabs(value_at(smooth, e[k + 1]) - value_at(smooth, e[k]));
    size_t k = std::min_element(swings.begin(), swings.end()) - swings.begin();
    if (swings[k] >= SMALLEST_SWING * median_of(swings)) return;
    if (k == 0 || k + 2 == e.size()) {
      // At either end only the outer extreme goes.
      e.erase(e.begin() + (k == 0 ? 0 : k + 1));
      continue;
    }
    e.erase(e.begin() + k, e.begin() + k + 2);
    // e[k-1] and e[k] are now neighbours; each is taken again between its own neighbours.
    const int n = static_cast<int>(smooth.size());
    for (size_t j = k - 1; j <= k && j < e.size(); ++j) {
      int from = j > 0 ? std::abs(e[j - 1]) : 0;
      int to = j + 1 < e.size() ? std::abs(e[j + 1]) : n;
      bool maximum = e[j] > 0;
      if (j == 0 || j + 1 == e.size()) continue;  // an outer extreme keeps its place
      int at = extreme_between(smooth, from, to, maximum);
      e[j] = maximum ? at : -at;
    }
  }
}

// Appends a sample index to an extreme list; the last entry takes every
// extreme beyond its capacity.
void add_extreme(int16_t* list, int* next, int capacity, int i) {
  list[*next] = static_cast<int16_t>(i);
  if (*next < capacity - 1) ++*next;
}

}  // namespace

double spectrum_rate(const uint8_t* samples, int n) {
  if (n < 2 * SPECTRUM_HOP) return 0;
  int window = std::min(SPECTRUM_WINDOW, n), m = power_of_two(window);
  std::vector<double> peaks;
  for (int start = 0; start + window <= n; start += SPECTRUM_HOP) {
    double f =
        strongest_peak(levelled_power(samples + start, window, m), m, BREATHING_LOW_HZ, BREATHING_HIGH_HZ);
    if (f > 0) peaks.push_back(f);
  }
  if (peaks.empty()) return 0;
  double median = median_of(peaks);
  int whole = power_of_two(n);
  std::vector<double> power = levelled_power(samples, n, whole);
  double f =
      strongest_peak(power, whole, median * (1 - PEAK_NEIGHBOURHOOD), median * (1 + PEAK_NEIGHBOURHOOD));
  if (f <= 0) f = median;
  if (!clear_peak(power, whole, f)) return 0;
  return f * 60.0;
}

double automatic_smooth(const uint8_t* samples, uint8_t* out, int n) {
  double rate = spectrum_rate(samples, n);
  if (rate <= 0) {
    std::copy(samples, samples + n, out);
    return 0;
  }
  double fc = std::clamp(SMOOTH_FACTOR * rate / 60.0, SMOOTH_LOWEST_HZ, SMOOTH_HIGHEST_HZ);
  std::vector<double> smooth =
      filtered(mirrored_spectrum(samples, n, power_of_two(2 * n)), n, low_pass, 0, fc);
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(std::clamp(std::lround(smooth[i]), 0L, 255L));
  return rate;
}

int locate_breaths(const uint8_t* samples, int n, double rate, int16_t* maxima, int16_t* minima,
                   int capacity) {
  std::fill(maxima, maxima + capacity, 0);
  std::fill(minima, minima + capacity, 0);
  if (rate <= 0 || n < 3) return 0;
  double f0 = rate / 60.0;
  std::vector<Complex> spectrum = mirrored_spectrum(samples, n, power_of_two(2 * n));
  std::vector<double> smooth(samples, samples + n);
  std::vector<double> band = filtered(spectrum, n, band_pass, LOCATE_LOW * f0, LOCATE_HIGH * f0);
  std::vector<int> e = half_wave_extremes(smooth, band);
  merge_small_swings(smooth, e);
  std::vector<double> swings;
  for (size_t k = 0; k + 1 < e.size(); ++k)
    swings.push_back(std::fabs(value_at(smooth, e[k + 1]) - value_at(smooth, e[k])));
  if (swings.empty() || median_of(swings) < SMALLEST_BREATH_UNITS) return 0;
  int j = 0, k = 0, breaths = -1;
  for (int x : e) {
    if (x > 0) {
      add_extreme(maxima, &k, capacity, x);
    } else {
      add_extreme(minima, &j, capacity, -x);
      ++breaths;
    }
  }
  return std::max(breaths, 0);
}
