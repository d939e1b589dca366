// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the network tests: the prompt line's message, a network of
// given dimensions, and a clean network state around each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/headless.h"
#include "support/run.h"
#include "support/screen.h"

// The text of the prompt line's message position (x = 50).
bool message_shown(const std::string& text);
// Gives a network the dimensions and allocates it (true on success).
bool make_network(int16_t inputs, int16_t hidden1, int16_t hidden2, int16_t outputs);

// A headless main screen, no network, no flags, the default heap budget;
// everything released at the end.
class NetworkTest : public MainScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};
