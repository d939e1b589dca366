// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for checking dumped screens: rectangles, inversion, text as the
// platform's font draws it (checked or read back) and the network's panel cells.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "support/run.h"

// A rectangle of screen pixels, corners included.
struct Rect {
  int left, top, right, bottom;
};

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
// The framebuffer as it is now, in the form of a dump.
Screen screen_now(void);

// True when text is drawn in colour at (x, y) in the 8x8 font: every glyph
// pixel has the colour and no other pixel of its character cells has it.
bool text_shown(const Screen& screen, int x, int y, const std::string& text, int colour = WHITE);
// The same on the framebuffer now.
bool text_shown(int x, int y, const std::string& text, int colour = WHITE);
// Reads cells characters of the 8x8 font from (x, y), a pixel of colour ink
// being a set pixel; '~' where no glyph fits; trailing spaces dropped.
std::string read_text(const Screen& screen, int x, int y, int cells, int ink);
// Reads the 8x8 font from (x, y) on up to the first cell that holds no glyph,
// every pixel not of the background colour being a set pixel; trailing spaces dropped.
std::string read_text_over(const Screen& screen, int x, int y, int background);
// The same on the framebuffer now.
std::string read_text_over(int x, int y, int background);

// What the panel's network cells should show; an empty field is not checked.
struct NetworkCells {
  std::string inputs = "", hidden1 = "", hidden2 = "", outputs = "", alfa = "", eta = "", steps = "";
};
// Checks each given network cell of the panel on a screen (a failure per
// cell that differs, naming the cell and the note).
void expect_network_cells(const Screen& screen, const NetworkCells& cells, const std::string& note = "");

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
