// SPDX-License-Identifier: GPL-3.0-or-later
// A PDF page read back as a user sees it: its text through pdftotext, its
// picture through pdftoppm at 150 dpi, and the coloured marks on it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr double PAGE_DPI = 150;
constexpr double PIXELS_PER_POINT = PAGE_DPI / 72.0;

// The text of the PDF by pdftotext with the pitch of the report's 9-point
// fixed-width lines, so that their spaces come back as they were.
std::string pdf_page_text(const std::string& pdf);
// The number of pages pdftotext finds (form feeds).
int pdf_page_count(const std::string& pdf);

// An RGB picture.
struct Raster {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  bool empty() const { return rgb.empty(); }
};
// The first page rendered by pdftoppm at 150 dpi; what pdftoppm said on its
// error output in *complaints.
Raster render_pdf_page(const std::string& pdf, std::string* complaints);

// A patch of pixels of one colour: its extent (pixel edges), the middle of
// it and its size.
struct Blob {
  double left = 0, right = 0, top = 0, bottom = 0;
  double x = 0, y = 0;
  int pixels = 0;
};
// The centre of a round mark that a line drawn over it may hide in part:
// across, the middle of its extent; up or down, its width's radius from the
// rim the line leaves whole (the top of a maximum, the bottom of a minimum,
// as a trace leaves its turns).
double mark_centre_y(const Blob& b, bool maximum);
// The patches of pixels whose colour is within 60 of (r, g, b) in every channel.
std::vector<Blob> colour_blobs(const Raster& page, int r, int g, int b);
// The row of the trace's dark pixels nearest the top (maximum) or the bottom
// (minimum) within the columns x - 1 .. x + 1 and the rows y - 12 .. y + 12;
// -1 when there is none.
double trace_extreme_row(const Raster& page, double x, double y, bool maximum);
