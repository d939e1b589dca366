// Network creation and learning parameters.
#pragma once

void cmd_new_network(void);
void cmd_parameters(void);

// The dimension dialog (outputs asked again below 11), then the parameters.
void ask_network_shape(void);
// Asks Alfa, then Eta, each until it lies strictly between 0 and 1.
void ask_learning_parameters(void);
// Random weights and biases, each copied into its previous-value array.
void network_randomize(void);
