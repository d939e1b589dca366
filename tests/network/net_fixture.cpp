// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the network tests.
#include "net_fixture.h"

#include "network/storage.h"
#include "platform/graphics.h"

bool message_shown(const std::string& text) { return text_shown(50, getmaxy() - 19, text); }

bool make_network(int16_t inputs, int16_t hidden1, int16_t hidden2, int16_t outputs) {
  net.n_inputs = inputs;
  net.n_hidden1 = hidden1;
  net.n_hidden2 = hidden2;
  net.n_outputs = outputs;
  // Set before the reserve, which puts it back to 0 when it fails.
  network_defined = 1;
  return network_reserve();
}

void NetworkTest::SetUp() {
  MainScreenTest::SetUp();
  // Drops the array pointers without freeing them, so the blocks of an earlier test must already
  // be released in TearDown.
  net = Network{};
  network_defined = 0;
}

void NetworkTest::TearDown() {
  if (network_defined == 1) network_release();
  network_defined = 0;
  MainScreenTest::TearDown();
}
