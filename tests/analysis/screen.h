// In-process helpers of the analysis tests: a headless screen with the main
// screen drawn, key scripts, screen regions, the beep count and a scratch
// working directory.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/signal.h"
#include "support/run.h"

// Starts headless graphics (once per program, with a beep log), clears the
// screen, draws the main screen and resets the analysis state.
void fresh_screen(void);
// Installs a key script; the test fails when it is malformed.
void keys(const std::string& script);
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

// Runs the test in a fresh scratch directory as the working directory.
struct InScratchDir {
  ScratchDir dir;
  std::filesystem::path before;
  InScratchDir();
  ~InScratchDir();
};

// The path of a file of the real recordings.
std::string recording(const std::string& name);

// The text drawn in the 8x8 font from (x, y) on, up to the first cell that
// holds no glyph; pixels of colour background count as empty.
std::string text_at(const Screen& s, int x, int y, int background);
// The same on the screen now.
std::string text_at(int x, int y, int background);
// The screen now as a Screen.
Screen screen_now(void);

// Defines a network of n inputs (8 and 8 hidden, 11 outputs) with zero
// weights and example_input filled with fill; releases the one before.
void define_test_network(int n_inputs, double fill);
// Releases the test network.
void release_test_network(void);
// example_input as a vector.
std::vector<double> example_inputs(void);
