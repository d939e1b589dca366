// SPDX-License-Identifier: GPL-3.0-or-later
// The forward pass through the three computing layers and the decoding of
// the output code.
#include "network/forward.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "network/storage.h"

namespace {

// exp that gives the largest double instead of infinity when it overflows.
double saturating_exp(double x) {
  double e = std::exp(x);
  return std::isinf(e) ? DBL_MAX : e;
}

// Four doubles in one register (AVX2) or two (SSE2); loaded from any address.
typedef double Lanes __attribute__((vector_size(32)));
constexpr int LANES = 4;

// The sums of 4 * count destinations from first on into dest: each sum
// starts at 0 and takes its terms in ascending i, in a register.
template <int count>
inline void block_sums(const double* source, int16_t n_source, Matrix w, int16_t first, double* dest) {
  Lanes acc[count];
  for (int v = 0; v < count; ++v) acc[v] = Lanes{0, 0, 0, 0};
  for (int16_t i = 0; i < n_source; ++i) {
    const double* row = w[i] + first;
    const double x = source[i];
    const Lanes xs = {x, x, x, x};
    for (int v = 0; v < count; ++v) {
      Lanes weights;
      std::memcpy(&weights, row + LANES * v, sizeof weights);  // any alignment
      acc[v] = acc[v] + weights * xs;
    }
  }
  std::memcpy(dest + first, acc, sizeof acc);
}

// The same for one destination.
inline void single_sum(const double* source, int16_t n_source, Matrix w, int16_t j, double* dest) {
  double acc = 0;
  for (int16_t i = 0; i < n_source; ++i) acc = acc + w[i][j] * source[i];
  dest[j] = acc;
}

// One layer: dest[j] = logistic(sum over i of w[i][j] * source[i] + b[j]).
// Every sum takes its terms in ascending i; the destinations are summed
// sixteen at a time in registers (then eight, four, one by one), each block reading
// its part of every row. Built with -O3 (CMakeLists.txt) and cloned for AVX2.
NETWORK_LOOP_CLONES void layer(const double* source, int16_t n_source, Matrix w, const double* b,
                               double* dest, int16_t n_dest) {
  int16_t j = 0;
  for (; j + 4 * LANES <= n_dest; j = static_cast<int16_t>(j + 4 * LANES))
    block_sums<4>(source, n_source, w, j, dest);
  if (j + 2 * LANES <= n_dest) {
    block_sums<2>(source, n_source, w, j, dest);
    j = static_cast<int16_t>(j + 2 * LANES);
  }
  if (j + LANES <= n_dest) {
    block_sums<1>(source, n_source, w, j, dest);
    j = static_cast<int16_t>(j + LANES);
  }
  for (; j < n_dest; ++j) single_sum(source, n_source, w, j, dest);
  for (int16_t k = 0; k < n_dest; ++k) dest[k] = 1 / (1 + saturating_exp((-b[k]) - dest[k]));
}

}  // namespace

void forward_pass(void) {
  for (int l = 1; l <= NETWORK_LAYERS; ++l) {
    const NetworkLayer x = network_layer(l);
    layer(x.source, x.n_source, x.weights, x.biases, x.activations, x.n);
  }
}

void decode_outputs(double* code, const double* outputs) {
  for (int16_t k = 0; k < net.n_outputs; ++k) {
    code[k] = std::trunc(outputs[k] * 10) >= 5 ? 1.0 : 0.0;
  }
}
