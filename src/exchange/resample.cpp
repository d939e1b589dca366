// SPDX-License-Identifier: GPL-3.0-or-later
// Gap holding and the windowed-sinc resampler.
#include "exchange/resample.h"

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double ZERO_CROSSINGS = 16.0;  // kernel half-width in cutoff periods
constexpr double CUTOFF = 0.9;           // fraction of the new Nyquist frequency kept when reducing

// The Blackman window at u in [-1, 1].
double blackman(double u) { return 0.42 + 0.5 * std::cos(PI * u) + 0.08 * std::cos(2.0 * PI * u); }

// sin(pi x) / (pi x).
double sinc(double x) { return x == 0.0 ? 1.0 : std::sin(PI * x) / (PI * x); }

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
  // Kernel in input-sample units, cutoff fc a fraction of the input Nyquist:
  // below the new one when reducing the rate; otherwise the input's own band,
  // so that the samples themselves are kept where the times meet.
  double fc = out_rate < in_rate ? CUTOFF * out_rate / in_rate : 1.0;
  double half = ZERO_CROSSINGS / fc;
  for (long m = 0; m < count; ++m) {
    double pos = (first + m) * in_rate / out_rate;
    long lo = static_cast<long>(std::ceil(pos - half)), hi = static_cast<long>(std::floor(pos + half));
    double sum = 0.0, weights = 0.0;
    for (long k = lo; k <= hi; ++k) {
      double d = k - pos;
      double w = fc * sinc(fc * d) * blackman(d / half);
      long j = k < 0 ? 0 : (k >= n ? n - 1 : k);
      sum += w * x[j];
      weights += w;
    }
    out[m] = weights != 0.0 ? sum / weights : x[pos < n ? static_cast<long>(pos) : n - 1];
  }
}
