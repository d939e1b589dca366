// SPDX-License-Identifier: GPL-3.0-or-later
// The framebuffer and the BGI drawing operations over it.
#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/display.h"

namespace {

// The default EGA palette: the 16 colours as EGA colour numbers.
const int DefaultPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

struct GraphicsState {
  uint8_t pixels[SCREEN_WIDTH * SCREEN_MAX_HEIGHT];
  int height = SCREEN_MAX_HEIGHT;
  int requested_height = SCREEN_MAX_HEIGHT;
  int palette[16];
  int color = WHITE;
  viewporttype view = {0, 0, SCREEN_WIDTH - 1, SCREEN_MAX_HEIGHT - 1, 1};
  int fill_style = SOLID_FILL;
  int fill_color = WHITE;
  unsigned char fill_pattern[8];
  int thickness = NORM_WIDTH;
  int write_mode = COPY_PUT;
  int cx = 0, cy = 0;
  int result = grOk;
  bool started = false;
  const char* failure_reason = nullptr;  // why the display could not be opened
  uint64_t generation = 0;
};
GraphicsState G;
unsigned Resets = 0;  // graphics_reset calls so far; the text settings follow it

// Writes one pixel in screen coordinates through the viewport's clip.
inline void plot_screen(int sx, int sy, int colour, int mode) {
  if (sx < 0 || sy < 0 || sx >= SCREEN_WIDTH || sy >= G.height) return;
  if (G.view.clip && (sx < G.view.left || sx > G.view.right || sy < G.view.top || sy > G.view.bottom)) return;
  uint8_t& p = G.pixels[sy * SCREEN_WIDTH + sx];
  if (mode == XOR_PUT) p = static_cast<uint8_t>((p ^ colour) & 15);
  else p = static_cast<uint8_t>(colour & 15);
}

// Writes one pixel in viewport coordinates with the current write mode.
inline void plot(int x, int y, int colour, int mode) {
  plot_screen(x + G.view.left, y + G.view.top, colour, mode);
}

// True when the screen rectangle lies wholly where pixels may be written: on
// the screen and, when the viewport clips, inside it. Drawing there needs no
// test per pixel.
bool writable(int left, int top, int right, int bottom) {
  if (left < 0 || top < 0 || right >= SCREEN_WIDTH || bottom >= G.height) return false;
  return !G.view.clip ||
         (left >= G.view.left && right <= G.view.right && top >= G.view.top && bottom <= G.view.bottom);
}

// Draws a one-pixel line from (x1,y1) to (x2,y2) in viewport coordinates;
// skip_last leaves the end point out (so joined segments do not overlap).
void thin_line(int x1, int y1, int x2, int y2, int mode, bool skip_last) {
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int ox = G.view.left, oy = G.view.top;
  if (writable(std::min(x1, x2) + ox, std::min(y1, y2) + oy, std::max(x1, x2) + ox, std::max(y1, y2) + oy)) {
    // The whole line is writable (it stays inside the box of its ends): the
    // same steps, straight into the framebuffer.
    uint8_t* p = &G.pixels[(y1 + oy) * SCREEN_WIDTH + x1 + ox];
    const int row_step = sy * SCREEN_WIDTH;
    const uint8_t colour = static_cast<uint8_t>(G.color & 15);
    for (;;) {
      bool last = x1 == x2 && y1 == y2;
      if (!(last && skip_last)) *p = mode == XOR_PUT ? static_cast<uint8_t>((*p ^ colour) & 15) : colour;
      if (last) break;
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x1 += sx;
        p += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y1 += sy;
        p += row_step;
      }
    }
    return;
  }
  for (;;) {
    bool last = x1 == x2 && y1 == y2;
    if (!(last && skip_last)) plot(x1, y1, G.color, mode);
    if (last) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// Draws a line in the current style: width 3 adds the two neighbouring
// parallel lines across the line's main direction.
void styled_line(int x1, int y1, int x2, int y2, bool skip_last) {
  thin_line(x1, y1, x2, y2, G.write_mode, skip_last);
  if (G.thickness != THICK_WIDTH) return;
  bool mostly_horizontal = std::abs(x2 - x1) >= std::abs(y2 - y1);
  for (int d = -1; d <= 1; d += 2) {
    if (mostly_horizontal) thin_line(x1, y1 + d, x2, y2 + d, G.write_mode, skip_last);
    else thin_line(x1 + d, y1, x2 + d, y2, G.write_mode, skip_last);
  }
}

void changed() { ++G.generation; }

// The drawings owed to the screen: the pictures of the latest step of a loop,
// drawn only when the screen is looked at or drawn on (see graphics_owe), in
// the order they were first owed.
constexpr int OWED_MAX = 4;
struct OwedDrawings {
  void (*draw[OWED_MAX])(void) = {};
  int count = 0;
  bool deferring = true;  // false: every owed drawing is made at once
};
OwedDrawings Owed;

// Pays the debts in order, each once; every operation that reads or writes the
// screen or the drawing state begins here, so the pictures are in place first.
void pay_debts() {
  void (*draw[OWED_MAX])(void);
  const int count = Owed.count;
  for (int i = 0; i < count; ++i) draw[i] = Owed.draw[i];
  Owed.count = 0;  // the drawings below use the screen themselves
  for (int i = 0; i < count; ++i) draw[i]();
}

inline void settle() {
  if (Owed.count > 0) pay_debts();
}

struct ImageHeader {
  uint16_t width, height;
};

// Where initgraph shows the screen: nowhere until the run says so.
struct DisplayChoice {
  bool shown = false;
  bool window = false;
  int scale = 2;
};
DisplayChoice Shown;

}  // namespace

void EGAVGA_driver(void) {}

int registerbgidriver(void (*driver)(void)) { return driver == EGAVGA_driver ? 0 : grInvalidDriver; }

void graphics_set_display(bool shown, bool window, int scale) { Shown = {shown, window, scale}; }

bool graphics_display_missing(void) { return Shown.shown && !G.started && display_missing(); }

void graphics_set_mode_height(int height) { G.requested_height = height == 350 ? 350 : SCREEN_MAX_HEIGHT; }

unsigned graphics_resets(void) { return Resets; }

void graphics_reset(void) {
  settle();  // the debt is paid, so its keeper knows the picture is drawn
  int requested = G.requested_height;
  uint64_t generation = G.generation;
  G = GraphicsState{};
  G.requested_height = requested;
  G.height = requested;
  G.generation = generation + 1;
  std::memcpy(G.palette, DefaultPalette, sizeof G.palette);
  std::memset(G.pixels, 0, sizeof G.pixels);
  std::memset(G.fill_pattern, 0xff, sizeof G.fill_pattern);
  G.view = {0, 0, SCREEN_WIDTH - 1, G.height - 1, 1};
  ++Resets;
}

void initgraph(int* graphdriver, int* graphmode, const char*) {
  graphics_reset();
  if (Shown.shown) {
    const char* reason = nullptr;
    if (!display_open(Shown.window, Shown.scale, &reason)) {
      G.result = grNotDetected;
      G.failure_reason = reason;
      if (graphdriver) *graphdriver = grNotDetected;
      return;
    }
  }
  G.started = true;
  if (graphdriver) *graphdriver = G.height == 350 ? EGA : VGA;
  if (graphmode) *graphmode = G.height == 350 ? EGAHI : VGAHI;
  changed();
}

int graphresult(void) {
  int r = G.result;
  G.result = grOk;
  return r;
}

const char* grapherrormsg(int errorcode) {
  switch (errorcode) {
    case grOk: return "No error";
    case grNotDetected: return G.failure_reason ? G.failure_reason : "Graphics hardware not detected";
    case grInvalidDriver: return "Invalid device driver file";
    default: return "Graphics error";
  }
}

void closegraph(void) {
  settle();
  if (!G.started) return;
  G.started = false;
  display_close();
}

int getmaxx(void) { return SCREEN_WIDTH - 1; }
int getmaxy(void) { return G.height - 1; }
int getmaxcolor(void) { return 15; }
int getbkcolor(void) { return 0; }

void setpalette(int colornum, int color) {
  settle();
  if (colornum < 0 || colornum > 15) return;
  G.palette[colornum] = color & 63;
  changed();
}

int getpalette_entry(int colornum) {
  settle();
  return G.palette[colornum & 15];
}

uint32_t ega_rgb(int ega) {
  auto level = [ega](int high_bit, int low_bit) {
    return ((ega >> high_bit) & 1) * 0xAA + ((ega >> low_bit) & 1) * 0x55;
  };
  return static_cast<uint32_t>(level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3));
}

void setcolor(int color) {
  settle();
  G.color = color & 15;
}
int getcolor(void) {
  settle();
  return G.color;
}

void setviewport(int left, int top, int right, int bottom, int clip) {
  settle();
  G.view = {left, top, right, bottom, clip};
  G.cx = G.cy = 0;
}

void getviewsettings(viewporttype* viewport) {
  settle();
  *viewport = G.view;
}

void clearviewport(void) {
  settle();
  int l = std::max(G.view.left, 0), t = std::max(G.view.top, 0);
  int r = std::min(G.view.right, SCREEN_WIDTH - 1), b = std::min(G.view.bottom, G.height - 1);
  for (int y = t; y <= b; ++y)
    if (r >= l) std::memset(&G.pixels[y * SCREEN_WIDTH + l], 0, r - l + 1);
  G.cx = G.cy = 0;
  changed();
}

void cleardevice(void) {
  settle();
  std::memset(G.pixels, 0, sizeof G.pixels);
  G.cx = G.cy = 0;
  changed();
}

void setfillstyle(int pattern, int color) {
  settle();
  G.fill_style = pattern;
  G.fill_color = color & 15;
}

void setfillpattern(const char* upattern, int color) {
  settle();
  std::memcpy(G.fill_pattern, upattern, 8);
  G.fill_style = USER_FILL;
  G.fill_color = color & 15;
}

void bar(int left, int top, int right, int bottom) {
  settle();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (G.fill_style != USER_FILL) {
    // One colour: clip the rectangle once and fill it row by row.
    int colour = G.fill_style == EMPTY_FILL ? 0 : G.fill_color & 15;
    int l = left + G.view.left, t = top + G.view.top, r = right + G.view.left, b = bottom + G.view.top;
    if (G.view.clip) {
      l = std::max(l, G.view.left), t = std::max(t, G.view.top);
      r = std::min(r, G.view.right), b = std::min(b, G.view.bottom);
    }
    l = std::max(l, 0), t = std::max(t, 0), r = std::min(r, SCREEN_WIDTH - 1), b = std::min(b, G.height - 1);
    for (int y = t; y <= b && l <= r; ++y) std::memset(&G.pixels[y * SCREEN_WIDTH + l], colour, r - l + 1);
    changed();
    return;
  }
  for (int y = top; y <= bottom; ++y) {
    int sy = y + G.view.top;
    for (int x = left; x <= right; ++x) {
      int sx = x + G.view.left;
      int colour = (G.fill_pattern[sy & 7] & (0x80 >> (sx & 7))) ? G.fill_color : 0;
      plot(x, y, colour, COPY_PUT);
    }
  }
  changed();
}

void setlinestyle(int, unsigned, int thickness) {
  settle();
  G.thickness = thickness == THICK_WIDTH ? THICK_WIDTH : NORM_WIDTH;
}

void setwritemode(int mode) {
  settle();
  G.write_mode = mode == XOR_PUT ? XOR_PUT : COPY_PUT;
}

void putpixel(int x, int y, int color) {
  settle();
  plot(x, y, color, COPY_PUT);
  changed();
}

unsigned getpixel(int x, int y) {
  settle();
  int sx = x + G.view.left, sy = y + G.view.top;
  if (sx < 0 || sy < 0 || sx >= SCREEN_WIDTH || sy >= G.height) return 0;
  return G.pixels[sy * SCREEN_WIDTH + sx];
}

void line(int x1, int y1, int x2, int y2) {
  settle();
  styled_line(x1, y1, x2, y2, false);
  changed();
}

void moveto(int x, int y) {
  settle();
  G.cx = x;
  G.cy = y;
}

void lineto(int x, int y) {
  settle();
  // In XOR mode the joint is left to the next segment, so a polyline drawn
  // twice vanishes completely.
  styled_line(G.cx, G.cy, x, y, G.write_mode == XOR_PUT);
  G.cx = x;
  G.cy = y;
  changed();
}

int getx(void) {
  settle();
  return G.cx;
}
int gety(void) {
  settle();
  return G.cy;
}

void rectangle(int left, int top, int right, int bottom) {
  settle();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (G.write_mode == XOR_PUT && G.thickness == NORM_WIDTH) {
    // Each pixel of the outline once, so that drawing twice restores.
    thin_line(left, top, right, top, XOR_PUT, false);
    if (bottom > top) thin_line(left, bottom, right, bottom, XOR_PUT, false);
    if (bottom - top > 1) {
      thin_line(left, top + 1, left, bottom - 1, XOR_PUT, false);
      if (right > left) thin_line(right, top + 1, right, bottom - 1, XOR_PUT, false);
    }
  } else {
    styled_line(left, top, right, top, false);
    styled_line(right, top, right, bottom, false);
    styled_line(right, bottom, left, bottom, false);
    styled_line(left, bottom, left, top, false);
  }
  changed();
}

void circle(int x, int y, int radius) {
  settle();
  int rings = G.thickness == THICK_WIDTH ? 3 : 1;
  for (int k = 0; k < rings; ++k) {
    int r = radius + (rings == 3 ? k - 1 : 0);
    if (r < 0) continue;
    int px = r, py = 0, err = 1 - r;
    while (px >= py) {
      const int pts[8][2] = {{px, py},   {py, px},   {-py, px}, {-px, py},
                             {-px, -py}, {-py, -px}, {py, -px}, {px, -py}};
      for (const auto& p : pts) plot(x + p[0], y + p[1], G.color, COPY_PUT);
      ++py;
      if (err < 0) err += 2 * py + 1;
      else {
        --px;
        err += 2 * (py - px) + 1;
      }
    }
  }
  changed();
}

unsigned imagesize(int left, int top, int right, int bottom) {
  unsigned w = static_cast<unsigned>(std::abs(right - left) + 1);
  unsigned h = static_cast<unsigned>(std::abs(bottom - top) + 1);
  return sizeof(ImageHeader) + w * h;
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
  settle();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  ImageHeader h = {static_cast<uint16_t>(right - left + 1), static_cast<uint16_t>(bottom - top + 1)};
  std::memcpy(bitmap, &h, sizeof h);
  uint8_t* out = static_cast<uint8_t*>(bitmap) + sizeof h;
  // A row at a time: what lies off the screen reads as 0, the rest is copied.
  const int width = right - left + 1;
  const int sx0 = left + G.view.left, from = std::max(sx0, 0);
  const int to = std::min(right + G.view.left, SCREEN_WIDTH - 1);
  for (int y = top; y <= bottom; ++y, out += width) {
    int sy = y + G.view.top;
    if (sy < 0 || sy >= G.height || from > to) {
      std::memset(out, 0, static_cast<size_t>(width));
      continue;
    }
    std::memset(out, 0, static_cast<size_t>(from - sx0));
    std::memcpy(out + (from - sx0), &G.pixels[sy * SCREEN_WIDTH + from], static_cast<size_t>(to - from + 1));
    std::memset(out + (to - sx0) + 1, 0, static_cast<size_t>(width - (to - sx0) - 1));
  }
}

namespace {
// Eight pixels (a byte each) of the screen d combined with eight of a bitmap
// s by the write operation op; each byte on its own, as if one at a time.
uint64_t combine8(uint64_t d, uint64_t s, int op) {
  const uint64_t low4 = 0x0f0f0f0f0f0f0f0full;
  switch (op) {
    case XOR_PUT: return (d ^ s) & low4;
    case OR_PUT: return (d | s) & low4;
    case AND_PUT: return d & s & low4;
    case NOT_PUT: return ~s & low4;  // 15 - (s & 15)
    default: return s;
  }
}

// Combines the bitmap row src into the screen row d, n pixels, with the
// operation op, eight pixels at a time (a bitmap is never the screen itself).
void put_row(uint8_t* d, const uint8_t* src, int n, int op) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, d + i, 8);
    std::memcpy(&b, src + i, 8);
    a = combine8(a, b, op);
    std::memcpy(d + i, &a, 8);
  }
  for (; i < n; ++i) d[i] = static_cast<uint8_t>(combine8(d[i], src[i], op));
}
}  // namespace

void putimage(int left, int top, const void* bitmap, int op) {
  settle();
  ImageHeader h;
  std::memcpy(&h, bitmap, sizeof h);
  const uint8_t* in = static_cast<const uint8_t*>(bitmap) + sizeof h;
  // A row at a time, cut to the screen and, when the viewport clips, to it.
  int lo_x = 0, hi_x = SCREEN_WIDTH - 1, lo_y = 0, hi_y = G.height - 1;
  if (G.view.clip) {
    lo_x = std::max(lo_x, G.view.left);
    hi_x = std::min(hi_x, G.view.right);
    lo_y = std::max(lo_y, G.view.top);
    hi_y = std::min(hi_y, G.view.bottom);
  }
  const int sx0 = left + G.view.left;
  const int from = std::max(sx0, lo_x), to = std::min(sx0 + h.width - 1, hi_x);
  for (int y = 0; y < h.height && from <= to; ++y, in += h.width) {
    int sy = top + y + G.view.top;
    if (sy < lo_y || sy > hi_y) continue;
    put_row(&G.pixels[sy * SCREEN_WIDTH + from], in + (from - sx0), to - from + 1, op);
  }
  changed();
}

const uint8_t* framebuffer_pixels(void) {
  settle();
  return G.pixels;
}
uint64_t framebuffer_generation(void) {
  settle();
  return G.generation;
}

void graphics_owe(void (*draw)(void)) {
  if (!Owed.deferring) {
    settle();
    draw();
    return;
  }
  for (int i = 0; i < Owed.count; ++i)
    if (Owed.draw[i] == draw) return;  // owed already: it draws its latest data
  if (Owed.count == OWED_MAX) settle();
  Owed.draw[Owed.count++] = draw;
}

void graphics_settle(void) { settle(); }

bool graphics_owing(void) { return Owed.count > 0; }

void graphics_set_deferring(bool deferring) { Owed.deferring = deferring; }

namespace graphics_internal {
void mark_changed() { changed(); }

// The eight pixels of a glyph row as bytes in screen order: 0xff where a bit
// of bits is set (the leftmost pixel is the highest bit), 0 elsewhere.
uint64_t row_mask(unsigned char bits) {
  static const std::array<uint64_t, 256> masks = [] {
    std::array<uint64_t, 256> m{};
    for (int b = 0; b < 256; ++b) {
      uint8_t bytes[8];
      for (int c = 0; c < 8; ++c) bytes[c] = b & (0x80 >> c) ? 0xff : 0;
      std::memcpy(&m[b], bytes, 8);
    }
    return m;
  }();
  return masks[bits];
}

// Draws the set bits of an 8x8 glyph, each as a size-by-size square, with its
// top-left corner at (x, y) in viewport coordinates, through the clip.
void plot_glyph(int x, int y, const unsigned char rows[8], int size, int colour) {
  const uint8_t ink = static_cast<uint8_t>(colour & 15);
  int sx = x + G.view.left, sy = y + G.view.top, extent = 8 * size - 1;
  bool inside = writable(sx, sy, sx + extent, sy + extent);
  if (inside && size == 1) {
    // The common case, eight pixels of a row at once: ink where the bits are set.
    const uint64_t inks = 0x0101010101010101ull * ink;
    for (int r = 0; r < 8; ++r) {
      if (!rows[r]) continue;
      uint64_t mask = row_mask(rows[r]), pixels;
      uint8_t* at = &G.pixels[(sy + r) * SCREEN_WIDTH + sx];
      std::memcpy(&pixels, at, 8);
      pixels = (pixels & ~mask) | (inks & mask);
      std::memcpy(at, &pixels, 8);
    }
    return;
  }
  for (int r = 0; r < 8; ++r) {
    unsigned char bits = rows[r];
    if (!bits) continue;
    for (int c = 0; c < 8; ++c) {
      if (!(bits & (0x80 >> c))) continue;
      for (int dy = 0; dy < size; ++dy) {
        int py = r * size + dy;
        for (int dx = 0; dx < size; ++dx) {
          int px = c * size + dx;
          if (inside) G.pixels[(sy + py) * SCREEN_WIDTH + sx + px] = ink;
          else plot(x + px, y + py, colour, COPY_PUT);
        }
      }
    }
  }
}
}  // namespace graphics_internal
