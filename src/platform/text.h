// SPDX-License-Identifier: GPL-3.0-or-later
// Text on the framebuffer: the 8x8 font at sizes 1 and 2, with BGI justification.
#pragma once

enum TextFonts { DEFAULT_FONT = 0 };
enum TextDirections { HORIZ_DIR = 0, VERT_DIR = 1 };
enum TextJustify { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2, BOTTOM_TEXT = 0, TOP_TEXT = 2 };

// The 256 glyphs in code-page order, 8 rows each, leftmost pixel in bit 7.
extern const unsigned char FontGlyphs[256][8];

void settextstyle(int font, int direction, int charsize);
void settextjustify(int horiz, int vert);
// Draws the text in the current colour; only the glyph pixels are touched.
void outtextxy(int x, int y, const char* textstring);
int textwidth(const char* textstring);
int textheight(const char* textstring);
