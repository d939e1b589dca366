// SPDX-License-Identifier: GPL-3.0-or-later
// The network record, its flags, the far-heap blocks of its arrays, the
// memory check, the input-count rule and the network cells of the panel.
#include "network/storage.h"

#include <cmath>
#include <cstdio>

#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/text.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/screen.h"

Network net;
int16_t network_defined = 0;
uint8_t alloc_failed = 0;

namespace {

constexpr unsigned long BLOCK_LIMIT = 65535UL;    // bytes in one far block
constexpr unsigned long ROW_REFERENCE_BYTES = 4;  // what a row reference counts for
constexpr int POWER_RULE_STEPS = 10;              // 2^0 .. 2^9 inputs for 'f' and 'c'

// A far block of count elements of size bytes each, or null (alloc_failed set)
// when the count is not positive, the block would pass the limit, or the heap refuses.
void* alloc_block(int16_t count, unsigned long counted_size, unsigned long real_size) {
  void* block = nullptr;
  if (count > 0 && static_cast<unsigned long>(count) * counted_size <= BLOCK_LIMIT) {
    block = farmalloc(static_cast<unsigned long>(count) * real_size);
  }
  if (!block) alloc_failed = 1;
  return block;
}

// Draws one value cell of the network section in white.
void draw_value(int x, int y, const char* text) {
  setcolor(getmaxcolor());
  outtextxy(x, y, text);
}

}  // namespace

// ---- Blocks ----------------------------------------------------------------

Vector alloc_vector(int16_t n) { return static_cast<Vector>(alloc_block(n, sizeof(double), sizeof(double))); }

Matrix alloc_matrix(int16_t rows, int16_t cols) {
  Matrix m = static_cast<Matrix>(alloc_block(rows, ROW_REFERENCE_BYTES, sizeof(double*)));
  if (!m) return nullptr;
  for (int16_t i = 0; i < rows; ++i) m[i] = alloc_vector(cols);
  return m;
}

void free_vector(Vector v) {
  if (v) farfree(v);
}

void free_matrix(Matrix m, int16_t rows) {
  if (!m) return;
  for (int16_t i = 0; i < rows; ++i) free_vector(m[i]);
  farfree(m);
}

uint32_t vector_bytes(int16_t n) { return 8u * static_cast<uint32_t>(n) + 4u; }

uint32_t matrix_bytes(int16_t rows, int16_t cols) {
  return (8u * static_cast<uint32_t>(cols) + 4u) * static_cast<uint32_t>(rows) + 4u;
}

// ---- The network's storage -------------------------------------------------

// The bytes an array counts for in the memory estimate.
static uint32_t estimate_term(const NetworkArray& a) {
  const int16_t cols = net.*a.cols;
  switch (a.estimate) {
    case ESTIMATE_OWN: return a.rows ? matrix_bytes(net.*a.rows, cols) : vector_bytes(cols);
    case ESTIMATE_COLUMN: return matrix_bytes(cols, 1);
    case ESTIMATE_NONE: break;
  }
  return 0;
}

uint32_t network_memory_need(void) {
  uint32_t need = 0;
  for (const NetworkArray& a : NETWORK_ARRAYS) need += estimate_term(a);
  return need;
}

void network_allocate(void) {
  for (const NetworkArray& a : NETWORK_ARRAYS) {
    if (a.rows) {
      net.*a.matrix = alloc_matrix(net.*a.rows, net.*a.cols);
    } else {
      net.*a.vector = alloc_vector(net.*a.cols);
    }
  }
  // The generator writes only the first 11 target positions; the rest are 0.1 (a 0 bit).
  if (net.example_target) {
    for (int16_t k = 0; k < net.n_outputs; ++k) net.example_target[k] = 0.1;
  }
}

void network_release(void) {
  for (int i = NETWORK_ARRAY_COUNT - 1; i >= 0; --i) {
    const NetworkArray& a = NETWORK_ARRAYS[i];
    if (a.rows) {
      free_matrix(net.*a.matrix, net.*a.rows);
      net.*a.matrix = nullptr;
    } else {
      free_vector(net.*a.vector);
      net.*a.vector = nullptr;
    }
  }
}

void network_replace(int16_t n_inputs, int16_t n_hidden1, int16_t n_hidden2, int16_t n_outputs, double alpha,
                     double eta) {
  if (network_defined == 1) network_release();
  network_defined = 1;
  net.n_inputs = n_inputs;
  net.n_hidden1 = n_hidden1;
  net.n_hidden2 = n_hidden2;
  net.n_outputs = n_outputs;
  net.alpha = alpha;
  net.eta = eta;
}

// Beeps and says that memory is short.
static void memory_short(void) { refuse(MSG_NO_MEMORY); }

bool network_reserve(void) {
  uint32_t free_bytes = static_cast<uint32_t>(farcoreleft());
  if (free_bytes < network_memory_need()) {
    memory_short();
    network_defined = 0;
    return false;
  }
  // A failure left over from elsewhere must not be taken for one of this allocation.
  alloc_failed = 0;
  network_allocate();
  if (alloc_failed == 1) {
    network_release();
    memory_short();
    alloc_failed = 0;
    network_defined = 0;
    return false;
  }
  return true;
}

uint32_t network_bytes_held(void) {
  if (network_defined != 1) return 0;
  uint32_t held = 0;
  for (const NetworkArray& a : NETWORK_ARRAYS) {
    uint32_t row = 8u * static_cast<uint32_t>(net.*a.cols);
    held += a.rows ? static_cast<uint32_t>(net.*a.rows) * (row + sizeof(double*)) : row;
  }
  return held;
}

bool input_count_ok(void) {
  for (int k = 0; k < POWER_RULE_STEPS; ++k) {
    if (net.n_inputs == static_cast<int>(std::pow(2.0, k))) return true;
  }
  refuse(MSG_INPUTS_NOT_POWER_OF_2);
  return false;
}

// ---- Status panel ----------------------------------------------------------

void clear_network_fields(void) {
  setfillstyle(SOLID_FILL, getbkcolor());
  clear_panel_cell(STEPS_CELL_DX, ROW_STEPS);
  bar(getmaxx() - NETWORK_VALUE_DX, ROW_INPUTS - 1, getmaxx() - 7, ROW_ETA + 9);
  setfillstyle(SOLID_FILL, LIGHTGRAY);
}

void draw_network_fields(void) {
  int maxx = getmaxx();
  clear_network_fields();
  char text[32];
  const int x = maxx - NETWORK_VALUE_DX;
  // Without a network only the learning parameters have values to show.
  if (network_defined == 1) {
    const int counts[] = {net.n_inputs, net.n_outputs, net.n_hidden1, net.n_hidden2};
    const int count_rows[] = {ROW_INPUTS, ROW_OUTPUTS, ROW_HIDDEN1, ROW_HIDDEN2};
    for (int i = 0; i < 4; ++i) {
      std::snprintf(text, sizeof text, "%4d", counts[i]);
      draw_value(x, count_rows[i], text);
    }
    std::snprintf(text, sizeof text, "%6ld", static_cast<long>(net.steps_done));
    draw_value(maxx - STEPS_VALUE_DX, ROW_STEPS, text);
  }
  std::snprintf(text, sizeof text, "%3.2f", net.alpha);
  draw_value(x, ROW_ALPHA, text);
  std::snprintf(text, sizeof text, "%3.2f", net.eta);
  draw_value(x, ROW_ETA, text);
}
