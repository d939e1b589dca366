// SPDX-License-Identifier: GPL-3.0-or-later
// "Retea Noua" and "Parametri": the dimension and parameter dialogs on the
// prompt line and the random initial weights.
#include "network/creation.h"

#include <cstdlib>

#include "network/storage.h"
#include "ui/panel.h"
#include "ui/prompt.h"

namespace {

constexpr int16_t OUTPUTS_MIN = 11;
constexpr int16_t OUTPUTS_START = 7;  // below the minimum, so the question is asked
constexpr int32_t RAND_SPAN = 32767;

// Asks a dimension into *value; a typed value above the block limit is kept
// as the first unusable dimension instead of being narrowed to 16 bits.
// False (nothing stored) when Esc left the question.
bool ask_dimension(const char* question, int16_t* value) {
  prompt_question(question);
  long typed = read_long();
  if (typed == LONG_CANCELLED) return false;
  *value = typed > NETWORK_DIMENSION_MAX ? NETWORK_DIMENSION_MAX + 1 : static_cast<int16_t>(typed);
  return true;
}

// Asks a parameter into *value until it lies strictly between 0 and 1;
// false (nothing stored) when Esc left the question.
bool ask_fraction(const char* question, double* value) {
  double typed = 0;
  do {
    prompt_question(question);
    typed = read_real();
    if (typed == REAL_CANCELLED) return false;
  } while (!(typed > 0 && typed < 1));
  *value = typed;
  return true;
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

bool ask_learning_parameters(NetworkAnswers* a) {
  return ask_fraction("Parametrul Alfa :", &a->alpha) && ask_fraction("Parametrul Eta :", &a->eta);
}

bool ask_network_shape(NetworkAnswers* a) {
  bool answered = ask_dimension("Numarul de intrari :", &a->n_inputs) &&
                  ask_dimension("Numarul de neuroni de pe stratul 1 :", &a->n_hidden1) &&
                  ask_dimension("Numarul de neuroni de pe stratul 2 :", &a->n_hidden2);
  a->n_outputs = OUTPUTS_START;
  while (answered && a->n_outputs < OUTPUTS_MIN)
    answered = ask_dimension("Numarul de iesiri (minim 11) :", &a->n_outputs);
  answered = answered && ask_learning_parameters(a);
  clear_prompt_line();
  return answered;
}

void network_randomize(void) {
  for (int i = 0; i < NETWORK_ARRAY_COUNT; ++i) {
    const int previous = network_previous_index(i);
    if (previous >= 0) randomize_array(NETWORK_ARRAYS[i], NETWORK_ARRAYS[previous]);
  }
}

void cmd_new_network(void) {
  // The old network goes only once every answer is in: Esc before the last keeps it.
  NetworkAnswers a;
  if (!ask_network_shape(&a)) return;
  network_replace(a.n_inputs, a.n_hidden1, a.n_hidden2, a.n_outputs, a.alpha, a.eta);
  if (!network_reserve()) {
    clear_network_fields();  // the panel shows no network, as at start-up
    return;
  }
  network_randomize();
  net.steps_done = 0;
  draw_network_fields();
  show_free_memory();
}

void cmd_parameters(void) {
  NetworkAnswers a;
  bool answered = ask_learning_parameters(&a);
  clear_prompt_line();
  if (!answered) return;  // Esc: Alfa and Eta stay
  net.alpha = a.alpha;
  net.eta = a.eta;
}
