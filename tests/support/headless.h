// SPDX-License-Identifier: GPL-3.0-or-later
// The program inside the test process: key scripts as the keyboard and a
// headless main screen, alone or as a fixture that checks the far heap.
#pragma once
#include <gtest/gtest.h>

#include <string>

// The far heap every in-process test starts with.
constexpr unsigned long TEST_HEAP = 4000000UL;

// Installs a key script as the keyboard; the test fails when it is malformed.
void install_keys(const std::string& script);

// Starts headless graphics with a screen of height lines (480 or 350), a
// fresh AppState and the main screen drawn on it.
void start_main_screen(int height = 480);

// A headless 640x480 main screen on the virtual clock with TEST_HEAP of far
// heap and no failed allocation; checks at the end that every block came back.
class MainScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
