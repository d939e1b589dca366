// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the breath tests: a headless main screen around each test and
// the white pixels of the framebuffer.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/screen.h"

// Counts the white pixels of a rectangle (absolute pixels, both corners in).
int white_pixels(int left, int top, int right, int bottom);

// A headless 640x480 main screen, default options, an empty network record;
// checks at the end that every far block came back.
class BreathTest : public MainScreenTest {
 protected:
  void SetUp() override;
};
