// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the dialog tests run inside the test program: a headless main
// screen with the working directory known and text read off the prompt line.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/graphics.h"
#include "platform/script.h"
#include "platform/session.h"
#include "platform/text.h"
#include "support/headless.h"
#include "support/run.h"
#include "support/screen.h"
#include "ui/panel.h"
#include "ui/state.h"

namespace dialog_test {

// Starts headless graphics on a main screen (480 or 350 lines) with a fresh
// AppState, the working directory known and the colour white.
inline void start_dialog_screen(int height = 480) {
  start_main_screen(height);
  build_current_dir();
  setcolor(getmaxcolor());
}

// The text on the prompt line from x (white on light grey).
inline std::string prompt_text(const Screen& s, int x, int count = 40) {
  return read_text(s, x, s.height - 1 - 19, count, WHITE);
}

}  // namespace dialog_test
