// SPDX-License-Identifier: GPL-3.0-or-later
// In-process helpers of the analysis tests: a headless screen with the main
// screen drawn, screen regions, the beep count, the recordings and a test network.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/signal.h"
#include "support/headless.h"
#include "support/run.h"
#include "support/screen.h"

// Starts headless graphics (once per program, with a beep log), clears the
// screen, draws the main screen and resets the analysis state.
void fresh_screen(void);
// True when the installed script has no key left.
bool keys_used_up(void);
// The number of beeps so far.
int beep_count(void);

// The pixels of a screen rectangle (inclusive), row by row.
std::vector<uint8_t> region(int left, int top, int right, int bottom);
std::vector<uint8_t> region(const WorkArea& a);
// The number of pixels of a rectangle that are not black.
int lit_pixels(int left, int top, int right, int bottom);
int lit_pixels(const WorkArea& a);
// One pixel of the screen.
int pixel(int x, int y);
// The prompt line's inside.
WorkArea prompt_area(void);
// What the prompt line looks like with this message at the message position.
std::vector<uint8_t> prompt_with_message(const char* text);
// What the prompt line looks like with this text at x.
std::vector<uint8_t> prompt_with_text(int x, const char* text);

// A clean wave: linear ramps between the given extremes (sample, value),
// level before the first and after the last.
void clean_wave(const std::vector<std::pair<int, int>>& extremes);
// The clean wave of the segmentation tests: minima at 100, 500, 900, 1300
// (28) and maxima at 300, 700, 1100 (228).
void the_clean_wave(void);

// The path of a file of the real recordings.
std::string recording(const std::string& name);

// Defines a network of n inputs (8 and 8 hidden, 11 outputs) with zero
// weights and example_input filled with fill; releases the one before.
void define_test_network(int n_inputs, double fill);
// Releases the test network.
void release_test_network(void);
// example_input as a vector.
std::vector<double> example_inputs(void);
