// SPDX-License-Identifier: GPL-3.0-or-later
// The shape panel: class names, peak names, position marks and the shading
// of the network's outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "breath/views.h"
#include "breath_fixture.h"
#include "platform/graphics.h"

namespace {

constexpr int LEFT = 12, TOP = 243;  // the lower work area on a 480-line screen

// True when text is drawn centred at (x, y) of the panel.
bool centred(int x, int y, const std::string& text) {
  return text_shown(LEFT + x - static_cast<int>(text.size()) * 4, TOP + y, text);
}

using ShapePanelTest = BreathTest;

TEST_F(ShapePanelTest, ClassNamesFollowTheGrayCode) {
  const double code[11] = {1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1};
  const double values[5] = {0.5, 0.25, 0.5, 0.5, 0.7};
  draw_shape_panel(code, values, 0);
  EXPECT_TRUE(centred(44, 12, "Inspiratia"));
  EXPECT_TRUE(centred(132, 12, "Platoul"));
  EXPECT_TRUE(centred(220, 12, "Expiratia"));
  EXPECT_TRUE(centred(302, 12, "Perioada"));
  EXPECT_TRUE(centred(396, 12, "Riplul"));
  EXPECT_TRUE(centred(44, 22, "mica"));
  EXPECT_TRUE(centred(132, 22, "medie"));
  EXPECT_TRUE(centred(220, 22, "mare"));
  EXPECT_TRUE(centred(396, 22, "mare")) << "ripple 1";
  EXPECT_TRUE(centred(90, 55, "Nr. Virfuri:"));
  EXPECT_TRUE(centred(160, 55, "4 "));
  // The position marks, thick and light red: plateau at 88 + 0.25 * 88 = 110.
  const uint8_t* pixels = framebuffer_pixels();
  EXPECT_EQ(pixels[(TOP + 35) * 640 + LEFT + 110], LIGHTRED);
  EXPECT_EQ(pixels[(TOP + 35) * 640 + LEFT + 111], LIGHTRED);
  EXPECT_EQ(pixels[(TOP + 35) * 640 + LEFT + 352 + 61], LIGHTRED);  // ripple measure 0.7
}

TEST_F(ShapePanelTest, ClassNamesStayInsideTheirColumns) {
  // All zero: "foarte mica" (as wide as a column) in the first four columns, "mica" for the ripple.
  const double code[11] = {0};
  // Mode 0 reads five positions, mode 1 the eleven outputs.
  const double values[11] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
  for (int mode : {0, 1}) {
    draw_shape_panel(code, values, mode);
    int e = 60 * mode;
    const uint8_t* pixels = framebuffer_pixels();
    for (int c = 0; c < 5; ++c) {
      // The column's lines stand alone: the pixel inside each of them is background.
      for (int y = e + 22; y < e + 30; ++y) {
        EXPECT_EQ(pixels[(TOP + y) * 640 + LEFT + 88 * c + 1], BLACK) << "column " << c << " row " << y;
        EXPECT_EQ(pixels[(TOP + y) * 640 + LEFT + 88 * c + 87], BLACK) << "column " << c << " row " << y;
      }
    }
    // The name still reads as written: "foarte", then "mica" half a cell further on.
    int left = LEFT + 88 * 3 + 2;  // the period column's centre lies 6 pixels left of the middle
    EXPECT_TRUE(text_shown(left, TOP + e + 22, "foarte")) << mode;
    EXPECT_TRUE(text_shown(left + 52, TOP + e + 22, "mica")) << mode;
    EXPECT_TRUE(text_shown(LEFT + 2, TOP + e + 22, "foarte")) << mode;
  }
}

TEST_F(ShapePanelTest, APositionThatIsNoNumberOrFarOutsideHasNoMark) {
  // An edge that lasts no time gives an infinite or undefined position.
  const double code[11] = {0};
  const double values[5] = {INFINITY, NAN, -INFINITY, 1e300, 0.5};
  draw_shape_panel(code, values, 0);
  const uint8_t* pixels = framebuffer_pixels();
  int marks = 0;
  for (int x = 0; x < 640; ++x) marks += pixels[(TOP + 35) * 640 + x] == LIGHTRED;
  EXPECT_EQ(marks, 3) << "only the ripple's thick mark";
  EXPECT_EQ(pixels[(TOP + 35) * 640 + LEFT + 352 + 44], LIGHTRED);
}

TEST_F(ShapePanelTest, RippleZeroReadsSmallAndPeakCodesReadTheirNames) {
  const struct {
    double bit9, bit10;
    const char* name;
  } peaks[] = {{0, 0, "1 "}, {1, 0, "2 "}, {1, 1, "3 "}, {0, 1, "4 "}};
  const double values[5] = {0, 0, 0, 0, 0};
  for (const auto& p : peaks) {
    double code[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, p.bit9, p.bit10};
    draw_shape_panel(code, values, 0);
    EXPECT_TRUE(centred(160, 55, p.name)) << p.name;
    EXPECT_TRUE(centred(396, 22, "mica"));
  }
}

TEST_F(ShapePanelTest, AnswerIsShadedByTenths) {
  const double code[11] = {1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0};
  // Output 0 (right half of column 0), 1 (left half), 2 (right half of column 1), 3 (its left half).
  const double values[11] = {0.95, 0.05, 0.5, 1.0, 0.3, 0.3, 0.3, 0.3, 0.62, 0.2, 0.8};
  draw_shape_panel(code, values, 1);
  const uint8_t* pixels = framebuffer_pixels();
  // bar(44k + 1, 91, 44k + 43, 99) of the panel; the patterns lie on the screen's grid.
  auto matches = [&](int k, int pattern) {
    for (int y = TOP + 91; y <= TOP + 99; ++y) {
      for (int x = LEFT + 44 * k + 1; x <= LEFT + 44 * k + 43; ++x) {
        bool set = ShadePatterns[pattern][y & 7] & (0x80 >> (x & 7));
        if (set != (pixels[y * 640 + x] == WHITE)) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(matches(1, 9)) << "0.95 fills solid";
  EXPECT_TRUE(matches(0, 0)) << "0.05 leaves the box empty";
  EXPECT_TRUE(matches(3, 5)) << "0.5 uses the half-density pattern";
  EXPECT_TRUE(matches(2, 9)) << "1.0 shades like 0.9";
  EXPECT_EQ(white_pixels(LEFT + 45, TOP + 91, LEFT + 87, TOP + 99), 43 * 9);
  EXPECT_TRUE(centred(66, 102, "0.95"));
  EXPECT_TRUE(centred(22, 102, "0.05"));
  EXPECT_TRUE(centred(396, 102, "0.62"));
  EXPECT_TRUE(centred(222, 137, "0.80")) << "output 10 in the left peak box";
  EXPECT_TRUE(centred(266, 137, "0.20")) << "output 9 in the right peak box";
  // The answer's block lies under the example's: its class row at 60 + 22.
  EXPECT_TRUE(centred(44, 82, "mica"));
  EXPECT_TRUE(centred(90, 125, "Nr. Virfuri:"));
  EXPECT_TRUE(centred(160, 125, "2 "));
}

TEST(ShadeIndex, TenthsWithTheTopPatternForOneAndAbove) {
  EXPECT_EQ(shade_index(0.0), 0);
  EXPECT_EQ(shade_index(0.09), 0);
  EXPECT_EQ(shade_index(0.5), 5);
  EXPECT_EQ(shade_index(0.89), 8);
  EXPECT_EQ(shade_index(0.95), 9);
  EXPECT_EQ(shade_index(1.0), 9);
  EXPECT_EQ(shade_index(1.7), 9);
}

}  // namespace
