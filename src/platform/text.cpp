// Text drawing with the 8x8 font.
#include "platform/text.h"

#include <cstring>

#include "platform/graphics.h"

namespace graphics_internal {
void plot_glyph(int x, int y, const unsigned char rows[8], int size, int colour);
void mark_changed();
}

namespace {
struct TextState {
  int size = 1;
  int horiz = LEFT_TEXT;
  int vert = TOP_TEXT;
};
TextState T;
}  // namespace

void text_reset(void) { T = TextState{}; }

void settextstyle(int, int, int charsize) { graphics_settle(); T.size = charsize >= 2 ? charsize : 1; }

void settextjustify(int horiz, int vert) {
  graphics_settle();
  T.horiz = horiz;
  T.vert = vert;
}

int textwidth(const char* textstring) { graphics_settle(); return static_cast<int>(std::strlen(textstring)) * 8 * T.size; }
int textheight(const char*) { graphics_settle(); return 8 * T.size; }

void outtextxy(int x, int y, const char* textstring) {
  graphics_settle();
  int w = textwidth(textstring), h = textheight(textstring);
  if (T.horiz == CENTER_TEXT) x -= w / 2;
  else if (T.horiz == RIGHT_TEXT) x -= w - 1;
  if (T.vert == CENTER_TEXT) y -= h / 2;
  else if (T.vert == BOTTOM_TEXT) y -= h - 1;
  int colour = getcolor();
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(textstring); *p; ++p) {
    graphics_internal::plot_glyph(x, y, FontGlyphs[*p], T.size, colour);
    x += 8 * T.size;
  }
  graphics_internal::mark_changed();
}
