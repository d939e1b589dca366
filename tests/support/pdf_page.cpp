// SPDX-License-Identifier: GPL-3.0-or-later
// pdftotext and pdftoppm over a PDF page, and the marks found on it.
#include "support/pdf_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "support/run.h"

namespace {

// Runs a shell command; its standard output.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// True for a pixel within 60 of the colour in every channel.
bool near_colour(const uint8_t* p, int r, int g, int b) {
  return std::abs(p[0] - r) <= 60 && std::abs(p[1] - g) <= 60 && std::abs(p[2] - b) <= 60;
}

// True for a pixel of the trace (black, drawn over the marks).
bool dark(const uint8_t* p) { return p[0] < 110 && p[1] < 110 && p[2] < 110; }

}  // namespace

std::string pdf_page_text(const std::string& pdf) {
  // DejaVu Sans Mono's advance is 0.602 of the size: 5.42 points at 9.
  return output_of("pdftotext -fixed 5.42 '" + pdf + "' - 2>/dev/null");
}

// pdftotext ends each page with a form feed, so three pages give 3. A failed command leaves no
// output and counts as 0.
int pdf_page_count(const std::string& pdf) {
  std::string text = output_of("pdftotext '" + pdf + "' - 2>/dev/null");
  int pages = 0;
  for (char c : text) pages += c == '\f';
  return pages;
}

// Goes through two files beside the PDF: a.pdf gives a.pdf.page.ppm and a.pdf.page.err. Both are
// read and then removed. A missing, malformed or short picture comes back as an empty Raster.
Raster render_pdf_page(const std::string& pdf, std::string* complaints) {
  std::string base = pdf + ".page";
  std::string err = base + ".err";
  std::system(("pdftoppm -r 150 -f 1 -l 1 -singlefile '" + pdf + "' '" + base + "' 2>'" + err + "'").c_str());
  *complaints = read_file(err);
  std::string ppm = read_file(base + ".ppm");
  std::remove((base + ".ppm").c_str());
  std::remove(err.c_str());
  Raster r;
  int maxval = 0, used = 0;
  // %n is not counted in the result, so 3 means the whole header was read. A maximum of 255 means
  // one byte per channel, which the size below relies on.
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxval, &used) != 3 || maxval != 255)
    return Raster{};
  // One whitespace byte separates the header from the pixels, hence the + 1. With "P6\n1275
  // 1650\n255\n", used is 16, the pixels start at 17 and take 1275 * 1650 * 3 = 6311250 bytes.
  size_t start = static_cast<size_t>(used) + 1, size = static_cast<size_t>(r.width) * r.height * 3;
  if (ppm.size() < start + size) return Raster{};
  r.rgb.assign(ppm.begin() + static_cast<long>(start), ppm.begin() + static_cast<long>(start + size));
  return r;
}

// Scans row by row and flood-fills from each matching pixel not seen yet, diagonal neighbours
// included. The blobs therefore come in the order of their first pixel, topmost row first.
std::vector<Blob> colour_blobs(const Raster& page, int r, int g, int b) {
  std::vector<Blob> blobs;
  std::vector<uint8_t> seen(static_cast<size_t>(page.width) * page.height, 0);
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      if (seen[static_cast<size_t>(y) * page.width + x] || !near_colour(page.at(x, y), r, g, b)) continue;
      Blob blob;
      int x0 = x, x1 = x, y0 = y, y1 = y;
      stack.push_back({x, y});
      seen[static_cast<size_t>(y) * page.width + x] = 1;
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
        ++blob.pixels;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int qx = px + dx, qy = py + dy;
            if (qx < 0 || qy < 0 || qx >= page.width || qy >= page.height) continue;
            size_t k = static_cast<size_t>(qy) * page.width + qx;
            if (seen[k] || !near_colour(page.at(qx, qy), r, g, b)) continue;
            // Marked when pushed, not when popped, so a pixel with several neighbours in the patch
            // enters the stack once and is counted once.
            seen[k] = 1;
            stack.push_back({qx, qy});
          }
      }
      // The + 1 turns the last pixel into its outer edge: columns 10 to 14 give left 10, right 15
      // and a middle of 12.5.
      blob.left = x0, blob.right = x1 + 1, blob.top = y0, blob.bottom = y1 + 1;
      blob.x = (blob.left + blob.right) / 2;
      blob.y = (blob.top + blob.bottom) / 2;
      blobs.push_back(blob);
    }
  return blobs;
}

double trace_extreme_row(const Raster& page, double x, double y, bool maximum) {
  double best = -1;
  for (int py = static_cast<int>(y) - 12; py <= static_cast<int>(y) + 12; ++py)
    for (int px = static_cast<int>(x) - 1; px <= static_cast<int>(x) + 1; ++px) {
      if (px < 0 || py < 0 || px >= page.width || py >= page.height || !dark(page.at(px, py))) continue;
      // A row is given by its middle, so pixel row 200 counts as 200.5. No row is negative, which
      // leaves -1 free to mean that nothing was found.
      double row = py + 0.5;
      if (best < 0 || (maximum ? row < best : row > best)) best = row;
    }
  return best;
}

double mark_centre_y(const Blob& b, bool maximum) {
  // Only the width and one rim are used. A mark 10 wide with its top at 40 has its centre at 45
  // for a maximum, even if the trace hides its lower part.
  double radius = (b.right - b.left) / 2;
  return maximum ? b.top + radius : b.bottom - radius;
}
