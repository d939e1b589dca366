// Use and demonstration of the network, and the classification of one example.
#pragma once
#include <cstdint>

void cmd_use(void);
void cmd_demonstration(void);
// Classifies example_input (a new random example first when generate is not
// 0) and shows the answer in the shape panel.
void classify_example(int16_t generate);
