// SPDX-License-Identifier: GPL-3.0-or-later
// Text drawing with the 8x8 font.
#include "platform/text.h"

#include <cstring>

#include "platform/graphics.h"

namespace graphics_internal {
void plot_glyph(int x, int y, const unsigned char rows[8], int size, int colour);
void mark_changed();
}  // namespace graphics_internal

namespace {
struct TextState {
  unsigned resets = 0;  // the graphics reset these settings belong to
  int size = 1;
  int horiz = LEFT_TEXT;
  int vert = TOP_TEXT;
};
TextState State;

// The text settings, started anew after each reset of the graphics state.
TextState& text() {
  // Only the reset count is given here, so size and justification fall back to their defaults:
  // size 1, left, top.
  if (State.resets != graphics_resets()) State = TextState{graphics_resets()};
  return State;
}
}  // namespace

void settextstyle(int, int, int charsize) {
  graphics_settle();
  // Anything below 2, zero and negatives included, becomes 1, so a glyph is at least 8 pixels
  // high.
  text().size = charsize >= 2 ? charsize : 1;
}

void settextjustify(int horiz, int vert) {
  graphics_settle();
  text().horiz = horiz;
  text().vert = vert;
}

int textwidth(const char* textstring) {
  graphics_settle();
  return static_cast<int>(std::strlen(textstring)) * 8 * text().size;
}

int textheight(const char*) {
  graphics_settle();
  return 8 * text().size;
}

void outtextxy(int x, int y, const char* textstring) {
  graphics_settle();
  const TextState& t = text();
  int w = textwidth(textstring), h = textheight(textstring);
  // "Nume" at size 1 is 32 pixels wide: with x = 100 it starts at 84 when centred and at 69 when
  // right-justified, its last column on 100.
  if (t.horiz == CENTER_TEXT) x -= w / 2;
  else if (t.horiz == RIGHT_TEXT) x -= w - 1;
  if (t.vert == CENTER_TEXT) y -= h / 2;
  else if (t.vert == BOTTOM_TEXT) y -= h - 1;
  int colour = getcolor();
  // Read as unsigned, so codes 128 to 255 reach the font's upper half instead of a negative index
  // where char is signed.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(textstring); *p; ++p) {
    graphics_internal::plot_glyph(x, y, FontGlyphs[*p], t.size, colour);
    x += 8 * t.size;
  }
  // Called once after the whole string, even an empty one.
  graphics_internal::mark_changed();
}
