// SPDX-License-Identifier: GPL-3.0-or-later
// The network record, its flags, its 22 arrays and the far-heap operations
// that allocate them.
#pragma once
#include <cstdint>

typedef double* Vector;   // one block of n doubles
typedef double** Matrix;  // a block of row references plus one block per row; [source][destination]

struct Network {
  int16_t n_inputs = 0;
  int16_t n_hidden1 = 0;
  int16_t n_hidden2 = 0;
  int16_t n_outputs = 0;
  double alpha = 0;
  double eta = 0;
  int32_t steps_done = 0;
  // The 22 arrays, in allocation order.
  Vector example_input = nullptr;
  Vector example_target = nullptr;
  Vector act0 = nullptr;
  Matrix w1_prev = nullptr;
  Matrix w1 = nullptr;
  Vector b1_prev = nullptr;
  Vector b1 = nullptr;
  Vector act1 = nullptr;
  Vector delta1 = nullptr;
  Matrix w2_prev = nullptr;
  Matrix w2 = nullptr;
  Vector b2_prev = nullptr;
  Vector b2 = nullptr;
  Vector act2 = nullptr;
  Vector delta2 = nullptr;
  Matrix w3_prev = nullptr;
  Matrix w3 = nullptr;
  Vector b3_prev = nullptr;
  Vector b3 = nullptr;
  Vector act3 = nullptr;
  Vector delta3 = nullptr;
  Vector target = nullptr;
};

extern Network net;

// ---- The table of the 22 arrays ----------------------------------------------

// What an array holds in its layer (layer 0 is the input, 3 the output).
enum ArrayRole : uint8_t {
  ROLE_EXAMPLE_INPUT,   // the current example, as written by its generator
  ROLE_EXAMPLE_TARGET,  // the current example's desired code
  ROLE_ACTIVATIONS,
  ROLE_WEIGHTS_PREV,  // the weights before the last update
  ROLE_WEIGHTS,       // [source neuron of the layer below][neuron of this layer]
  ROLE_BIASES_PREV,
  ROLE_BIASES,
  ROLE_DELTAS,
  ROLE_TARGET,  // the training copy of the desired code
};

// How the fixed memory estimate counts an array: by its own bytes, as a
// matrix of its length by one column, or not at all.
enum EstimateTerm : uint8_t { ESTIMATE_OWN, ESTIMATE_COLUMN, ESTIMATE_NONE };

// One dimension of the network record.
typedef int16_t Network::*Dimension;

// One of the 22 arrays: its name, layer and role, rows x columns (rows null
// for a vector), the member that holds it (vector or matrix) and its term of
// the memory estimate.
struct NetworkArray {
  const char* name;
  int8_t layer;
  ArrayRole role;
  Dimension rows;
  Dimension cols;
  Vector Network::*vector;
  Matrix Network::*matrix;
  EstimateTerm estimate;
};

constexpr int NETWORK_ARRAY_COUNT = 22;

// clang-format off
// The 22 arrays in allocation order.
inline constexpr NetworkArray NETWORK_ARRAYS[NETWORK_ARRAY_COUNT] = {
  {"example_input", 0, ROLE_EXAMPLE_INPUT, nullptr, &Network::n_inputs, &Network::example_input, nullptr, ESTIMATE_COLUMN},
  {"example_target", 3, ROLE_EXAMPLE_TARGET, nullptr, &Network::n_outputs, &Network::example_target, nullptr, ESTIMATE_NONE},
  {"act0", 0, ROLE_ACTIVATIONS, nullptr, &Network::n_inputs, &Network::act0, nullptr, ESTIMATE_OWN},
  {"w1_prev", 1, ROLE_WEIGHTS_PREV, &Network::n_inputs, &Network::n_hidden1, nullptr, &Network::w1_prev, ESTIMATE_OWN},
  {"w1", 1, ROLE_WEIGHTS, &Network::n_inputs, &Network::n_hidden1, nullptr, &Network::w1, ESTIMATE_OWN},
  {"b1_prev", 1, ROLE_BIASES_PREV, nullptr, &Network::n_hidden1, &Network::b1_prev, nullptr, ESTIMATE_OWN},
  {"b1", 1, ROLE_BIASES, nullptr, &Network::n_hidden1, &Network::b1, nullptr, ESTIMATE_OWN},
  {"act1", 1, ROLE_ACTIVATIONS, nullptr, &Network::n_hidden1, &Network::act1, nullptr, ESTIMATE_OWN},
  {"delta1", 1, ROLE_DELTAS, nullptr, &Network::n_hidden1, &Network::delta1, nullptr, ESTIMATE_OWN},
  {"w2_prev", 2, ROLE_WEIGHTS_PREV, &Network::n_hidden1, &Network::n_hidden2, nullptr, &Network::w2_prev, ESTIMATE_OWN},
  {"w2", 2, ROLE_WEIGHTS, &Network::n_hidden1, &Network::n_hidden2, nullptr, &Network::w2, ESTIMATE_OWN},
  {"b2_prev", 2, ROLE_BIASES_PREV, nullptr, &Network::n_hidden2, &Network::b2_prev, nullptr, ESTIMATE_OWN},
  {"b2", 2, ROLE_BIASES, nullptr, &Network::n_hidden2, &Network::b2, nullptr, ESTIMATE_OWN},
  {"act2", 2, ROLE_ACTIVATIONS, nullptr, &Network::n_hidden2, &Network::act2, nullptr, ESTIMATE_OWN},
  {"delta2", 2, ROLE_DELTAS, nullptr, &Network::n_hidden2, &Network::delta2, nullptr, ESTIMATE_OWN},
  {"w3_prev", 3, ROLE_WEIGHTS_PREV, &Network::n_hidden2, &Network::n_outputs, nullptr, &Network::w3_prev, ESTIMATE_OWN},
  {"w3", 3, ROLE_WEIGHTS, &Network::n_hidden2, &Network::n_outputs, nullptr, &Network::w3, ESTIMATE_OWN},
  {"b3_prev", 3, ROLE_BIASES_PREV, nullptr, &Network::n_outputs, &Network::b3_prev, nullptr, ESTIMATE_OWN},
  {"b3", 3, ROLE_BIASES, nullptr, &Network::n_outputs, &Network::b3, nullptr, ESTIMATE_OWN},
  {"act3", 3, ROLE_ACTIVATIONS, nullptr, &Network::n_outputs, &Network::act3, nullptr, ESTIMATE_OWN},
  {"delta3", 3, ROLE_DELTAS, nullptr, &Network::n_outputs, &Network::delta3, nullptr, ESTIMATE_OWN},
  {"target", 3, ROLE_TARGET, nullptr, &Network::n_outputs, &Network::target, nullptr, ESTIMATE_OWN},
};
// clang-format on

// The index in NETWORK_ARRAYS of the array of that layer and role, or -1.
constexpr int network_array_index(int layer, ArrayRole role) {
  for (int i = 0; i < NETWORK_ARRAY_COUNT; ++i) {
    if (NETWORK_ARRAYS[i].layer == layer && NETWORK_ARRAYS[i].role == role) return i;
  }
  return -1;
}

// The index of the previous-value array of a stored array (the weights and
// biases, the only arrays the file holds and the randomisation fills), or -1.
constexpr int network_previous_index(int i) {
  const NetworkArray& a = NETWORK_ARRAYS[i];
  if (a.role == ROLE_WEIGHTS) return network_array_index(a.layer, ROLE_WEIGHTS_PREV);
  if (a.role == ROLE_BIASES) return network_array_index(a.layer, ROLE_BIASES_PREV);
  return -1;
}

// One computing layer (1 .. 3) as the passes see it: its source is the
// activations of the layer below, whose error terms are source_delta (null
// for the input layer).
struct NetworkLayer {
  Vector source;
  int16_t n_source;
  Matrix weights, weights_prev;
  Vector biases, biases_prev, activations, deltas, source_delta;
  int16_t n;
};
constexpr int NETWORK_LAYERS = 3;

// Where the arrays of one computing layer sit in the table.
struct NetworkLayerIndex {
  int source, source_delta, weights, weights_prev, biases, biases_prev, activations, deltas;
};

// The table positions of computing layer l's arrays (source_delta -1 for layer 1).
constexpr NetworkLayerIndex network_layer_index(int l) {
  return {network_array_index(l - 1, ROLE_ACTIVATIONS), network_array_index(l - 1, ROLE_DELTAS),
          network_array_index(l, ROLE_WEIGHTS),         network_array_index(l, ROLE_WEIGHTS_PREV),
          network_array_index(l, ROLE_BIASES),          network_array_index(l, ROLE_BIASES_PREV),
          network_array_index(l, ROLE_ACTIVATIONS),     network_array_index(l, ROLE_DELTAS)};
}

inline constexpr NetworkLayerIndex NETWORK_LAYER_INDEX[NETWORK_LAYERS + 1] = {
    {}, network_layer_index(1), network_layer_index(2), network_layer_index(3)};

// The arrays of computing layer l (1 .. NETWORK_LAYERS) of the network in
// memory; inline, so the passes pay no more than the loads.
inline NetworkLayer network_layer(int l) {
  const NetworkLayerIndex& x = NETWORK_LAYER_INDEX[l];
  const auto vector_at = [](int i) { return i < 0 ? nullptr : net.*NETWORK_ARRAYS[i].vector; };
  const auto matrix_at = [](int i) { return net.*NETWORK_ARRAYS[i].matrix; };
  return {vector_at(x.source),       net.*NETWORK_ARRAYS[x.source].cols,
          matrix_at(x.weights),      matrix_at(x.weights_prev),
          vector_at(x.biases),       vector_at(x.biases_prev),
          vector_at(x.activations),  vector_at(x.deltas),
          vector_at(x.source_delta), net.*NETWORK_ARRAYS[x.activations].cols};
}
// 1 while a network is defined (all 22 arrays allocated with its dimensions).
extern int16_t network_defined;
// 1 when an allocation failed since the flag was last cleared.
extern uint8_t alloc_failed;

// A vector of n doubles, or null (alloc_failed set); 0 bytes count as a failure.
Vector alloc_vector(int16_t n);
// A matrix of rows x cols, or null; a failed row stays null and sets alloc_failed.
Matrix alloc_matrix(int16_t rows, int16_t cols);
void free_vector(Vector v);
void free_matrix(Matrix m, int16_t rows);
uint32_t vector_bytes(int16_t n);
uint32_t matrix_bytes(int16_t rows, int16_t cols);

// The largest dimension one block can hold (a vector or row of doubles).
constexpr int16_t NETWORK_DIMENSION_MAX = 8191;
// The memory estimate of the current dimensions, in bytes.
uint32_t network_memory_need(void);

// Allocates the 22 arrays with the current dimensions (alloc_failed tells).
void network_allocate(void);
// Releases the 22 arrays in reverse order, with the current dimensions.
void network_release(void);
// Puts a new network in place of the one in memory: its arrays released, the
// new dimensions and learning parameters taken, nothing reserved yet.
void network_replace(int16_t n_inputs, int16_t n_hidden1, int16_t n_hidden2, int16_t n_outputs, double alpha,
                     double eta);
// The memory check and allocation of a new network; true on success.
bool network_reserve(void);
// The input-count rule for the kinds 'f' and 'c'; false (with its beep and
// message) when n_inputs is not a power of two up to 512.
bool input_count_ok(void);
// The far-heap bytes the arrays of the defined network hold (0 without one):
// what its release gives back.
uint32_t network_bytes_held(void);
// Clears the seven network cells of the status panel, as at start-up.
void clear_network_fields(void);
// Clears and redraws the seven network cells of the status panel (only Alfa
// and Eta when no network is defined).
void draw_network_fields(void);
