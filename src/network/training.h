// SPDX-License-Identifier: GPL-3.0-or-later
// Training on random breaths.
#pragma once
#include <cstdint>

constexpr int MEAN_ERROR_WINDOW = 100;  // the steps of the mean error

// The running mean of the momentary error over the last 100 steps.
struct MeanError {
  double window[MEAN_ERROR_WINDOW] = {};  // the last momentary errors, used as a ring
  int16_t slot = 0;                       // the next slot of the ring
  double mean = 0;
};

// Menu "Retea", entry "Antrenare".
void cmd_train(void);
// A run of the given number of steps on the defined network, saving to
// chosen_path when automatic saving is on: the training box, the log, the
// saves and the new step count.
void train_network(int32_t steps_requested);
// One update on the current example: copies the example into the network,
// runs it forward and applies back-propagation with momentum.
void training_update(void);
// Turns the outputs into 0.9/0.1 in delta3 and returns the momentary error
// against target.
double momentary_error(void);
// Adds the momentary error of the given step (from 1) to the mean.
void mean_error_add(MeanError* mean, int32_t step, double momentary);
