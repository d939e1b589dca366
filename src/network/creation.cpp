// "Retea Noua" and "Parametri": the dimension and parameter dialogs on the
// prompt line and the random initial weights.
#include "network/creation.h"

#include <cstdlib>

#include "network/storage.h"
#include "shell/panel.h"
#include "shell/prompt.h"

namespace {

constexpr int16_t OUTPUTS_MIN = 11;
constexpr int16_t OUTPUTS_START = 7;  // below the minimum, so the question is asked
constexpr int32_t RAND_SPAN = 32767;

// Asks a dimension; a typed value above the block limit is kept as the first
// unusable dimension instead of being narrowed to 16 bits.
int16_t ask_dimension(const char* question) {
  prompt_question(question);
  long typed = read_long();
  if (typed > NETWORK_DIMENSION_MAX) return NETWORK_DIMENSION_MAX + 1;
  return static_cast<int16_t>(typed);
}

// Asks a parameter until it lies strictly between 0 and 1.
double ask_fraction(const char* question) {
  double value = 0;
  do {
    prompt_question(question);
    value = read_real();
  } while (!(value > 0 && value < 1));
  return value;
}

// The next random weight: trunc(r * 32767 / 32768) / 32767 - 0.5.
double random_weight(void) {
  int32_t r = std::rand();
  int32_t whole = r * RAND_SPAN / (RAND_SPAN + 1);
  return whole / static_cast<double>(RAND_SPAN) - 0.5;
}

// Fills a stored array and its previous values, rows outer, columns inner.
void randomize_array(const NetworkArray& a, const NetworkArray& previous) {
  const int16_t cols = net.*a.cols;
  if (!a.rows) {
    for (int16_t j = 0; j < cols; ++j) (net.*a.vector)[j] = (net.*previous.vector)[j] = random_weight();
    return;
  }
  Matrix m = net.*a.matrix, prev = net.*previous.matrix;
  for (int16_t i = 0; i < net.*a.rows; ++i)
    for (int16_t j = 0; j < cols; ++j) m[i][j] = prev[i][j] = random_weight();
}

}  // namespace

void ask_learning_parameters(void) {
  net.alpha = 0;
  net.alpha = ask_fraction("Parametrul Alfa :");
  net.eta = 0;
  net.eta = ask_fraction("Parametrul Eta :");
}

void ask_network_shape(void) {
  net.n_inputs = ask_dimension("Numarul de intrari :");
  net.n_hidden1 = ask_dimension("Numarul de neuroni de pe stratul 1 :");
  net.n_hidden2 = ask_dimension("Numarul de neuroni de pe stratul 2 :");
  net.n_outputs = OUTPUTS_START;
  do {
    net.n_outputs = ask_dimension("Numarul de iesiri (minim 11) :");
  } while (net.n_outputs < OUTPUTS_MIN);
  ask_learning_parameters();
  clear_prompt_line();
}

void network_randomize(void) {
  for (int i = 0; i < NETWORK_ARRAY_COUNT; ++i) {
    const int previous = network_previous_index(i);
    if (previous >= 0) randomize_array(NETWORK_ARRAYS[i], NETWORK_ARRAYS[previous]);
  }
}

void cmd_new_network(void) {
  if (network_defined == 1) network_release();
  network_defined = 1;
  ask_network_shape();
  if (!network_reserve()) return;
  network_randomize();
  net.steps_done = 0;
  draw_network_fields();
  show_free_memory();
}

void cmd_parameters(void) { ask_learning_parameters(); }
