// Helpers for checking dumped screens: rectangles, inversion, and text as
// the platform's font draws it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/run.h"

// A rectangle of screen pixels, corners included.
struct Rect { int left, top, right, bottom; };

// The screen with the rectangle inverted (colour c becomes 15 - c).
Screen inverted(const Screen& screen, const Rect& r);
// The number of pixels in which two screens differ (every pixel when the sizes differ).
long differences(const Screen& a, const Screen& b);
// The number of pixels that differ outside the rectangle.
long differences_outside(const Screen& a, const Screen& b, const Rect& r);
// A blank screen (colour 0) of the given height with the text drawn on it
// by the platform's outtextxy at size 1 or 2, LEFT/TOP.
Screen text_screen(int height, int x, int y, const std::string& text, int colour, int size = 1);
// Checks that the text's box at (x, y) on the screen holds exactly the text
// in its colour over the background colour; "" when it does, else what differs.
std::string text_mismatch(const Screen& screen, int x, int y, const std::string& text, int colour,
                          int background, int size = 1);
// True when every pixel of the rectangle has the colour.
bool all_of_colour(const Screen& screen, const Rect& r, int colour);

// A picture as 0xRRGGBB values, row by row.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool empty() const { return pixels.empty(); }
};
// Reads a PNG file (any colour type); empty when unreadable.
RgbPicture read_png_file(const std::string& path);
