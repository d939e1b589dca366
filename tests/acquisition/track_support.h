// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for running the tracking in the test process: a headless session
// with a virtual clock and an event log, key scripts, sample files and
// pictures of the prompt line.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/signal.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/script.h"
#include "platform/session.h"
#include "platform/text.h"
#include "support/headless.h"
#include "support/run.h"
#include "support/screen.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace track {

// The upper work area of a 640x480 screen.
constexpr int LEFT = 12, TOP = 27, RIGHT = 639 * 3 / 4, BOTTOM = 479 / 2 - 4;
constexpr int PAGE = 6000;

// The session of the test process: headless, virtual clock, one event log.
inline const std::string& log_path() {
  static ScratchDir dir;
  static std::string path = dir.file("events.log");
  static bool started = false;
  if (!started) {
    started = true;
    const char* argv[] = {"respiro", "--headless", "--log", path.c_str()};
    EXPECT_EQ(session_parse(4, const_cast<char**>(argv)), -1);
  }
  return path;
}

// The number of error tones logged so far.
inline int beeps() {
  std::string log = read_file(log_path());
  int n = 0;
  for (size_t p = log.find("beep"); p != std::string::npos; p = log.find("beep", p + 1)) ++n;
  return n;
}

// A fresh program: graphics started, initial state, the clock at a time of day.
inline void reset_world(int hour = 10, int minute = 0, int second = 0) {
  log_path();
  clock_configure(true, 2026, 12, 22, hour, minute, second);
  heap_set_budget(4000000);
  unsetenv("RESPIRO_PARPORT");
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  app_state = AppState{};
  std::memset(AnalysisSignal, 0x55, SIGNAL_SAMPLES);
  script_install("", nullptr);
}

// Bytes that do not repeat with a short period and stay clear of the
// seconds counter's box (values 20..219).
inline std::string pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  unsigned x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(20 + (x >> 16) % 200);
  }
  return s;
}

// The recorded signal as a string, to compare with parts of a file.
inline std::string recorded() {
  return std::string(reinterpret_cast<const char*>(AnalysisSignal), SIGNAL_SAMPLES);
}

// A script that lets n polls pass and then presses Space.
inline std::string space_after(long n) {
  return (n > 0 ? "{poll:" + std::to_string(n) + "}" : "") + "{Space}";
}

// What a recording through a converter started at index s of the first page
// holds when the conversion at page index p (counted across pages) gives
// byte rate * p - 1 of the input: rate 1 for the virtual converter (byte
// p - 1), and for a serial converter sending rate bytes a hundredth the
// newest byte sent. Index 0 of a later page, never reached, holds the sample
// of index 1. Also counts the held indices.
inline std::string converted_recording(const std::string& bytes, long s, int* held, long rate = 1) {
  std::string out;
  *held = 0;
  for (long p = s; p < s + SIGNAL_SAMPLES; ++p) {
    bool is_held = p % PAGE == 0;
    *held += is_held;
    out.push_back(bytes[static_cast<size_t>(rate * (p + (is_held ? 1 : 0)) - 1)]);
  }
  return out;
}

// The pixels of a rectangle of a 640-wide screen.
inline std::vector<uint8_t> region(const std::vector<uint8_t>& px, int l, int t, int r, int b) {
  std::vector<uint8_t> out;
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) out.push_back(px[static_cast<size_t>(y) * SCREEN_WIDTH + x]);
  return out;
}

// The prompt line's inside on a screen of 480 lines.
inline std::vector<uint8_t> prompt_region(const std::vector<uint8_t>& px) {
  return region(px, 7, 479 - 23, 639 - 152, 479 - 7);
}

// The prompt line as it looks showing text at the message position (drawn
// on a fresh screen; the screen is lost).
inline std::vector<uint8_t> prompt_showing(const char* text) {
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  show_message(text);
  return prompt_region(screen_now().pixels);
}

// The seconds counter of the view as it looks showing text (drawn on a
// fresh screen; the screen is lost).
inline std::vector<uint8_t> counter_showing(const char* text) {
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  setviewport(LEFT, TOP, RIGHT, BOTTOM, 1);
  setfillstyle(SOLID_FILL, getbkcolor());
  bar(0, 0, 50, 10);
  setcolor(getmaxcolor());
  outtextxy(0, 0, text);
  return region(screen_now().pixels, LEFT, TOP, LEFT + 50, TOP + 10);
}

// The row of a sample value in the view.
inline int row_of(int v) { return (BOTTOM - TOP) * (255 - v) / 255; }

// True when a screen has a white pixel in column x of the view between rows y0 and y1.
inline bool trace_in_column(const std::vector<uint8_t>& px, int x, int y0, int y1) {
  for (int y = y0; y <= y1; ++y)
    if (px[static_cast<size_t>(TOP + y) * SCREEN_WIDTH + LEFT + x] == WHITE) return true;
  return false;
}

// The hundredths the program's clock has run since a reading.
inline long long since(long long start) { return clock_hundredths() - start; }

}  // namespace track
