// SPDX-License-Identifier: GPL-3.0-or-later
// Network creation and learning parameters.
#pragma once
#include <cstdint>

void cmd_new_network(void);
void cmd_parameters(void);

// The answers of the dimension and parameter dialogs.
struct NetworkAnswers {
  int16_t n_inputs = 0, n_hidden1 = 0, n_hidden2 = 0, n_outputs = 0;
  double alpha = 0, eta = 0;
};
// The dimension dialog (outputs asked again below 11), then the parameters,
// then the prompt line cleared; false when Esc left a question.
bool ask_network_shape(NetworkAnswers* a);
// Asks Alfa, then Eta, each until it lies strictly between 0 and 1; false
// when Esc left a question (the line is not cleared).
bool ask_learning_parameters(NetworkAnswers* a);
// Random weights and biases, each copied into its previous-value array.
void network_randomize(void);
