// SPDX-License-Identifier: GPL-3.0-or-later
// In-process helpers of the analysis tests.
#include "support/analysis_screen.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "analysis/indices.h"
#include "network/storage.h"
#include "platform/graphics.h"
#include "platform/script.h"
#include "platform/session.h"
#include "platform/text.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {
// Runs the analysis screen inside the test process and reads the results back from the
// framebuffer, the beep log and the global network. fresh_screen comes first, because it starts
// the session that the drawing and pixel helpers work on. The wave helpers then overwrite
// AnalysisSignal, and the network helpers rebuild the global net, so one test's state reaches the
// next unless it is set again. LogPath links the session to beep_count, and once filled it marks
// the session as started.
std::string LogPath;

// Removes the beep log at the end of the program.
void remove_log(void) { std::filesystem::remove(LogPath); }

// Starts the session once: headless, virtual clock, a log for the beeps.
void start_session(void) {
  if (!LogPath.empty()) return;
  std::random_device random;
  LogPath = std::filesystem::temp_directory_path() / ("analysis_test_" + std::to_string(random()) + ".log");
  std::atexit(remove_log);
  std::string log = LogPath;
  const char* argv[] = {"respiro", "--headless", "--log", log.c_str()};
  // On failure ASSERT_EQ returns from this function only, and for that it needs a void function;
  // fresh_screen still carries on.
  ASSERT_EQ(session_parse(4, const_cast<char**>(argv)), -1);
}
}  // namespace

void fresh_screen(void) {
  start_session();
  respiratory_indices = RespiratoryIndices{};
  std::memset(AnalysisSignal, SIGNAL_ZERO, sizeof AnalysisSignal);
  start_main_screen();
  install_keys("");
}

bool keys_used_up(void) { return !script_kbhit(); }

int beep_count(void) {
  // The log is read from its start on each call, so the count covers the whole program and a test
  // has to compare two counts. A log that cannot be opened gives 0.
  std::ifstream in(LogPath);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line == "beep";
  return n;
}

std::vector<uint8_t> region(int left, int top, int right, int bottom) {
  std::vector<uint8_t> out;
  const uint8_t* p = framebuffer_pixels();
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) out.push_back(p[y * SCREEN_WIDTH + x]);
  return out;
}

std::vector<uint8_t> region(const WorkArea& a) { return region(a.left, a.top, a.right, a.bottom); }

int lit_pixels(int left, int top, int right, int bottom) {
  int n = 0;
  for (uint8_t v : region(left, top, right, bottom)) n += v != 0;
  return n;
}

int lit_pixels(const WorkArea& a) { return lit_pixels(a.left, a.top, a.right, a.bottom); }

int pixel(int x, int y) { return framebuffer_pixels()[y * SCREEN_WIDTH + x]; }

// On a 640 by 480 screen this is x 7 to 487 and y 456 to 472.
WorkArea prompt_area(void) { return {7, getmaxy() - 23, getmaxx() - 152, getmaxy() - 7}; }

std::vector<uint8_t> prompt_with_text(int x, const char* text) {
  viewporttype v;
  getviewsettings(&v);
  int colour = getcolor();
  // getimage and putimage count from the viewport's corner, so the full viewport must be set
  // before the area is saved and stay until it is put back. The caller's viewport and colour
  // return last.
  set_full_viewport();
  WorkArea a = prompt_area();
  std::vector<uint8_t> image(imagesize(a.left, a.top, a.right, a.bottom));
  getimage(a.left, a.top, a.right, a.bottom, image.data());
  clear_prompt_line();
  prompt_draw(x, text);
  std::vector<uint8_t> out = region(a);
  putimage(a.left, a.top, image.data(), COPY_PUT);
  setviewport(v.left, v.top, v.right, v.bottom, v.clip);
  setcolor(colour);
  return out;
}

std::vector<uint8_t> prompt_with_message(const char* text) { return prompt_with_text(MESSAGE_X, text); }

// Needs at least one point, with the samples in rising order and the values within 0 to 255.
void clean_wave(const std::vector<std::pair<int, int>>& e) {
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) {
    int v;
    if (i <= e.front().first) {
      v = e.front().second;
    } else if (i >= e.back().first) {
      v = e.back().second;
    } else {
      // Here i lies strictly between the first and last points, so the search stops inside the
      // list.
      size_t k = 1;
      while (e[k].first < i) ++k;
      const auto& a = e[k - 1];
      const auto& b = e[k];
      // Multiplying before dividing keeps the integer slope from being cut to 0. Between (100, 28)
      // and (300, 228), sample 150 gives 28 + 200 * 50 / 200 = 78.
      v = a.second + (b.second - a.second) * (i - a.first) / (b.first - a.first);
    }
    AnalysisSignal[i] = static_cast<uint8_t>(v);
  }
}

void the_clean_wave(void) {
  clean_wave({{0, 128},
              {100, 28},
              {300, 228},
              {500, 28},
              {700, 228},
              {900, 28},
              {1100, 228},
              {1300, 28},
              {1400, 128}});
}

std::string recording(const std::string& name) { return source_dir() + "/tests/data/recordings/" + name; }

namespace {
// Sets every element of a matrix to 0.
void zero_matrix(double** m, int rows, int cols) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) m[r][c] = 0.0;
}
// Sets every element of a vector to a value.
void fill_vector(double* v, int n, double value) {
  for (int i = 0; i < n; ++i) v[i] = value;
}
}  // namespace

void define_test_network(int n_inputs, double fill) {
  // The earlier network has to go before its sizes and pointers in net are overwritten.
  release_test_network();
  net.n_inputs = static_cast<int16_t>(n_inputs);
  net.n_hidden1 = 8;
  net.n_hidden2 = 8;
  net.n_outputs = 11;
  // Cleared so that the check below reports this allocation alone. If it fails, the function
  // returns with network_defined still 0, and a later release leaves the network alone.
  alloc_failed = 0;
  network_allocate();
  ASSERT_EQ(alloc_failed, 0);
  zero_matrix(net.w1, net.n_inputs, net.n_hidden1);
  zero_matrix(net.w1_prev, net.n_inputs, net.n_hidden1);
  zero_matrix(net.w2, net.n_hidden1, net.n_hidden2);
  zero_matrix(net.w2_prev, net.n_hidden1, net.n_hidden2);
  zero_matrix(net.w3, net.n_hidden2, net.n_outputs);
  zero_matrix(net.w3_prev, net.n_hidden2, net.n_outputs);
  for (double* v : {net.b1, net.b1_prev, net.act1, net.delta1}) fill_vector(v, net.n_hidden1, 0.0);
  for (double* v : {net.b2, net.b2_prev, net.act2, net.delta2}) fill_vector(v, net.n_hidden2, 0.0);
  for (double* v : {net.b3, net.b3_prev, net.act3, net.delta3, net.target, net.example_target})
    fill_vector(v, net.n_outputs, 0.0);
  fill_vector(net.act0, net.n_inputs, 0.0);
  fill_vector(net.example_input, net.n_inputs, fill);
  network_defined = 1;
}

void release_test_network(void) {
  if (network_defined == 1) network_release();
  // Clearing the flag makes a second call do nothing.
  network_defined = 0;
}

std::vector<double> example_inputs(void) {
  return std::vector<double>(net.example_input, net.example_input + net.n_inputs);
}
