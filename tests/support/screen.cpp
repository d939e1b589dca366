// SPDX-License-Identifier: GPL-3.0-or-later
// Screen-checking helpers.
#include "support/screen.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/graphics.h"
#include "platform/text.h"

// Compares screens held as one colour index per pixel and reads text back from them. text_mismatch
// has text_screen draw the expected text and compares pixels with that drawing, while text_shown
// and the read_text functions match cells against the bitmaps in FontGlyphs. The overloads without
// a screen work on a copy that screen_now takes of the framebuffer. text_screen draws in that same
// framebuffer, so a test that still needs the current picture must copy it before calling
// text_screen or text_mismatch.
Screen inverted(const Screen& screen, const Rect& r) {
  Screen out = screen;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x)
      if (x >= 0 && y >= 0 && x < out.width && y < out.height) {
        uint8_t& p = out.pixels[static_cast<size_t>(y) * out.width + x];
        p = static_cast<uint8_t>(15 - p);
      }
  return out;
}

// Screens of different sizes give one more than the larger pixel count, so the result is never 0
// for them: 640x480 against 640x350 gives 307201.
long differences(const Screen& a, const Screen& b) {
  if (a.width != b.width || a.height != b.height)
    return static_cast<long>(std::max(a.pixels.size(), b.pixels.size())) + 1;
  long n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

long differences_outside(const Screen& a, const Screen& b, const Rect& r) {
  if (a.width != b.width || a.height != b.height) return differences(a, b);
  long n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if ((x < r.left || x > r.right || y < r.top || y > r.bottom) && a.at(x, y) != b.at(x, y)) ++n;
  return n;
}

Screen text_screen(int height, int x, int y, const std::string& text, int colour, int size) {
  graphics_set_mode_height(height);
  graphics_reset();
  settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(colour);
  outtextxy(x, y, text.c_str());
  Screen s;
  s.width = SCREEN_WIDTH;
  s.height = height;
  s.pixels.assign(framebuffer_pixels(), framebuffer_pixels() + static_cast<size_t>(SCREEN_WIDTH) * height);
  // The pixels are already copied, so the reset does not touch the result. The height becomes 480
  // whatever it was before; a caller working on 350 lines has to set its own mode again.
  graphics_set_mode_height(480);
  graphics_reset();
  return s;
}

std::string text_mismatch(const Screen& screen, int x, int y, const std::string& text, int colour,
                          int background, int size) {
  if (screen.empty()) return "no screen";
  Screen t = text_screen(screen.height, x, y, text, colour, size);
  int lit = 0;
  for (int py = y; py < y + 8 * size; ++py)
    for (int px = x; px < x + 8 * size * static_cast<int>(text.size()); ++px) {
      if (px < 0 || py < 0 || px >= screen.width || py >= screen.height) continue;
      // The drawing starts from colour 0, so any other value in it is ink; the rest of the box
      // must hold the background colour.
      int want = t.at(px, py) ? colour : background;
      lit += t.at(px, py) != 0;
      if (screen.at(px, py) != want) {
        char msg[160];
        std::snprintf(msg, sizeof msg, "\"%s\" at (%d,%d): pixel (%d,%d) is %d, expected %d", text.c_str(), x,
                      y, px, py, screen.at(px, py), want);
        return msg;
      }
    }
  // Without ink the comparison would prove nothing: text of spaces, text in colour 0 or a box
  // wholly off the screen would match a plain background. Such a call is reported as a mismatch.
  if (lit == 0 && !text.empty()) return "\"" + text + "\" draws no pixel";
  return "";
}

// The corners are not clipped, so the rectangle must lie within the screen.
bool all_of_colour(const Screen& screen, const Rect& r, int colour) {
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x)
      if (screen.at(x, y) != colour) return false;
  return true;
}

RgbPicture read_png_file(const std::string& path) {
  RgbPicture out;
  png_image image;
  // libpng's simplified reader wants the structure zeroed and its version set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    png_image_free(&image);
    return out;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  // The rows are packed without padding, so pixel i starts at byte 3 * i. Bytes 255, 128, 0 become
  // 0xFF8000.
  for (size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = static_cast<uint32_t>(buffer[3 * i] << 16 | buffer[3 * i + 1] << 8 | buffer[3 * i + 2]);
  return out;
}

Screen screen_now(void) {
  Screen s;
  s.width = SCREEN_WIDTH;
  // getmaxy() is the last row, so 479 means 480 lines.
  s.height = getmaxy() + 1;
  const uint8_t* p = framebuffer_pixels();
  s.pixels.assign(p, p + static_cast<size_t>(s.width) * s.height);
  return s;
}

// Looks only at whether each pixel has the colour, so the background may be any mix of other
// colours, unlike in text_mismatch. The cells must lie within the screen; empty text counts as
// shown.
bool text_shown(const Screen& screen, int x, int y, const std::string& text, int colour) {
  if (screen.empty()) return false;
  for (size_t c = 0; c < text.size(); ++c) {
    const unsigned char* glyph = FontGlyphs[static_cast<unsigned char>(text[c])];
    for (int r = 0; r < 8; ++r)
      for (int b = 0; b < 8; ++b) {
        // The top bit is the leftmost pixel: b = 0 tests 0x80 and b = 7 tests 0x01.
        bool ink = glyph[r] & (0x80 >> b);
        // Fails both ways: on a glyph pixel without the colour and on a pixel beside the glyph
        // that has it.
        if (ink != (screen.at(x + static_cast<int>(c) * 8 + b, y + r) == colour)) return false;
      }
  }
  return true;
}

bool text_shown(int x, int y, const std::string& text, int colour) {
  return text_shown(screen_now(), x, y, text, colour);
}

namespace {
// The printable character whose glyph is the 8x8 cell at (x, y), the pixels
// that ink() accepts being set; 0 when none is.
template <typename Ink>
char glyph_at(const Screen& s, int x, int y, Ink ink) {
  // Packs the cell in the font's own layout, one byte per row with the left pixel in the top bit,
  // so that a glyph can be compared as 8 bytes.
  unsigned char cell[8] = {};
  for (int r = 0; r < 8; ++r)
    for (int b = 0; b < 8; ++b)
      if (ink(s.at(x + b, y + r))) cell[r] |= static_cast<unsigned char>(0x80 >> b);
  // Characters are tried in ascending order, so the lowest code wins if two glyphs are alike.
  for (int c = 32; c < 127; ++c)
    if (std::memcmp(cell, FontGlyphs[c], 8) == 0) return static_cast<char>(c);
  return 0;
}

// The text without its trailing spaces.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
}  // namespace

std::string read_text(const Screen& screen, int x, int y, int cells, int ink) {
  std::string text;
  for (int i = 0; i < cells; ++i) {
    char c = glyph_at(screen, x + 8 * i, y, [ink](int p) { return p == ink; });
    // An unmatched cell keeps its place as '~', so the characters after it stay at their
    // positions.
    text.push_back(c ? c : '~');
  }
  return trimmed(text);
}

std::string read_text_over(const Screen& screen, int x, int y, int background) {
  std::string text;
  // Only whole cells are read: on a 640-pixel screen, starting at x = 600 gives at most five, the
  // last at 632.
  for (int cx = x; cx + 8 <= screen.width; cx += 8) {
    char c = glyph_at(screen, cx, y, [background](int p) { return p != background; });
    if (!c) break;
    text.push_back(c);
  }
  return trimmed(text);
}

std::string read_text_over(int x, int y, int background) {
  return read_text_over(screen_now(), x, y, background);
}

void expect_network_cells(const Screen& screen, const NetworkCells& cells, const std::string& note) {
  // The cells' texts end 50 pixels (the steps 80) before the right edge.
  struct Cell {
    const char* name;
    const std::string& text;
    int from_right, y;
  };
  // The panel's rows: "Intrari", "Iesiri", "Strat 1", "Strat 2".
  const Cell all[] = {{"inputs", cells.inputs, 50, 75},   {"outputs", cells.outputs, 50, 85},
                      {"hidden1", cells.hidden1, 50, 95}, {"hidden2", cells.hidden2, 50, 105},
                      {"alfa", cells.alfa, 50, 115},      {"eta", cells.eta, 50, 125},
                      {"steps", cells.steps, 80, 145}};
  for (const Cell& c : all) {
    if (c.text.empty()) continue;
    // text_shown takes the left edge of the text. At 640 pixels wide that is 640 - 1 - 50 = 589,
    // and 559 for the steps. EXPECT lets the loop go on, so one call can report several cells.
    EXPECT_TRUE(text_shown(screen, screen.width - 1 - c.from_right, c.y, c.text))
        << c.name << " cell is not \"" << c.text << "\" " << note;
  }
}
