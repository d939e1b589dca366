// The network record, its flags, its 22 arrays and the far-heap operations
// that allocate them.
#pragma once
#include <cstdint>

typedef double* Vector;    // one block of n doubles
typedef double** Matrix;   // a block of row references plus one block per row; [source][destination]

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
// The memory check and allocation of a new network; true on success.
bool network_reserve(void);
// The input-count rule for the kinds 'f' and 'c'; false (with its beep and
// message) when n_inputs is not a power of two up to 512.
bool input_count_ok(void);
// Clears and redraws the seven network cells of the status panel (only Alfa
// and Eta when no network is defined).
void draw_network_fields(void);
