// SPDX-License-Identifier: GPL-3.0-or-later
// The shape panel: an example's classes (mode 0) or the network's answer
// (mode 1) in the lower work area.
#include <cmath>
#include <cstdio>
#include <string>

#include "breath/views.h"
#include "platform/graphics.h"
#include "platform/text.h"
#include "ui/screen.h"

const unsigned char ShadePatterns[10][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x10, 0x00, 0x02, 0x00, 0x40, 0x00, 0x00},
    {0x01, 0x00, 0x44, 0x10, 0x00, 0x0A, 0x20, 0x00}, {0x09, 0x00, 0x44, 0x10, 0x44, 0x08, 0x20, 0x04},
    {0x29, 0x00, 0x44, 0x11, 0x44, 0x0A, 0x20, 0x14}, {0xA9, 0x10, 0xC4, 0x51, 0x45, 0x8A, 0x22, 0x94},
    {0xEE, 0xF7, 0x76, 0xED, 0xEF, 0xD5, 0xDB, 0xF7}, {0xFE, 0xFF, 0x77, 0xEF, 0xFF, 0xF5, 0xDF, 0xFF},
    {0xFF, 0xEF, 0xFF, 0xFD, 0xFF, 0xBF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

const char* const ClassNames[4] = {"foarte mica", "mica", "mare", "medie"};

const char* const PeakNames[4] = {"1 ", "2 ", "4 ", "3 "};

namespace {

constexpr int COLUMN = 88;             // width of a column
constexpr int HALF = 44;               // half a column
constexpr int MODE_OFFSET = 60;        // the mode-1 block lies this far below the mode-0 block
constexpr int TABLE_LABEL_X = 1;       // a table's label, left above it in the free rows
constexpr int TABLE_LABEL_DY = 1;      // rows 1..8 over mode 0, 61..68 over mode 1 (left of "Nr. Virfuri")
constexpr int TABLE_LABEL_COLOUR = LIGHTCYAN;
const char TargetLabel[] = "Tinta";
const char AnswerLabel[] = "Retea";
constexpr int MARK_COLOUR = LIGHTRED;  // the position marks of mode 0
constexpr double MARK_LIMIT = 30000;   // farther than this from the panel, a position has no mark
constexpr int CENTRES[5] = {44, 132, 220, 302, 396};
const char* const HEADERS[5] = {"Inspiratia", "Platoul", "Expiratia", "Perioada", "Riplul"};

// The class index of a pair of code bits.
int pair_index(const double* code, int low) { return static_cast<int>(code[low] + 2 * code[low + 1]); }

// Fills a bar with the shading of an output value.
void shade_bar(double value, int left, int top, int right, int bottom) {
  setfillpattern(reinterpret_cast<const char*>(ShadePatterns[shade_index(value)]), getmaxcolor());
  bar(left, top, right, bottom);
}

// Writes a raw output value with two decimals, centred at (x, y).
void value_text(double value, int x, int y) {
  char text[32];
  std::snprintf(text, sizeof text, "%3.2f", value);
  outtextxy(x, y, text);
}

// The marks of mode 0: the ripple threshold, then the positions inside the
// classes. A position that is no number or lies far off the panel (an edge
// that lasts no time divides by zero) has no mark.
void draw_position_marks(const double* values) {
  line(396, 31, 396, 39);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  setcolor(MARK_COLOUR);
  for (int c = 0; c < 5; ++c) {
    double x = COLUMN * c + values[c] * COLUMN;
    if (!(std::fabs(x) <= MARK_LIMIT)) continue;
    line(static_cast<int>(x), 31, static_cast<int>(x), 39);
  }
}

constexpr int CLEARED_RIGHT = 440;  // the panel's bar clears up to this column

// The shaded outputs and their values of mode 1.
void draw_answer(const double* values, int e) {
  rectangle(200, 125, 288, 135);
  rectangle(200, 135, 288, 145);
  line(244, 125, 244, 145);
  for (int i = 0; i < 8; ++i) {
    int k = i + 1 - 2 * (i % 2);
    shade_bar(values[i], HALF * k + 1, e + 31, HALF * k + 43, e + 39);
  }
  shade_bar(values[8], 353, e + 31, 439, e + 39);
  shade_bar(values[10], 201, 126, 243, 134);
  shade_bar(values[9], 245, 126, 287, 134);
  setcolor(getmaxcolor());
  for (int c = 0; c < 4; ++c) line(COLUMN * c + HALF, e + 30, COLUMN * c + HALF, e + 50);
  for (int i = 0; i < 8; ++i) {
    int k = i + 1 - 2 * (i % 2);
    value_text(values[i], HALF * k + 22, e + 42);
  }
  value_text(values[8], 396, e + 42);
  value_text(values[10], 222, 137);
  value_text(values[9], 266, 137);
}

}  // namespace

int shade_index(double value) {
  double tenths = std::trunc(value * 10);
  if (tenths >= 9) return 9;
  if (!(tenths > 0)) return 0;  // also a value that is not a number
  return static_cast<int>(tenths);
}

namespace {

// Draws a class name centred at x in column c of the panel, kept two pixels
// inside the column's lines: a name as wide as the column has its spaces
// narrowed to half a cell, and a centre near a line moves the name inward.
void draw_class_name(int c, int x, int y, const char* name) {
  constexpr int CELL = 8, NARROW_SPACE = 4, MARGIN = 2;
  std::string text = name;
  int spaces = 0;
  for (char ch : text) spaces += ch == ' ';
  int width = CELL * static_cast<int>(text.size());
  int space = CELL;
  if (width > COLUMN - 2 * MARGIN) {
    space = NARROW_SPACE;
    width -= spaces * (CELL - NARROW_SPACE);
  }
  int left = x - width / 2;
  if (left < COLUMN * c + MARGIN) left = COLUMN * c + MARGIN;
  if (left + width > COLUMN * (c + 1) - MARGIN) left = COLUMN * (c + 1) - MARGIN - width;
  settextjustify(LEFT_TEXT, TOP_TEXT);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    outtextxy(left, y, word.c_str());
    left += CELL * static_cast<int>(word.size()) + space;
    start = end + 1;
  }
  settextjustify(CENTER_TEXT, TOP_TEXT);
}

}  // namespace

void draw_shape_panel(const double* code, const double* values, int mode) {
  int e = MODE_OFFSET * mode;
  set_work_viewport(lower_work_area());
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(getmaxcolor());
  settextjustify(CENTER_TEXT, TOP_TEXT);
  setfillstyle(SOLID_FILL, getbkcolor());
  bar(0, e + 10, CLEARED_RIGHT, 90 * mode + 65);
  for (int c = 0; c < 5; ++c) {
    for (int row = 0; row <= mode + 2; ++row) {
      rectangle(COLUMN * c, e + 10 * row + 10, COLUMN * c + COLUMN, e + 10 * row + 20);
    }
  }
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  for (int c = 0; c < 5; ++c) outtextxy(CENTRES[c], e + 12, HEADERS[c]);
  for (int c = 0; c < 4; ++c) draw_class_name(c, CENTRES[c], e + 22, ClassNames[pair_index(code, 2 * c)]);
  draw_class_name(4, CENTRES[4], e + 22, ClassNames[static_cast<int>(code[8] + 1)]);
  outtextxy(90, 70 * mode + 55, "Nr. Virfuri:");
  outtextxy(160, 70 * mode + 55, PeakNames[pair_index(code, 9)]);
  if (mode == 0) {
    draw_position_marks(values);
  } else {
    draw_answer(values, e);
  }
  settextjustify(LEFT_TEXT, TOP_TEXT);
  // Which table is which: the classes aimed at over mode 0, the network's over mode 1.
  setcolor(TABLE_LABEL_COLOUR);
  outtextxy(TABLE_LABEL_X, e + TABLE_LABEL_DY, mode == 0 ? TargetLabel : AnswerLabel);
  setcolor(getmaxcolor());
  setfillstyle(SOLID_FILL, getmaxcolor() / 2);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
}

int stray_marks(const double* values, int* xs) {
  int n = 0;
  for (int c = 0; c < 5; ++c) {
    double x = COLUMN * c + values[c] * COLUMN;
    // A thick mark reaches one column either side of x.
    if (std::fabs(x) <= MARK_LIMIT && static_cast<int>(x) + 1 > CLEARED_RIGHT) xs[n++] = static_cast<int>(x);
  }
  return n;
}

void draw_stray_marks(const int* xs, int n) {
  if (n == 0) return;
  set_work_viewport(lower_work_area());
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  setcolor(MARK_COLOUR);
  for (int i = 0; i < n; ++i) line(xs[i], 31, xs[i], 39);
}
