// SPDX-License-Identifier: GPL-3.0-or-later
// Volume scaling and percentile scaling of an imported window.
#include "exchange/scaling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/signal.h"

namespace {

constexpr double SPAN_LOW = 10.0, SPAN_HIGH = 245.0;

// A value rounded half up and clipped to 0..255.
uint8_t to_unit(double v) {
  double r = std::floor(v + 0.5);
  if (!(r >= 0.0)) return 0;
  return r > SIGNAL_TOP ? SIGNAL_TOP : static_cast<uint8_t>(r);
}

}  // namespace

double volume_unit_ml(const char* unit) {
  char u[8] = {0};
  size_t n = 0;
  for (const char* p = unit; *p && n < sizeof u - 1; ++p)
    if (*p != ' ') u[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  if (std::strcmp(u, "ml") == 0) return 1.0;
  if (std::strcmp(u, "cl") == 0) return 10.0;
  if (std::strcmp(u, "dl") == 0) return 100.0;
  if (std::strcmp(u, "l") == 0) return 1000.0;
  return 0.0;
}

void scale_volume(const double* ml, long n, uint8_t* out) {
  for (long i = 0; i < n; ++i) out[i] = to_unit(SIGNAL_ZERO + ml[i] * SIGNAL_TOP / SIGNAL_FULL_SCALE_ML);
}

double percentile(const double* x, long n, double p) {
  if (n <= 0) return 0.0;
  std::vector<double> s(x, x + n);
  std::sort(s.begin(), s.end());
  double at = p / 100.0 * (n - 1);
  long i = static_cast<long>(std::floor(at));
  if (i >= n - 1) return s[n - 1];
  return s[i] + (at - i) * (s[i + 1] - s[i]);
}

void scale_percentile(const double* x, long n, uint8_t* out) {
  double lo = percentile(x, n, 1.0), hi = percentile(x, n, 99.0);
  for (long i = 0; i < n; ++i)
    out[i] = hi > lo ? to_unit(SPAN_LOW + (x[i] - lo) * (SPAN_HIGH - SPAN_LOW) / (hi - lo)) : SIGNAL_ZERO;
}
