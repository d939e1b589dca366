// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic analysis of a breathing signal: spectrum rate, matched
// smoothing and breath location, over arrays only.
#include "analysis/breathing.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "analysis/signal_facts.h"

// The radix-2 transform in place: bit-reversed order, then butterflies.
void breathing_fft(std::vector<std::complex<double>>& a, bool inverse) {
  using Complex = std::complex<double>;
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
constexpr double EDGE_TURN = 0.1;  // of the smoothed range: an extreme cut by an end that still turned
constexpr double SMALLEST_BREATH_UNITS = 3.0;  // a median swing below this (47 ml) is no breathing
constexpr int COUNTED_LEAST = 3;               // breaths a counted rhythm needs
constexpr double COUNTED_SPREAD = 0.35;        // the periods' spread a counted rhythm may have

// The smallest power of two not below n.
int power_of_two(int n) {
  int m = 1;
  while (m < n) m *= 2;
  return m;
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
  breathing_fft(a, false);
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
  breathing_fft(a, false);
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
  breathing_fft(a, true);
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
// when the band-passed signal turns inside it, or when the smoothed one
// turns back from its extreme by EDGE_TURN of its range before the end (a
// sharp crest or trough near an end, which the mirrored band smears onto
// the end). A last minimum the smoothed signal does not rise from by
// EDGE_TURN before the end goes. Each extreme is signed: +i for a maximum
// at i, -i for a minimum.
std::vector<int> half_wave_extremes(const std::vector<double>& smooth, const std::vector<double>& band) {
  const int n = static_cast<int>(band.size());
  auto [low, high] = std::minmax_element(smooth.begin(), smooth.end());
  const double edge_turn = EDGE_TURN * (*high - *low);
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
    int edge = start == 0 ? 0 : n - 1;
    if (cut && !turned && std::fabs(smooth[edge] - smooth[best]) >= edge_turn) turned = true;
    if (best > 0 && (!cut || turned)) extremes.push_back(above ? best : -best);
    start = i;
  }
  // A last minimum still in its trough's dwell at the end ends no whole breath.
  if (!extremes.empty() && extremes.back() < 0) {
    int last = -extremes.back();
    double rise = *std::max_element(smooth.begin() + last, smooth.end()) - smooth[last];
    if (rise < edge_turn) extremes.pop_back();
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

}  // namespace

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

namespace {

// Appends a sample index to an extreme list; the last entry takes every
// extreme beyond its capacity.
void add_extreme(int16_t* list, int* next, int capacity, int i) {
  list[*next] = static_cast<int16_t>(i);
  if (*next < capacity - 1) ++*next;
}

}  // namespace

namespace {

// The rate counted in the time domain when the periods are regular enough
// to be breathing (at least three breaths); else 0.
double counted_rhythm(const uint8_t* samples, int n) {
  SignalFacts f = signal_facts(samples, n);
  return f.breaths >= COUNTED_LEAST && f.period_spread < COUNTED_SPREAD ? f.rate : 0;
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
  if (rate <= 0) rate = counted_rhythm(samples, n);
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

namespace {

constexpr double FACTS_SMOOTH_HZ = 2.5;    // passes a single breath of 120 a minute, not mains
constexpr double FIRST_HYSTERESIS = 0.15;  // of the 2..98 % range: the first, rough turning points
constexpr double HYSTERESIS = 0.4;         // of their median swing: the breaths' turning points
constexpr double STILL = 0.15;             // of the median swing: a stretch held still
constexpr double STILL_LEAST_UNITS = 1.5;  // quantisation and noise stay within this
constexpr int SATURATED_RUN = 3;           // samples at one end in a row: the converter's limit
constexpr double VARIES = 4.0 / 3.0;       // the two halves' rates differ by more than a third
constexpr double APNOEA_SAMPLES = 1000;    // 10 s: a period this long, and...
constexpr double PAUSE_FACTOR = 1.8;       // ...this many times the median period, holds a pause
constexpr double DWELL_BAND = 0.2;         // of a breath's swing: near its crest or trough
constexpr double INVERTED_DWELL = 1.2;     // the median breath dwells this much longer near its crest

// The turning points of s with hysteresis h: signed as the located extremes
// (+i maximum, -i minimum), each at the last sample of its extreme value;
// the first and last stretches (not yet turned) give none.
std::vector<int> hysteresis_turns(const std::vector<double>& s, double h) {
  std::vector<int> turns;
  const int n = static_cast<int>(s.size());
  int best = 0, dir = 0;  // dir +1: seeking a maximum, -1: a minimum, 0: not yet known
  int lo = 0, hi = 0;
  for (int i = 1; i < n; ++i) {
    if (dir == 0) {
      if (s[i] >= s[hi]) hi = i;
      if (s[i] <= s[lo]) lo = i;
      if (s[hi] - s[i] > h && hi > 0) dir = -1, best = i, turns.push_back(hi);
      else if (s[i] - s[lo] > h && lo > 0) dir = 1, best = i, turns.push_back(-lo);
      continue;
    }
    if (dir > 0) {
      if (s[i] >= s[best]) best = i;
      else if (s[best] - s[i] > h) turns.push_back(best), dir = -1, best = i;
    } else {
      if (s[i] <= s[best]) best = i;
      else if (s[i] - s[best] > h) turns.push_back(-best), dir = 1, best = i;
    }
  }
  return turns;
}

// The longest stretch (samples) in which s stays within a band of width w.
int longest_still(const std::vector<double>& s, double w) {
  std::vector<int> up, down;  // monotone queues of the window's maxima and minima
  size_t uh = 0, dh = 0;
  int from = 0, longest = 0;
  for (int i = 0; i < static_cast<int>(s.size()); ++i) {
    while (up.size() > uh && s[up.back()] <= s[i]) up.pop_back();
    up.push_back(i);
    while (down.size() > dh && s[down.back()] >= s[i]) down.pop_back();
    down.push_back(i);
    while (s[up[uh]] - s[down[dh]] > w) {
      ++from;
      if (up[uh] < from) ++uh;
      if (down[dh] < from) ++dh;
    }
    longest = std::max(longest, i - from + 1);
  }
  return longest;
}

// True when the period from minimum k holds a pause: 10 s or more and far
// longer than the median period (slow breathing's periods are no pauses).
bool holds_pause(const std::vector<int>& minima, size_t k) {
  std::vector<double> periods;
  for (size_t j = 0; j + 1 < minima.size(); ++j) periods.push_back(minima[j + 1] - minima[j]);
  double P = minima[k + 1] - minima[k];
  return P >= APNOEA_SAMPLES && P > PAUSE_FACTOR * median_of(periods);
}

// The periods' spread: their standard deviation over their mean, pauses left out.
double period_spread(const std::vector<int>& minima) {
  std::vector<double> p;
  for (size_t k = 0; k + 1 < minima.size(); ++k)
    if (!holds_pause(minima, k)) p.push_back(minima[k + 1] - minima[k]);
  if (p.size() < 2) return 1;
  double mean = 0, var = 0;
  for (double x : p) mean += x;
  mean /= p.size();
  for (double x : p) var += (x - mean) * (x - mean);
  return std::sqrt(var / p.size()) / mean;
}

// The rate (resp/min) of the whole periods from the minima that lie in [from, to), pauses left out.
double rate_between(const std::vector<int>& minima, int from, int to) {
  double sum = 0;
  int count = 0;
  for (size_t k = 0; k + 1 < minima.size(); ++k) {
    if (minima[k] < from || minima[k] >= to) continue;
    int P = minima[k + 1] - minima[k];
    if (holds_pause(minima, k)) continue;  // a pause is no sign of the rate
    sum += P;
    ++count;
  }
  return count >= 2 ? count * 60.0 * SAMPLE_RATE / sum : 0;
}

// The median over the breaths (minimum, maximum, minimum) of the time near the crest over the time near the
// troughs.
double crest_dwell(const std::vector<double>& s, const std::vector<int>& turns) {
  std::vector<double> ratios;
  for (size_t k = 0; k + 2 < turns.size(); ++k) {
    if (turns[k] >= 0) continue;
    int a = -turns[k], m = turns[k + 1], b = -turns[k + 2];
    double low = std::max(s[a], s[b]), top = s[m], swing = top - low;
    if (swing <= 0) continue;
    int near_top = 0, near_bottom = 0;
    for (int i = a; i < b; ++i) {
      near_top += s[i] > top - DWELL_BAND * swing;
      near_bottom += s[i] < (i < m ? s[a] : s[b]) + DWELL_BAND * swing;
    }
    ratios.push_back((near_top + 1.0) / (near_bottom + 1.0));
  }
  return ratios.size() >= 3 ? median_of(ratios) : 1.0;
}

}  // namespace

SignalFacts signal_facts(const uint8_t* samples, int n) {
  SignalFacts f;
  if (n < 3) return f;
  int at_limit = 0;
  for (int i = 0; i < n;) {
    int j = i;
    while (j < n && samples[j] == samples[i]) ++j;
    if ((samples[i] == 0 || samples[i] == 255) && j - i >= SATURATED_RUN) at_limit += j - i;
    i = j;
  }
  f.saturated_pct = 100.0 * at_limit / n;
  std::vector<double> s =
      filtered(mirrored_spectrum(samples, n, power_of_two(2 * n)), n, low_pass, 0, FACTS_SMOOTH_HZ);
  std::vector<double> sorted(s);
  std::sort(sorted.begin(), sorted.end());
  double range = sorted[n * 98 / 100] - sorted[n * 2 / 100];
  std::vector<int> turns = hysteresis_turns(s, std::max(FIRST_HYSTERESIS * range, 1.0));
  auto swings_of = [&](const std::vector<int>& t) {
    std::vector<double> w;
    for (size_t k = 0; k + 1 < t.size(); ++k)
      w.push_back(std::fabs(s[std::abs(t[k + 1])] - s[std::abs(t[k])]));
    return w;
  };
  std::vector<double> swings = swings_of(turns);
  if (swings.empty()) return f;
  turns = hysteresis_turns(s, std::max(HYSTERESIS * median_of(swings), 1.0));
  swings = swings_of(turns);
  if (swings.size() < 2 || median_of(swings) < SMALLEST_BREATH_UNITS) return f;
  f.swing_median = median_of(swings);
  double sum = 0;
  for (double w : swings) sum += w;
  f.swing_mean = sum / swings.size();
  std::vector<int> minima;
  for (int t : turns)
    if (t < 0) minima.push_back(-t);
  f.breaths = std::max(0, static_cast<int>(minima.size()) - 1);
  if (f.breaths > 0) f.rate = f.breaths * 60.0 * SAMPLE_RATE / (minima.back() - minima.front());
  f.period_spread = period_spread(minima);
  f.pause_s = longest_still(s, std::max(STILL * f.swing_median, STILL_LEAST_UNITS)) / SAMPLE_RATE;
  f.first_rate = rate_between(minima, 0, n / 2);
  f.second_rate = rate_between(minima, n / 2, n);
  if (f.first_rate > 0 && f.second_rate > 0)
    f.rate_varies = std::max(f.first_rate, f.second_rate) > VARIES * std::min(f.first_rate, f.second_rate);
  f.crest_dwell = crest_dwell(s, turns);
  f.inverted = f.crest_dwell > INVERTED_DWELL;
  return f;
}
