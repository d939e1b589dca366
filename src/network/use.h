// SPDX-License-Identifier: GPL-3.0-or-later
// Use and demonstration of the network, and the classification of one example.
#pragma once
#include <cstdint>

void cmd_use(void);
void cmd_demonstration(void);
// Classifies example_input (a new random example first when generate is not
// 0) and shows the answer in the shape panel.
void classify_example(int16_t generate);

// Called for one breath of the demonstration's sweep with its three
// durations in samples; returns false to end the sweep.
typedef bool (*DemoVisit)(int16_t inspiration, int16_t plateau, int16_t expiration, void* context);
// Walks the demonstration's grid of durations for the given number of
// inputs and steps per class, in the order inspiration, plateau, expiration.
void demonstration_sweep(int16_t n_inputs, int16_t steps_per_class, DemoVisit visit, void* context);
