// SPDX-License-Identifier: GPL-3.0-or-later
// The framebuffer's drawing operations, checked directly on its pixels.
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/text.h"

namespace {

// A fresh 640x480 screen for every test.
class Canvas : public ::testing::Test {
 protected:
  // The drawing functions work on one shared screen, so each test starts from a set height and a
  // reset, whatever an earlier test left behind. The height is set first, so that the reset works
  // at 480 lines.
  void SetUp() override {
    graphics_set_mode_height(480);
    graphics_reset();
  }
  // GoogleTest runs this even when an ASSERT ended the test early, so a changed height or viewport
  // does not reach the next test.
  void TearDown() override {
    graphics_set_mode_height(480);
    graphics_reset();
  }
  // The colour index of a screen pixel.
  static int px(int x, int y) { return framebuffer_pixels()[y * SCREEN_WIDTH + x]; }
  // A copy of the whole screen.
  static std::vector<uint8_t> snapshot() {
    // The copy holds getmaxy() + 1 rows, so its size follows the mode: 640 * 480 = 307200 bytes
    // here. Rows and columns are screen coordinates, whatever viewport is set.
    const uint8_t* p = framebuffer_pixels();
    return std::vector<uint8_t>(p, p + SCREEN_WIDTH * (getmaxy() + 1));
  }
  // Covers the screen with every colour, so that write modes show on it.
  static void paint_background() {
    // The colour mixes slow steps with the product x * y, so that neighbours differ: at (3, 5) it
    // is (1 + 1 + 15) % 16 = 1. putpixel takes viewport coordinates, so the pattern starts at the
    // current origin.
    for (int y = 0; y <= getmaxy(); ++y)
      for (int x = 0; x < SCREEN_WIDTH; ++x) putpixel(x, y, (x / 3 + y / 5 + x * y) % 16);
  }
  // Counts the screen pixels outside the rectangle that are not colour 0.
  static int lit_outside(int left, int top, int right, int bottom) {
    // The four bounds are inclusive screen coordinates. An empty screen also gives 0, so callers
    // pair this with a check that something was drawn inside.
    int n = 0;
    for (int y = 0; y <= getmaxy(); ++y)
      for (int x = 0; x < SCREEN_WIDTH; ++x)
        if ((x < left || x > right || y < top || y > bottom) && px(x, y) != 0) ++n;
    return n;
  }
};

// ---- viewports and clipping ----
// After mixed drawing and clears of overlapping viewports, each clear must
// give exactly what a plain fill of colour 0 gives, whatever drew there before.
TEST_F(Canvas, ClearingAfterEveryKindOfDrawingMatchesAPlainFill) {
  std::vector<uint8_t> expected;
  unsigned seed = 7;
  // A small linear congruential generator: unsigned arithmetic wraps by definition, and the better
  // mixed upper bits give a number from 0 to n - 1. The fixed seed lets a failing round be
  // repeated.
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % n);
  };
  // The outer rows are char literals because 0x81 is 129, which does not fit a signed char and
  // would be a narrowing error inside braces.
  const char pattern[8] = {'\x81', 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, '\x81'};
  // Corners are inclusive, so this is room for 41 by 31 pixels, the size that every getimage in
  // the loop takes.
  std::vector<uint8_t> image(imagesize(0, 0, 40, 30));
  // Nothing resets the screen between rounds, so each clear meets what is left of drawings made
  // through other viewports.
  for (int round = 0; round < 200; ++round) {
    // Left is 0 to 299 and right 300 to 638, top 0 to 199 and bottom 200 to 478, so the corners
    // are in order and on the screen.
    setviewport(next(300), next(200), 300 + next(339), 200 + next(279), 1);
    // Colour 0 is left out, since drawing in it could not be told from a cleared area.
    setcolor(1 + next(15));
    switch (round % 6) {
      case 0: line(next(400) - 50, next(300) - 50, next(400), next(300)); break;
      case 1:
        setfillstyle(SOLID_FILL, next(16));
        bar(next(200), next(200), next(300), next(250));
        break;
      case 2:
        setfillpattern(pattern, 1 + next(15));
        bar(next(200), next(200), next(300), next(250));
        break;
      case 3: outtextxy(next(300), next(200), "Inspiratia"); break;
      case 4: circle(next(300), next(200), next(60)); break;
      case 5: {
        int x = next(200), y = next(200);
        getimage(x, y, x + 40, y + 30, image.data());
      }
        putimage(next(300), next(200), image.data(), next(5));
        break;
    }
    // This holds for rounds 2, 5, 8 and so on, so a clear follows three drawings: line, solid bar
    // and pattern bar, or text, circle and image.
    if (round % 3 == 2) {
      viewporttype v;
      getviewsettings(&v);
      // The expected screen is built from the state just before the clear, with the viewport's
      // inclusive rectangle set to 0 by hand. Pixels outside it must therefore survive unchanged.
      expected = snapshot();
      for (int y = v.top; y <= v.bottom && y <= getmaxy(); ++y)
        for (int x = v.left; x <= v.right && x < SCREEN_WIDTH; ++x) expected[y * SCREEN_WIDTH + x] = 0;
      clearviewport();
      // A failure ends the test here, because later rounds would only build on a screen that is
      // already wrong.
      ASSERT_EQ(snapshot(), expected) << "round " << round;
    }
  }
}

TEST_F(Canvas, ViewportMovesTheOriginAndClipsEveryPrimitive) {
  setviewport(100, 100, 199, 149, 1);
  setcolor(WHITE);
  // Viewport coordinates are added to its top left corner, so (0, 0) lands on screen pixel (100,
  // 100).
  putpixel(0, 0, RED);
  EXPECT_EQ(px(100, 100), RED);

  setfillstyle(SOLID_FILL, YELLOW);
  // On the screen this reaches from (50, 50) to (600, 600), past all four sides of the viewport,
  // so only clipping can keep the outside at 0.
  bar(-50, -50, 500, 500);
  EXPECT_EQ(px(100, 100), YELLOW);
  EXPECT_EQ(px(199, 149), YELLOW);
  EXPECT_EQ(lit_outside(100, 100, 199, 149), 0);

  // The yellow bar is removed first, so that the white pixel checked below can only come from the
  // drawings that follow.
  clearviewport();
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  line(-300, 25, 400, 25);
  rectangle(-10, -10, 120, 60);
  circle(50, 25, 200);
  moveto(-40, -40);
  lineto(300, 300);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  // The text starts at screen (180, 140) with characters 16 pixels wide and high, so the
  // viewport's right edge at 199 and bottom edge at 149 both cut through it.
  outtextxy(80, 40, "TEXT");
  EXPECT_EQ(px(150, 125), WHITE);  // the line crosses the viewport
  EXPECT_EQ(lit_outside(100, 100, 199, 149), 0);
}

// A clipping viewport shows exactly the part of a drawing that falls inside
// it: lines, XOR polylines, thick lines and text at both sizes, lying wholly
// inside, across an edge or beyond it, each compared with the same drawing
// made without clipping and cut to the viewport by the test.
TEST_F(Canvas, ClippingShowsExactlyTheUnclippedDrawingInsideTheViewport) {
  const int L = 200, T = 150, R = 359, B = 269;  // the clipping viewport
  unsigned seed = 11;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % n);
  };
  // Makes one drawing from its kind (0 thin line, 1 XOR polyline, 2 thick line, 3 text) and five
  // numbers: c[0] to c[3] are coordinates and c[4] picks the colour and the text size. It sets
  // every state it relies on, so the two calls of a round differ only in the viewport's far corner
  // and its clip flag.
  auto draw = [&](int kind, const int* c, bool clip) {
    // Both drawings use the same origin; only the clip differs.
    setviewport(L, T, clip ? R : getmaxx(), clip ? B : getmaxy(), clip ? 1 : 0);
    // The result is 1 to 15, never 0: c[4] = 14 gives 15, and c[4] = 15 wraps to 1.
    setcolor(1 + c[4] % 15);
    setlinestyle(SOLID_LINE, 0, kind == 2 ? THICK_WIDTH : NORM_WIDTH);
    setwritemode(kind == 1 ? XOR_PUT : COPY_PUT);
    if (kind == 3) {
      settextstyle(DEFAULT_FONT, HORIZ_DIR, 1 + c[4] % 2);
      outtextxy(c[0], c[1], "Ag#%");
    } else if (kind == 1) {
      moveto(c[0], c[1]);
      lineto(c[2], c[3]);
      // Swapping the coordinates gives a second segment in another direction, so that the polyline
      // has a joint that may lie inside, on or outside the clip edge.
      lineto(c[3], c[0]);
    } else {
      line(c[0], c[1], c[2], c[3]);
    }
  };
  paint_background();
  const std::vector<uint8_t> before = snapshot();
  std::vector<unsigned char> background(imagesize(0, 0, getmaxx(), getmaxy()));
  getimage(0, 0, getmaxx(), getmaxy(), background.data());
  auto fresh = [&background]() {
    // The reset must come before the picture is put back: the last drawing left a moved origin,
    // and (0, 0) has to mean the screen's corner again.
    graphics_reset();
    putimage(0, 0, background.data(), COPY_PUT);
  };
  for (int round = 0; round < 200; ++round) {
    // Each kind gets 50 of the 200 rounds. The coordinates start at -60 and reach 219 across and
    // 179 down, while the viewport is 160 by 120, so every side gets crossed.
    int kind = round % 4;
    // Coordinates relative to the viewport's origin, from well before it to well after.
    int c[5] = {next(280) - 60, next(240) - 60, next(280) - 60, next(240) - 60, next(16)};
    fresh();
    draw(kind, c, false);
    // The unclipped drawing becomes the reference once the loop below has put the background back
    // outside the viewport. It must be copied before the screen is refreshed for the clipped
    // drawing.
    std::vector<uint8_t> expected = snapshot();
    for (int y = 0; y <= getmaxy(); ++y)
      for (int x = 0; x < SCREEN_WIDTH; ++x)
        if (x < L || x > R || y < T || y > B) expected[y * SCREEN_WIDTH + x] = before[y * SCREEN_WIDTH + x];
    fresh();
    draw(kind, c, true);
    ASSERT_EQ(snapshot(), expected) << "round " << round << " kind " << kind << " at " << c[0] << "," << c[1]
                                    << " " << c[2] << "," << c[3];
  }
}

TEST_F(Canvas, PutimageIsClippedToTheViewport) {
  setfillstyle(SOLID_FILL, LIGHTGREEN);
  bar(0, 0, 39, 39);
  std::vector<unsigned char> image(imagesize(0, 0, 39, 39));
  getimage(0, 0, 39, 39, image.data());
  // Removes the square the image was taken from, which would otherwise be counted as lit outside
  // the viewport.
  cleardevice();
  setviewport(200, 200, 219, 219, 1);
  // The 40 by 40 image would cover 190 to 229 on the screen both ways, so the 20 by 20 viewport
  // cuts it on all four sides and is filled completely.
  putimage(-10, -10, image.data(), COPY_PUT);
  EXPECT_EQ(px(200, 200), LIGHTGREEN);
  EXPECT_EQ(px(219, 219), LIGHTGREEN);
  EXPECT_EQ(lit_outside(200, 200, 219, 219), 0);
}

TEST_F(Canvas, DrawingOffTheScreenIsDropped) {
  setviewport(0, 0, getmaxx(), getmaxy(), 1);
  setfillstyle(SOLID_FILL, WHITE);
  bar(600, 440, 2000, 2000);
  setcolor(WHITE);
  // The whole line lies above the screen, so no row may show it, not even row 0. Its ends are also
  // far off to both sides.
  line(-5000, -10, 5000, -10);
  EXPECT_EQ(px(639, 479), WHITE);
  EXPECT_EQ(lit_outside(600, 440, 639, 479), 0);
}

TEST_F(Canvas, ClearviewportClearsOnlyTheViewport) {
  setfillstyle(SOLID_FILL, CYAN);
  bar(0, 0, getmaxx(), getmaxy());
  // The corners are inclusive, so the checks below read the two corner pixels inside and then the
  // nearest pixels to the left, right and below.
  setviewport(10, 20, 30, 40, 1);
  clearviewport();
  EXPECT_EQ(px(10, 20), 0);
  EXPECT_EQ(px(30, 40), 0);
  EXPECT_EQ(px(9, 20), CYAN);
  EXPECT_EQ(px(31, 40), CYAN);
  EXPECT_EQ(px(10, 41), CYAN);
  // The small viewport is still set here, yet the whole screen must be cleared.
  cleardevice();
  EXPECT_EQ(px(9, 20), 0);
  EXPECT_EQ(px(639, 479), 0);
}

// ---- write modes ----

TEST_F(Canvas, XorDrawnTwiceRestoresTheScreen) {
  paint_background();
  const std::vector<uint8_t> before = snapshot();
  setwritemode(XOR_PUT);
  setcolor(LIGHTCYAN);
  for (int width : {NORM_WIDTH, THICK_WIDTH}) {
    setlinestyle(SOLID_LINE, 0, width);
    // XOR is its own inverse, so a second identical pass undoes the first, even where the shapes
    // cross and a pixel is changed several times: p ^ c ^ c = p. This cannot show whether one pass
    // changes a pixel twice; the next test does that.
    for (int pass = 0; pass < 2; ++pass) {
      line(3, 7, 620, 470);
      line(300, 10, 300, 400);
      rectangle(50, 60, 250, 160);
      rectangle(400, 300, 400, 300);  // a single pixel
      rectangle(410, 300, 411, 301);  // two by two
      moveto(20, 400);
      // The zigzag stays on the screen: the points run from x = 29 to 596 and from y = 380 to 424.
      for (int i = 1; i <= 64; ++i) lineto(20 + i * 9, 400 + (i % 5) * 11 - 20);
    }
    EXPECT_EQ(snapshot(), before) << "line width " << width;
  }
}

TEST_F(Canvas, XorRectangleAndPolylineChangeEveryOutlinePixelOnce) {
  paint_background();
  const std::vector<uint8_t> before = snapshot();
  setwritemode(XOR_PUT);
  setcolor(YELLOW);
  rectangle(100, 100, 140, 120);
  // Every pixel of the outline, corners included, is changed exactly once.
  for (int x = 100; x <= 140; ++x)
    for (int y : {100, 120}) EXPECT_EQ(px(x, y), before[y * SCREEN_WIDTH + x] ^ YELLOW) << x << "," << y;
  // The rows start at 101 and stop at 119 because the corners were already checked with the
  // horizontal edges.
  for (int y = 101; y < 120; ++y)
    for (int x : {100, 140}) EXPECT_EQ(px(x, y), before[y * SCREEN_WIDTH + x] ^ YELLOW) << x << "," << y;
  EXPECT_EQ(px(120, 110), before[110 * SCREEN_WIDTH + 120]);

  // The joints of a polyline are drawn, not cancelled.
  moveto(200, 200);
  // The point (260, 200) belongs to two segments. If both changed it, the two XORs would cancel
  // and leave the background colour there.
  lineto(260, 200);
  lineto(260, 260);
  lineto(200, 260);
  EXPECT_EQ(px(260, 200), before[200 * SCREEN_WIDTH + 260] ^ YELLOW);
  EXPECT_EQ(px(260, 260), before[260 * SCREEN_WIDTH + 260] ^ YELLOW);
}

TEST_F(Canvas, CopyModeLinesOverwrite) {
  paint_background();
  setcolor(RED);
  line(0, 50, 639, 50);
  for (int x = 0; x < SCREEN_WIDTH; ++x) ASSERT_EQ(px(x, 50), RED) << x;
  moveto(10, 10);
  lineto(20, 10);
  // lineto leaves the current position at its end point, which is where a following lineto starts.
  EXPECT_EQ(getx(), 20);
  EXPECT_EQ(gety(), 10);
}

// ---- thick lines ----

TEST_F(Canvas, ThickLinesAreThreePixelsAcross) {
  setcolor(WHITE);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  line(100, 100, 200, 100);
  line(300, 100, 300, 200);
  // The line covers its own row and one on each side, 99 to 101, so rows 98 and 102 are checked to
  // be empty.
  for (int x = 100; x <= 200; ++x) {
    EXPECT_EQ(px(x, 99), WHITE);
    EXPECT_EQ(px(x, 100), WHITE);
    EXPECT_EQ(px(x, 101), WHITE);
  }
  EXPECT_EQ(px(150, 98), 0);
  EXPECT_EQ(px(150, 102), 0);
  for (int y = 100; y <= 200; ++y) {
    EXPECT_EQ(px(299, y), WHITE);
    EXPECT_EQ(px(301, y), WHITE);
  }
  EXPECT_EQ(px(298, 150), 0);
  EXPECT_EQ(px(302, 150), 0);

  // The width is a lasting state. Setting it back must give a line of a single row again.
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  line(100, 300, 200, 300);
  EXPECT_EQ(px(150, 300), WHITE);
  EXPECT_EQ(px(150, 299), 0);
  EXPECT_EQ(px(150, 301), 0);
}

TEST_F(Canvas, ThickRectangleFramesOnBothSidesOfItsEdges) {
  setcolor(LIGHTCYAN);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  rectangle(5, 20, 634, 474);
  for (int d = -1; d <= 1; ++d) {
    EXPECT_EQ(px(300, 20 + d), LIGHTCYAN);
    EXPECT_EQ(px(300, 474 + d), LIGHTCYAN);
    EXPECT_EQ(px(5 + d, 200), LIGHTCYAN);
    EXPECT_EQ(px(634 + d, 200), LIGHTCYAN);
  }
  // The frame takes rows 19 to 21 and columns 4 to 6, so 22 and 7 are the first empty ones inside.
  EXPECT_EQ(px(300, 22), 0);
  EXPECT_EQ(px(7, 200), 0);
}

// ---- bars and fill patterns ----

TEST_F(Canvas, BarFillsItsRectangleWithoutOutline) {
  // The drawing colour differs from the fill colour on purpose: an outline would show up as white
  // at the corners checked below.
  setcolor(WHITE);
  setfillstyle(SOLID_FILL, LIGHTGRAY);
  bar(30, 40, 20, 10);  // corners in either order
  EXPECT_EQ(px(20, 10), LIGHTGRAY);
  EXPECT_EQ(px(30, 40), LIGHTGRAY);
  EXPECT_EQ(lit_outside(20, 10, 30, 40), 0);
  // An empty fill paints colour 0 and ignores the colour passed with it, so the white given here
  // must not appear.
  setfillstyle(EMPTY_FILL, WHITE);
  bar(20, 10, 30, 40);
  EXPECT_EQ(px(25, 25), 0);
}

TEST_F(Canvas, UserFillPatternRepeatsEveryEightPixels) {
  const char pattern[8] = {'\x81', '\x42', '\x24', '\x18', '\x18', '\x24', '\x42', '\x81'};
  paint_background();
  setfillpattern(pattern, LIGHTMAGENTA);
  // 32 by 24 pixels hold four repeats of the pattern across and three down.
  bar(0, 0, 31, 23);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      // The highest bit is the leftmost pixel: in row 0, 0x81 >> 7 gives 1 for x = 0, and 0x81 >>
      // 6 gives 2, whose low bit is 0, for x = 1. The cast comes first because the char may be
      // negative.
      bool set = (static_cast<unsigned char>(pattern[y % 8]) >> (7 - x % 8)) & 1;
      // Clear bits are painted in colour 0 and do not leave the painted background visible.
      ASSERT_EQ(px(x, y), set ? LIGHTMAGENTA : 0) << x << "," << y;
    }
  // A solid fill afterwards is solid again.
  setfillstyle(SOLID_FILL, GREEN);
  bar(0, 0, 7, 7);
  // This pixel is a gap in the pattern's first row, so green here shows that the pattern is no
  // longer in use.
  EXPECT_EQ(px(1, 0), GREEN);
}

// ---- circles ----

TEST_F(Canvas, CircleIsDrawnAtItsRadius) {
  setcolor(LIGHTRED);
  circle(320, 240, 50);
  EXPECT_EQ(px(370, 240), LIGHTRED);
  EXPECT_EQ(px(270, 240), LIGHTRED);
  EXPECT_EQ(px(320, 190), LIGHTRED);
  EXPECT_EQ(px(320, 290), LIGHTRED);
  EXPECT_EQ(px(320, 240), 0);
  int diagonal = 0;  // 50 / sqrt(2) is 35.4: the circle passes near (355, 275)
  // A three by three window around the point allows for different roundings of the curve.
  for (int y = 274; y <= 276; ++y)
    for (int x = 354; x <= 356; ++x) diagonal += px(x, y) == LIGHTRED;
  EXPECT_GT(diagonal, 0);
  EXPECT_EQ(lit_outside(270, 190, 370, 290), 0);
  int lit = 0;
  for (int y = 180; y <= 300; ++y)
    for (int x = 260; x <= 380; ++x) lit += px(x, y) == LIGHTRED;
  // 2 * pi * 50 is about 314, so the limits reject an outline with large gaps as well as one drawn
  // two pixels thick.
  EXPECT_GT(lit, 250);  // about 2 pi r pixels
  EXPECT_LT(lit, 400);
}

// ---- screen images ----

TEST_F(Canvas, GetimagePutimageRoundTrip) {
  paint_background();
  const std::vector<uint8_t> before = snapshot();
  std::vector<unsigned char> image(imagesize(17, 33, 150, 90));
  getimage(17, 33, 150, 90, image.data());
  setfillstyle(SOLID_FILL, BLACK);
  // The black bar covers the whole area the picture came from, so what reappears can only come
  // from the buffer.
  bar(0, 0, 300, 200);
  putimage(17, 33, image.data(), COPY_PUT);
  for (int y = 33; y <= 90; ++y)
    for (int x = 17; x <= 150; ++x) ASSERT_EQ(px(x, y), before[y * SCREEN_WIDTH + x]) << x << "," << y;
  EXPECT_EQ(px(16, 33), 0);
  EXPECT_EQ(px(151, 90), 0);

  // Put elsewhere, the same picture appears there.
  putimage(400, 300, image.data(), COPY_PUT);
  for (int y = 0; y <= 57; ++y)
    for (int x = 0; x <= 133; ++x) ASSERT_EQ(px(400 + x, 300 + y), before[(33 + y) * SCREEN_WIDTH + 17 + x]);
}

TEST_F(Canvas, GetimageInAViewportTakesViewportCoordinates) {
  paint_background();
  const std::vector<uint8_t> before = snapshot();
  setviewport(100, 50, 300, 200, 1);
  std::vector<unsigned char> image(imagesize(0, 0, 9, 9));
  getimage(0, 0, 9, 9, image.data());
  // The origin goes back to the screen's corner, so that the put lands at (0, 0) while the pixels
  // came from (100, 50).
  setviewport(0, 0, getmaxx(), getmaxy(), 1);
  putimage(0, 0, image.data(), COPY_PUT);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(px(x, y), before[(50 + y) * SCREEN_WIDTH + 100 + x]);
}

TEST_F(Canvas, NotPutInvertsAndTwiceRestores) {
  paint_background();
  const std::vector<uint8_t> before = snapshot();
  std::vector<unsigned char> image(imagesize(0, 0, 88, 15));
  // NOT_PUT writes 15 minus the image's colour, whatever is on the screen. The image must
  // therefore be taken afresh each time: the second call reads 15 - c and writes 15 - (15 - c) =
  // c.
  auto invert = [&] {
    getimage(205, 0, 205 + 88, 15, image.data());
    putimage(205, 0, image.data(), NOT_PUT);
  };
  invert();
  for (int y = 0; y <= 15; ++y)
    for (int x = 205; x <= 293; ++x) ASSERT_EQ(px(x, y), 15 - before[y * SCREEN_WIDTH + x]) << x << "," << y;
  EXPECT_EQ(px(204, 0), before[204]);
  EXPECT_EQ(px(205, 16), before[16 * SCREEN_WIDTH + 205]);
  invert();
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Canvas, XorPutTwiceRestores) {
  paint_background();
  const std::vector<uint8_t> before = snapshot();
  std::vector<unsigned char> image(imagesize(0, 0, 20, 20));
  getimage(300, 300, 320, 320, image.data());
  putimage(10, 10, image.data(), XOR_PUT);
  // Proves that the first put changed something; otherwise a putimage that does nothing would
  // pass.
  EXPECT_NE(snapshot(), before);
  putimage(10, 10, image.data(), XOR_PUT);
  EXPECT_EQ(snapshot(), before);
}

// Images taken and put across every edge of the screen and of the viewport,
// clipping or not, in every write mode: each pixel is what a pixel-by-pixel
// getpixel and write would give (off the screen reads as 0 and is not written).
TEST_F(Canvas, ImagesAcrossTheEdgesMatchPixelByPixel) {
  struct Place {
    int left, top;
  };
  // These are viewport coordinates, moved by (100, 50) on the screen. The 60 by 40 image at (-30,
  // -20) covers (70, 30) to (129, 69), across the viewport's corner; (95, 45) lies wholly inside,
  // and (-2000, 5) is wholly off the screen.
  const Place places[] = {{-30, -20}, {600, 450}, {-70, 100}, {300, -60}, {620, 10}, {10, 470},
                          {-2000, 5}, {5, 2000},  {140, 90},  {250, 190}, {95, 45}};
  const int ops[] = {COPY_PUT, XOR_PUT, OR_PUT, AND_PUT, NOT_PUT};
  for (int clip : {1, 0})
    for (Place p : places)
      for (int op : ops) {
        paint_background();
        setviewport(100, 50, 299, 199, clip);
        std::vector<unsigned char> image(imagesize(0, 0, 59, 39));
        getimage(p.left, p.top, p.left + 59, p.top + 39, image.data());
        // The pixels follow row by row, one byte each, 60 bytes to a row without padding.
        const uint8_t* bits = image.data() + 4;  // after the width and height
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 60; ++x)
            ASSERT_EQ(bits[y * 60 + x], getpixel(p.left + x, p.top + y))
                << "getimage at " << p.left << "," << p.top << " pixel " << x << "," << y;
        // The picture put back a little off where it was taken.
        std::vector<uint8_t> expected = snapshot();
        const int put_left = p.left + 7, put_top = p.top + 3;
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 60; ++x) {
            // From viewport to screen coordinates: for the place at -30 the first column is -30 +
            // 7 + 100 = 77.
            int sx = put_left + x + 100, sy = put_top + y + 50;
            // The screen's edge applies with or without clipping, and the viewport's bounds only
            // with it. Skipped pixels keep their value from the snapshot, so a stray write is
            // caught as well.
            if (sx < 0 || sy < 0 || sx >= SCREEN_WIDTH || sy > getmaxy()) continue;
            if (clip && (sx < 100 || sx > 299 || sy < 50 || sy > 199)) continue;
            uint8_t& d = expected[sy * SCREEN_WIDTH + sx];
            uint8_t src = bits[y * 60 + x];
            // The result is held to 0 to 15, since the screen stores colour indexes. The default
            // branch is COPY_PUT.
            switch (op) {
              case XOR_PUT: d = (d ^ src) & 15; break;
              case OR_PUT: d = (d | src) & 15; break;
              case AND_PUT: d = d & src & 15; break;
              case NOT_PUT: d = 15 - (src & 15); break;
              default: d = src; break;
            }
          }
        putimage(put_left, put_top, image.data(), op);
        ASSERT_EQ(snapshot(), expected)
            << "putimage at " << put_left << "," << put_top << " op " << op << " clip " << clip;
      }
}

// ---- text ----

// The screen pixels (as x, y) of a glyph drawn at (x, y) at a text size.
std::vector<std::pair<int, int>> glyph_pixels(unsigned char code, int x, int y, int size) {
  // Worked out from the font table, without the drawing code. The highest bit of a row is its
  // leftmost pixel, and each set bit becomes a size by size block: at size 2 from (100, 100), row
  // 1 column 3 gives x 106 to 107 and y 102 to 103.
  std::vector<std::pair<int, int>> out;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if ((FontGlyphs[code][r] >> (7 - c)) & 1)
        for (int dy = 0; dy < size; ++dy)
          for (int dx = 0; dx < size; ++dx) out.emplace_back(x + c * size + dx, y + r * size + dy);
  return out;
}

// The runs of lit pixels in a glyph row.
int runs_in(unsigned char row) {
  int runs = 0;
  // A run is counted at its first pixel, one that is lit while its left neighbour is not: 0x66
  // (01100110) starts runs at columns 1 and 5, giving 2. Column 0 has no left neighbour.
  for (int c = 0; c < 8; ++c)
    if (((row >> (7 - c)) & 1) && (c == 0 || !((row >> (8 - c)) & 1))) ++runs;
  return runs;
}

TEST(Font, EachCodeOfTheCodePageHasAGlyphOfItsOwn) {
  // Blank only where the code page is: 0, the space and the no-break space.
  for (int code = 0; code < 256; ++code) {
    bool blank = true;
    for (int r = 0; r < 8; ++r) blank = blank && FontGlyphs[code][r] == 0;
    EXPECT_EQ(blank, code == 0 || code == 0x20 || code == 0xff) << "code " << code;
  }
  // No glyph standing in for another character (a double line drawn as a
  // single one, a Greek letter as a box piece).
  for (int a = 1; a < 256; ++a)
    for (int b = a + 1; b < 256; ++b)
      if (a != 0x20 && b != 0xff) {
        // The blank glyphs are equal to each other, so 0 and 0xff are left out and the space is
        // compared only with the codes below it.
        EXPECT_NE(std::memcmp(FontGlyphs[a], FontGlyphs[b], 8), 0) << a << " and " << b;
      }
}

TEST(Font, TheBoxAndBlockCodesAreWhereTheCodePageHasThem) {
  const unsigned char* single_h = FontGlyphs[0xc4];  // the single horizontal line
  const unsigned char* double_h = FontGlyphs[0xcd];  // the double one
  const unsigned char* single_v = FontGlyphs[0xb3];  // the single vertical line
  const unsigned char* double_v = FontGlyphs[0xba];  // the double one
  // Counts the rows lit across the full width: exactly one for the single horizontal line and two
  // for the double.
  int full_single = 0, full_double = 0;
  for (int r = 0; r < 8; ++r) {
    full_single += single_h[r] == 0xff;
    full_double += double_h[r] == 0xff;
    EXPECT_EQ(runs_in(single_v[r]), 1) << r;
    EXPECT_EQ(runs_in(double_v[r]), 2) << r;
    EXPECT_EQ(FontGlyphs[0xdb][r], 0xff) << "the full block, row " << r;
    // Equality works both ways: the upper four rows must be full and the lower four must not be.
    EXPECT_EQ(FontGlyphs[0xdf][r] == 0xff, r < 4) << "the upper half block, row " << r;
    EXPECT_EQ(FontGlyphs[0xdc][r] == 0xff, r >= 4) << "the lower half block, row " << r;
  }
  EXPECT_EQ(full_single, 1);
  EXPECT_EQ(full_double, 2);
}

TEST_F(Canvas, TextSizeOneIsTheEightByEightFont) {
  setcolor(WHITE);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  outtextxy(40, 30, "Ab");
  auto a = glyph_pixels('A', 40, 30, 1), b = glyph_pixels('b', 48, 30, 1);
  ASSERT_FALSE(a.empty());
  for (auto [x, y] : a) EXPECT_EQ(px(x, y), WHITE);
  for (auto [x, y] : b) EXPECT_EQ(px(x, y), WHITE);
  EXPECT_EQ(lit_outside(40, 30, 55, 37), 0);
  // The pixels expected are known to be lit, so an equal total means that nothing else in the two
  // cells is. The glyphs occupy separate cells, so their counts can be added.
  int lit = 0;
  for (int y = 30; y < 38; ++y)
    for (int x = 40; x < 56; ++x) lit += px(x, y) != 0;
  EXPECT_EQ(lit, static_cast<int>(a.size() + b.size()));
  EXPECT_EQ(textwidth("Ab"), 16);
  EXPECT_EQ(textheight("Ab"), 8);
}

TEST_F(Canvas, TextSizeTwoDoublesEveryGlyphPixel) {
  setcolor(YELLOW);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  outtextxy(100, 100, "R");
  auto r = glyph_pixels('R', 100, 100, 2);
  for (auto [x, y] : r) EXPECT_EQ(px(x, y), YELLOW);
  EXPECT_EQ(lit_outside(100, 100, 115, 115), 0);
  EXPECT_EQ(textwidth("Resp"), 64);
  EXPECT_EQ(textheight("R"), 16);
}

TEST_F(Canvas, TextDrawsOnlyTheGlyphPixels) {
  setfillstyle(SOLID_FILL, BLUE);
  bar(0, 0, 100, 20);
  setcolor(WHITE);
  outtextxy(2, 2, "Nu");
  int blue = 0, white = 0;
  for (int y = 0; y <= 20; ++y)
    for (int x = 0; x <= 100; ++x) {
      blue += px(x, y) == BLUE;
      white += px(x, y) == WHITE;
    }
  // Only the two colours occur in the 101 by 21 area, so text does not paint a background of its
  // own behind the glyphs.
  EXPECT_EQ(blue + white, 101 * 21);
  EXPECT_EQ(white, static_cast<int>(glyph_pixels('N', 0, 0, 1).size() + glyph_pixels('u', 0, 0, 1).size()));
}

TEST_F(Canvas, ControlCodesDrawTheirGlyphs) {
  setcolor(WHITE);
  // The codes are drawn as pictures and each advances by 8 pixels; only the final 0 is not drawn,
  // as it ends the string.
  const char text[] = {'\x01', '\x10', '\x1e', 0};
  outtextxy(0, 0, text);
  for (int i = 0; i < 3; ++i) {
    auto g = glyph_pixels(static_cast<unsigned char>(text[i]), 8 * i, 0, 1);
    EXPECT_FALSE(g.empty()) << "glyph " << int(text[i]);
    for (auto [x, y] : g) EXPECT_EQ(px(x, y), WHITE);
  }
}

// One justification case: where a text drawn at (x, y) must land, as the
// top-left corner of the same text drawn LEFT/TOP.
struct JustifyCase {
  int horiz, vert, size;
  const char* text;
  int x, y;
  int left, top;
};
// GoogleTest finds this by argument lookup and uses it to name the case in its messages, where it
// would otherwise print raw bytes.
void PrintTo(const JustifyCase& c, std::ostream* os) {
  *os << "\"" << c.text << "\" size " << c.size << " at " << c.x << "," << c.y;
}

// Canvas already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Justification : public Canvas, public ::testing::WithParamInterface<JustifyCase> {};

TEST_P(Justification, TextLandsAtItsJustifiedCorner) {
  const JustifyCase& c = GetParam();
  settextstyle(DEFAULT_FONT, HORIZ_DIR, c.size);
  setcolor(WHITE);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  outtextxy(c.left, c.top, c.text);
  // The LEFT/TOP drawing is the reference. The screen must be cleared before the justified
  // drawing, or the first text would hide a misplaced second one.
  const std::vector<uint8_t> expected = snapshot();
  cleardevice();
  settextjustify(c.horiz, c.vert);
  outtextxy(c.x, c.y, c.text);
  EXPECT_EQ(snapshot(), expected);
}

// Centring takes off half the text's size: "Folosire" is 64 pixels wide, so 45 - 32 = 13. BOTTOM
// and RIGHT include the given pixel: a height of 8 at y = 269 starts at 262, and a width of 16 at
// x = 100 starts at 85.
INSTANTIATE_TEST_SUITE_P(Texts, Justification,
                         ::testing::Values(
                             // menu titles: CENTER/TOP at the middle of the cell
                             JustifyCase{CENTER_TEXT, TOP_TEXT, 1, "Folosire", 45, 4, 13, 4},
                             JustifyCase{CENTER_TEXT, TOP_TEXT, 1, "Iesire", 397, 4, 373, 4},
                             // title lines: CENTER/CENTER at size 2 (16 pixels a character)
                             JustifyCase{CENTER_TEXT, CENTER_TEXT, 2, "SEMNAL", 319, 139, 271, 131},
                             JustifyCase{CENTER_TEXT, CENTER_TEXT, 1, "abc", 100, 100, 88, 96},
                             // LEFT/BOTTOM: the text's last row is at y
                             JustifyCase{LEFT_TEXT, BOTTOM_TEXT, 1, "Lucrare", 169, 269, 169, 262},
                             JustifyCase{LEFT_TEXT, BOTTOM_TEXT, 2, "nr", 10, 50, 10, 35},
                             // RIGHT/TOP: the text's last column is at x
                             JustifyCase{RIGHT_TEXT, TOP_TEXT, 1, "Da", 100, 10, 85, 10}));

// ---- palette and modes ----

TEST_F(Canvas, PaletteEntriesShowTheirEgaColours) {
  // An EGA colour has six bits: bits 0 to 2 add 0xAA to blue, green and red, and bits 3 to 5 add
  // 0x55 to them. So 20 (010100) is red 0xAA with green 0x55, which is 0xAA5500.
  struct {
    int ega;
    uint32_t rgb;
  } cases[] = {{0, 0x000000},  {1, 0x0000AA},  {7, 0xAAAAAA},  {15, 0xAAAAFF}, {20, 0xAA5500},
               {56, 0x555555}, {59, 0x55FFFF}, {60, 0xFF5555}, {62, 0xFFFF55}, {63, 0xFFFFFF}};
  for (auto c : cases) EXPECT_EQ(ega_rgb(c.ega), c.rgb) << "EGA " << c.ega;
  // A palette entry holds an EGA colour, which need not equal its index.
  EXPECT_EQ(getpalette_entry(BROWN), 20);
  EXPECT_EQ(getpalette_entry(WHITE), 63);
  EXPECT_EQ(getpalette_entry(0), 0);
  setpalette(0, 1);
  setpalette(14, 15);
  EXPECT_EQ(getpalette_entry(0), 1);
  EXPECT_EQ(getpalette_entry(14), 15);
  EXPECT_EQ(getmaxcolor(), 15);
  EXPECT_EQ(getbkcolor(), 0);
}

TEST_F(Canvas, EgaModeHas350Lines) {
  graphics_set_mode_height(350);
  graphics_reset();
  EXPECT_EQ(getmaxx(), 639);
  EXPECT_EQ(getmaxy(), 349);
  setfillstyle(SOLID_FILL, WHITE);
  bar(0, 340, 10, 479);
  EXPECT_EQ(px(0, 349), WHITE);
  // Row 350 is past the end of this mode, so it is read with getpixel, which gives 0 off the
  // screen, and not with px, which indexes the pixels unchecked.
  EXPECT_EQ(getpixel(0, 350), 0u);
  viewporttype v;
  getviewsettings(&v);
  EXPECT_EQ(v.bottom, 349);
  graphics_set_mode_height(480);
  graphics_reset();
  EXPECT_EQ(getmaxy(), 479);
}

TEST_F(Canvas, ResetPutsTheDefaultsBack) {
  setcolor(RED);
  setviewport(10, 10, 20, 20, 1);
  setpalette(3, 9);
  setwritemode(XOR_PUT);
  // With the viewport at (10, 10) this lights screen pixel (10, 10), which the reset must clear.
  putpixel(0, 0, WHITE);
  graphics_reset();
  EXPECT_EQ(getcolor(), WHITE);
  EXPECT_EQ(getpalette_entry(3), 3);
  EXPECT_EQ(px(10, 10), 0);
  viewporttype v;
  getviewsettings(&v);
  EXPECT_EQ(v.left, 0);
  EXPECT_EQ(v.right, 639);
  setcolor(GREEN);
  // The same line is drawn twice because in XOR mode the second would erase the first; green after
  // both shows copy mode.
  line(0, 0, 5, 0);
  line(0, 0, 5, 0);
  EXPECT_EQ(px(3, 0), GREEN);  // copy mode again
}

// The owed drawing: a debt is paid once, just before the screen or the drawing
// state is next used, and a newer debt replaces the older one.
int Draws = 0;
// owed_square takes no arguments, so its colour comes from here and is read when the drawing is
// made, not when it is owed.
int DrawnColour = 0;
void owed_square(void) {
  ++Draws;
  setfillstyle(SOLID_FILL, DrawnColour);
  bar(10, 10, 19, 19);
}

TEST_F(Canvas, AnOwedDrawingIsMadeOnceWhenTheScreenIsNextUsed) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*use)(void);
  };
  const Case cases[] = {
      {"pixels read", [] { (void)framebuffer_pixels(); }},
      {"generation read", [] { (void)framebuffer_generation(); }},
      {"a line drawn", [] { line(0, 0, 5, 0); }},
      {"text written", [] { outtextxy(100, 100, "A"); }},
      {"the colour asked", [] { (void)getcolor(); }},
      {"the viewport set", [] { setviewport(0, 0, 100, 100, 1); }},
      {"a settle", [] { graphics_settle(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    graphics_reset();
    Draws = 0;
    DrawnColour = RED;
    graphics_owe(owed_square);
    DrawnColour = GREEN;  // the newer data of the same picture
    graphics_owe(owed_square);
    (void)getmaxx();
    (void)getmaxy();
    // Asking for the screen's size does not count as a use, so the debt must still stand.
    EXPECT_EQ(Draws, 0) << "nothing drawn before the screen is used";
    c.use();
    // Checked before px is called, because px reads the framebuffer and would itself pay a debt
    // still open.
    EXPECT_EQ(Draws, 1);
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    EXPECT_EQ(px(15, 15), GREEN) << "the latest data drawn";
    // Setting the viewport and reading the pixel were further uses, and neither may repeat the
    // drawing.
    EXPECT_EQ(Draws, 1) << "paid once";
  }
}

TEST_F(Canvas, WithoutDeferringAnOwedDrawingIsMadeAtOnce) {
  Draws = 0;
  DrawnColour = BLUE;
  graphics_set_deferring(false);
  graphics_owe(owed_square);
  graphics_set_deferring(true);
  // The count is checked before the pixel, whose reading would also make a drawing that had been
  // put off.
  EXPECT_EQ(Draws, 1);
  EXPECT_EQ(px(12, 12), BLUE);
}

}  // namespace
