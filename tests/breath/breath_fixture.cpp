// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the breath tests.
#include "breath_fixture.h"

#include "network/storage.h"
#include "platform/graphics.h"

// Counts lit pixels for the drawing checks and readies the global network state before each breath
// test.
int white_pixels(int left, int top, int right, int bottom) {
  const uint8_t* pixels = framebuffer_pixels();
  int width = getmaxx() + 1, count = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) count += pixels[static_cast<size_t>(y) * width + x] == WHITE;
  }
  return count;
}

void BreathTest::SetUp() {
  MainScreenTest::SetUp();
  // Resets the whole record, so nothing an earlier test stored carries over.
  net = Network{};
  net.n_outputs = 11;
  network_defined = 0;
}
