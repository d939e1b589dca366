// SPDX-License-Identifier: GPL-3.0-or-later
// The program inside the test process.
#include "support/headless.h"

#include <vector>

#include "network/storage.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/script.h"
#include "platform/session.h"
#include "shell/redraw.h"
#include "ui/panel.h"
#include "ui/state.h"

// Puts the keyboard, clock, far heap and screen into a known state inside the test process. SetUp
// sets the clock and heap budget before start_main_screen draws, and TearDown measures the free
// heap against the same budget.
void install_keys(const std::string& script) {
  std::string error;
  ASSERT_TRUE(script_install(script, &error)) << error;
}

void start_main_screen(int height) {
  TheSession.headless = true;
  graphics_set_mode_height(height);
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  cleardevice();
  app_state = AppState{};
  set_main_screen_painter(redraw_main_screen);
  draw_main_screen();
}

void MainScreenTest::SetUp() {
  clock_configure(true, -1, -1, -1, -1, -1, -1);
  heap_set_budget(TEST_HEAP);
  alloc_failed = 0;
  start_main_screen();
}

void MainScreenTest::TearDown() {
  alloc_failed = 0;
  // A test may have lowered the budget, so it is restored before the free heap is compared with
  // TEST_HEAP.
  heap_set_budget(TEST_HEAP);
  EXPECT_EQ(farcoreleft(), TEST_HEAP) << "blocks left behind";
}
