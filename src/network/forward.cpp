// The forward pass through the three computing layers and the decoding of
// the output code.
#include "network/forward.h"

#include <cfloat>
#include <cmath>

#include "network/storage.h"

namespace {

// exp that gives the largest double instead of infinity when it overflows.
double saturating_exp(double x) {
  double e = std::exp(x);
  return std::isinf(e) ? DBL_MAX : e;
}

// One layer: dest[j] = logistic(sum over i of w[i][j] * source[i] + b[j]).
// The destination element is the accumulator; every sum takes its terms in
// ascending i, row by row of the weights, so each row is read in one sweep.
// The file is built with the loop vectorizer (CMakeLists.txt): the inner
// loop runs over contiguous rows.
void layer(const double* source, int16_t n_source, Matrix w, const double* b, double* dest, int16_t n_dest) {
  for (int16_t j = 0; j < n_dest; ++j) dest[j] = 0;
  for (int16_t i = 0; i < n_source; ++i) {
    const double* row = w[i];
    const double x = source[i];
    for (int16_t j = 0; j < n_dest; ++j) dest[j] = dest[j] + row[j] * x;
  }
  for (int16_t j = 0; j < n_dest; ++j) dest[j] = 1 / (1 + saturating_exp((-b[j]) - dest[j]));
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
