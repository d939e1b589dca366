// SPDX-License-Identifier: GPL-3.0-or-later
// Gap holding and the windowed-sinc resampler.
#include "exchange/resample.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "network/forward.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double ZERO_CROSSINGS = 16.0;   // kernel half-width in cutoff periods
constexpr double CUTOFF = 0.9;            // fraction of the new Nyquist frequency kept when reducing
constexpr int GROUP = 4;                  // outputs summed side by side
constexpr long CACHE_DOUBLES = 1L << 20;  // the weights the phase cache may hold at most

// The Blackman window at u in [-1, 1].
double blackman(double u) { return 0.42 + 0.5 * std::cos(PI * u) + 0.08 * std::cos(2.0 * PI * u); }

// sin(pi x) / (pi x).
double sinc(double x) { return x == 0.0 ? 1.0 : std::sin(PI * x) / (PI * x); }

// The kernel of one conversion, in input-sample units: cutoff fc a fraction
// of the input Nyquist (below the new one when reducing the rate; otherwise
// the input's own band, so that the samples themselves are kept where the
// times meet), half-width half.
struct Kernel {
  double in_rate, out_rate, fc, half;
};

Kernel kernel_of(double in_rate, double out_rate) {
  Kernel k;
  k.in_rate = in_rate;
  k.out_rate = out_rate;
  k.fc = out_rate < in_rate ? CUTOFF * out_rate / in_rate : 1.0;
  k.half = ZERO_CROSSINGS / k.fc;
  return k;
}

// Where output m falls among the input samples, and its taps lo .. hi.
struct Tap {
  double pos;
  long lo, hi;
};

Tap tap_of(const Kernel& k, long m) {
  Tap t;
  t.pos = m * k.in_rate / k.out_rate;
  t.lo = static_cast<long>(std::ceil(t.pos - k.half));
  t.hi = static_cast<long>(std::floor(t.pos + k.half));
  return t;
}

// The weights of one phase. The weight of tap k is a function of k - pos
// alone, and k - pos, rounded, is a function of the exact fraction of pos
// (pos less its whole part, which has no rounding) and of k less that whole
// part: outputs with the same fraction and the same taps around it have
// the same weights, bit for bit, and so the same sum of weights.
struct Phase {
  uint64_t fraction = ~0ULL;  // the bits of pos - floor(pos); none yet
  long lo = 0, hi = 0;        // the taps less floor(pos)
  std::vector<double> w;
  double weights = 0;  // their sum, in tap order
};

// The phases met lately, one slot per hash of the fraction.
struct PhaseCache {
  std::vector<Phase> slots;
  unsigned shift = 0;
};

PhaseCache cache_for(const Kernel& k) {
  PhaseCache c;
  long taps = static_cast<long>(2 * k.half) + 2, count = 4096;
  while (count > 64 && count * taps > CACHE_DOUBLES) count /= 2;
  c.slots.resize(static_cast<size_t>(count));
  unsigned bits = 0;
  while ((1L << bits) < count) ++bits;
  c.shift = 64 - bits;
  return c;
}

// The weights of the taps of t, made when its phase is not in the cache.
const Phase& phase_of(PhaseCache& c, const Kernel& k, const Tap& t) {
  const double whole = std::floor(t.pos);
  const double fraction = t.pos - whole;
  uint64_t bits;
  std::memcpy(&bits, &fraction, sizeof bits);
  const long base = static_cast<long>(whole);
  Phase& p = c.slots[(bits * 0x9E3779B97F4A7C15ULL) >> c.shift];
  if (p.fraction == bits && p.lo == t.lo - base && p.hi == t.hi - base) return p;
  p.fraction = bits;
  p.lo = t.lo - base;
  p.hi = t.hi - base;
  p.w.resize(static_cast<size_t>(t.hi - t.lo + 1));
  double weights = 0.0;
  for (long j = t.lo; j <= t.hi; ++j) {
    double d = j - t.pos;
    double w = k.fc * sinc(k.fc * d) * blackman(d / k.half);
    p.w[static_cast<size_t>(j - t.lo)] = w;
    weights += w;
  }
  p.weights = weights;
  return p;
}

// The output of one tap set: the weighted sum over the input held at its
// ends, divided by the sum of the weights (or the sample under pos when
// the weights cancel). x holds the input from sample origin on; n is the
// whole input's length.
double output_of(const double* x, long origin, long n, const Tap& t, const Phase& p) {
  const double* w = p.w.data();
  double sum = 0.0;
  if (t.lo >= 0 && t.hi < n) {
    const double* xs = x + (t.lo - origin);
    for (long j = 0; j <= t.hi - t.lo; ++j) sum += w[j] * xs[j];
  } else {
    for (long j = t.lo; j <= t.hi; ++j) sum += w[j - t.lo] * x[(j < 0 ? 0 : (j >= n ? n - 1 : j)) - origin];
  }
  return p.weights != 0.0 ? sum / p.weights : x[(t.pos < n ? static_cast<long>(t.pos) : n - 1) - origin];
}

// Four outputs inside the input, their sums side by side over the taps they
// all have, then each one's last taps (each sum still in its own tap order).
NETWORK_LOOP_CLONES void four_outputs(const double* x, long origin, const Tap* t, const Phase* const* p,
                                      double* out) {
  const double *x0 = x + (t[0].lo - origin), *x1 = x + (t[1].lo - origin), *x2 = x + (t[2].lo - origin),
               *x3 = x + (t[3].lo - origin);
  const double *w0 = p[0]->w.data(), *w1 = p[1]->w.data(), *w2 = p[2]->w.data(), *w3 = p[3]->w.data();
  long taps = t[0].hi - t[0].lo;
  for (int i = 1; i < GROUP; ++i)
    if (t[i].hi - t[i].lo < taps) taps = t[i].hi - t[i].lo;
  ++taps;
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (long j = 0; j < taps; ++j) {
    s0 += w0[j] * x0[j];
    s1 += w1[j] * x1[j];
    s2 += w2[j] * x2[j];
    s3 += w3[j] * x3[j];
  }
  double sums[GROUP] = {s0, s1, s2, s3};
  for (int i = 0; i < GROUP; ++i) {
    const double* xi = x + (t[i].lo - origin);
    const double* wi = p[i]->w.data();
    for (long j = taps; j <= t[i].hi - t[i].lo; ++j) sums[i] += wi[j] * xi[j];
    out[i] = p[i]->weights != 0.0 ? sums[i] / p[i]->weights : x[static_cast<long>(t[i].pos) - origin];
  }
}

// count outputs from output index first into out; x holds the input (of n
// samples) from sample origin on, as far as the outputs reach.
void resample_run(const double* x, long origin, long n, const Kernel& k, PhaseCache& cache, long first,
                  long count, double* out) {
  long m = 0;
  for (; m + GROUP <= count; m += GROUP) {
    Tap t[GROUP];
    const Phase* p[GROUP];
    bool side_by_side = true;
    for (int i = 0; i < GROUP; ++i) {
      t[i] = tap_of(k, first + m + i);
      side_by_side = side_by_side && t[i].lo >= 0 && t[i].hi < n;
    }
    if (side_by_side) {
      for (int i = 0; i < GROUP; ++i) p[i] = &phase_of(cache, k, t[i]);
      // Two of the four in one slot: the later one took it.
      for (int i = 0; i < GROUP && side_by_side; ++i)
        for (int j = i + 1; j < GROUP; ++j) side_by_side = side_by_side && p[i] != p[j];
    }
    if (side_by_side) {
      four_outputs(x, origin, t, p, out + m);
    } else {
      for (int i = 0; i < GROUP; ++i) out[m + i] = output_of(x, origin, n, t[i], phase_of(cache, k, t[i]));
    }
  }
  for (; m < count; ++m) {
    Tap t = tap_of(k, first + m);
    out[m] = output_of(x, origin, n, t, phase_of(cache, k, t));
  }
}

}  // namespace

bool hold_gaps(double* x, long n) {
  long first = 0;
  while (first < n && !std::isfinite(x[first])) ++first;
  if (first == n) return false;
  double last = x[first];
  for (long i = 0; i < n; ++i) {
    if (std::isfinite(x[i])) last = x[i];
    else x[i] = last;
  }
  return true;
}

long resampled_length(long n, double in_rate, double out_rate) {
  if (n <= 0 || in_rate <= 0 || out_rate <= 0) return 0;
  return static_cast<long>(std::floor((n - 1) * out_rate / in_rate + 1e-9)) + 1;
}

void resample(const double* x, long n, double in_rate, double out_rate, long first, long count, double* out) {
  if (count <= 0) return;
  Kernel k = kernel_of(in_rate, out_rate);
  PhaseCache cache = cache_for(k);
  resample_run(x, 0, n, k, cache, first, count, out);
}

void resample_reach(long total, double in_rate, double out_rate, long first, long count, long* lo, long* hi) {
  Kernel k = kernel_of(in_rate, out_rate);
  Tap a = tap_of(k, first), b = tap_of(k, first + (count > 0 ? count - 1 : 0));
  long from = a.lo - 1, to = b.hi + 2;
  *lo = from < 0 ? 0 : (from > total ? total : from);
  *hi = to < 0 ? 0 : (to > total ? total : to);
  if (*hi <= *lo && total > 0) {
    // Past the end: the last sample is held.
    *lo = *lo < total ? *lo : total - 1;
    *hi = *lo + 1;
  }
}

void resample_part(const double* x, long origin, long n, long total, double in_rate, double out_rate,
                   long first, long count, double* out) {
  (void)n;  // the part covers the reach of the outputs (resample_reach)
  if (count <= 0) return;
  Kernel k = kernel_of(in_rate, out_rate);
  PhaseCache cache = cache_for(k);
  resample_run(x, origin, total, k, cache, first, count, out);
}
