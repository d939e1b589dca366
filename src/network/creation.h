// Network creation and learning parameters.
#pragma once

void cmd_new_network(void);
void cmd_parameters(void);
