// Helpers of the breath tests: a headless main screen around each test and
// text read back from the framebuffer.
#pragma once
#include <gtest/gtest.h>

#include <string>

constexpr unsigned long TEST_HEAP = 4000000UL;

// True when text is drawn in white at (x, y), absolute pixels: every glyph
// pixel is white and no other pixel of its character cells is.
bool white_text_at(int x, int y, const std::string& text);
// Counts the white pixels of a rectangle (absolute pixels, both corners in).
int white_pixels(int left, int top, int right, int bottom);

// A headless 640x480 main screen, default options, an empty network record;
// checks at the end that every far block came back.
class BreathTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
