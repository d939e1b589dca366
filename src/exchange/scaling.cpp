// SPDX-License-Identifier: GPL-3.0-or-later
// Volume scaling and percentile scaling of an imported window.
#include "exchange/scaling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/signal.h"
#include "network/forward.h"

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

namespace {

// The loop of scale_volume_units, cloned for AVX2 (clang resolves a clone
// only inside its own file, so the callers of other files reach it through
// the plain function below).
NETWORK_LOOP_CLONES void volume_units_loop(const double* x, long n, double ml_per_unit, uint8_t* out) {
  for (long i = 0; i < n; ++i) {
    const double ml = x[i] * ml_per_unit;
    out[i] = to_unit(SIGNAL_ZERO + ml * SIGNAL_TOP / SIGNAL_FULL_SCALE_ML);
  }
}

}  // namespace

void scale_volume_units(const double* x, long n, double ml_per_unit, uint8_t* out) {
  volume_units_loop(x, n, ml_per_unit, out);
}

namespace {

// The order statistics of rank i and i + 1 (0-based, i + 1 < n) of n
// samples, from the heap of the i + 2 smallest (low) or the n - i largest.
void order_pair_by_heap(const double* x, long n, long i, bool low, double* at_i, double* next) {
  const size_t keep = static_cast<size_t>(low ? i + 2 : n - i);
  std::vector<double> heap(x, x + keep);
  // low: a max-heap of the smallest; else a min-heap of the largest.
  auto before = [low](double a, double b) { return low ? a < b : a > b; };
  std::make_heap(heap.begin(), heap.end(), before);
  for (long j = static_cast<long>(keep); j < n; ++j) {
    if (before(x[j], heap.front())) {
      std::pop_heap(heap.begin(), heap.end(), before);
      heap.back() = x[j];
      std::push_heap(heap.begin(), heap.end(), before);
    }
  }
  std::pop_heap(heap.begin(), heap.end(), before);
  const double first = heap.back();
  const double second = heap.front();
  *at_i = low ? second : first;
  *next = low ? first : second;
}

// The same without sorting a copy of the samples: a bound taken from a
// sorted sample of them gathers every value on the side of the ranks; when
// enough are gathered, the ranks are found among them, else by the heap.
void order_pair(const double* x, long n, long i, double* at_i, double* next) {
  const bool low = i + 2 <= n - i;
  const long need = low ? i + 2 : n - i;  // the smallest (low) or largest values that hold both ranks
  constexpr long SAMPLE = 2048;
  if (n < 8 * SAMPLE) {
    order_pair_by_heap(x, n, i, low, at_i, next);
    return;
  }
  std::vector<double> sample;
  const long stride = n / SAMPLE;
  for (long j = 0; j < n; j += stride) sample.push_back(x[j]);
  std::sort(sample.begin(), sample.end());
  const long size = static_cast<long>(sample.size());
  long r = static_cast<long>(static_cast<double>(need) / n * size * 1.25) + 16;
  if (r >= size) r = size - 1;
  const double bound = low ? sample[r] : sample[size - 1 - r];
  std::vector<double> gathered;
  gathered.reserve(static_cast<size_t>(need + need / 4 + 64));
  for (long j = 0; j < n; ++j)
    if (low ? x[j] <= bound : x[j] >= bound) gathered.push_back(x[j]);
  const long c = static_cast<long>(gathered.size());
  if (c < need) {
    order_pair_by_heap(x, n, i, low, at_i, next);
    return;
  }
  // Every value of the ranks' side is gathered: rank k of the samples is
  // rank k of the gathered (low), or as far from the top.
  const long k = low ? i : c - (n - i);
  std::nth_element(gathered.begin(), gathered.begin() + k, gathered.end());
  *at_i = gathered[static_cast<size_t>(k)];
  *next = *std::min_element(gathered.begin() + k + 1, gathered.end());
}

}  // namespace

double percentile(const double* x, long n, double p) {
  if (n <= 0) return 0.0;
  double at = p / 100.0 * (n - 1);
  long i = static_cast<long>(std::floor(at));
  if (i >= n - 1) return *std::max_element(x, x + n);
  double s_i, s_next;
  order_pair(x, n, i, &s_i, &s_next);
  return s_i + (at - i) * (s_next - s_i);
}

namespace {

// The loop of scale_percentile, cloned for AVX2 (see volume_units_loop).
NETWORK_LOOP_CLONES void percentile_loop(const double* x, long n, double lo, double hi, uint8_t* out) {
  for (long i = 0; i < n; ++i)
    out[i] = hi > lo ? to_unit(SPAN_LOW + (x[i] - lo) * (SPAN_HIGH - SPAN_LOW) / (hi - lo)) : SIGNAL_ZERO;
}

}  // namespace

void scale_percentile(const double* x, long n, uint8_t* out) {
  percentile_loop(x, n, percentile(x, n, 1.0), percentile(x, n, 99.0), out);
}
