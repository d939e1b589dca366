// SPDX-License-Identifier: GPL-3.0-or-later
// Vector pages written as a PDF through cairo: plain data (lines and
// polylines, filled rectangles, text at positions) in points on A4 paper.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr double PDF_A4_WIDTH = 595.276;   // points: 210 mm
constexpr double PDF_A4_HEIGHT = 841.890;  // points: 297 mm

struct PdfColour {
  uint8_t r = 0, g = 0, b = 0;
};

// A polyline through the points (x, y pairs, y downwards), stroked; or, when
// filled, the closed shape filled.
struct PdfPath {
  std::vector<double> xy;
  double width = 0.5;
  PdfColour colour;
  bool filled = false;
};

enum PdfFont { PDF_SANS, PDF_SANS_BOLD, PDF_MONO };

// A text whose baseline starts at (x, y).
struct PdfText {
  double x = 0, y = 0;
  double size = 9;
  PdfFont font = PDF_SANS;
  PdfColour colour;
  std::string text;
};

// One page: the paths drawn first, the texts over them.
struct PdfPage {
  std::vector<PdfPath> paths;
  std::vector<PdfText> texts;
};

struct PdfDocument {
  std::string title;  // the document's title in its metadata
  std::vector<PdfPage> pages;
};

// The document's bytes as a PDF of A4 pages; false with cairo's reason when
// it cannot be made.
bool pdf_render(const PdfDocument& document, std::string* bytes, std::string* reason);
// The width in points of the text in the font and size.
double pdf_text_width(const std::string& text, PdfFont font, double size);
