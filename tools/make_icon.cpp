// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's icon: two breaths of the breathing signal in yellow
// over a grey base line, on the main screen's blue, in a rounded square.
// Writes the SVG, PNGs of the sizes asked for, and the C++ table of the
// window's 48-pixel icon.
//   make_icon OUT_DIR SIZE...   (OUT_DIR/respiro.svg, OUT_DIR/respiro-SIZE.png, OUT_DIR/window_icon.cpp)
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The EGA colours of the main screen: blue, yellow, light grey.
constexpr uint32_t BLUE = 0x0000aa, YELLOW = 0xffff55, GREY = 0xaaaaaa;
constexpr double CORNER = 0.16, LINE = 0.055, BASE_LINE = 0.02, MARGIN = 0.14;
constexpr int POINTS = 160;

struct Point {
  double x, y;
};

// One breath at phase p in [0, 1): a quick inspiration, then a slower expiration.
double breath(double p) {
  const double pi = std::acos(-1.0);
  return p < 0.4 ? (1 - std::cos(pi * p / 0.4)) / 2 : (1 + std::cos(pi * (p - 0.4) / 0.6)) / 2;
}

// The curve in the unit square (y down): two breaths across the icon.
std::vector<Point> curve() {
  std::vector<Point> c;
  for (int i = 0; i <= POINTS; ++i) {
    double t = static_cast<double>(i) / POINTS;
    double p = std::fmod(2 * t, 1.0);
    c.push_back({MARGIN + t * (1 - 2 * MARGIN), 0.72 - 0.44 * breath(i == POINTS ? 0.0 : p)});
  }
  return c;
}

double distance_to_segment(Point p, Point a, Point b) {
  double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
  double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

bool inside_rounded_square(Point p) {
  double cx = p.x < CORNER ? CORNER : p.x > 1 - CORNER ? 1 - CORNER : p.x;
  double cy = p.y < CORNER ? CORNER : p.y > 1 - CORNER ? 1 - CORNER : p.y;
  return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) <= CORNER * CORNER;
}

// The colour (0xAARRGGBB, transparent outside) of one point of the icon.
uint32_t colour_at(Point p, const std::vector<Point>& c) {
  if (!inside_rounded_square(p)) return 0;
  double d = 1e9;
  for (size_t i = 1; i < c.size(); ++i) d = std::min(d, distance_to_segment(p, c[i - 1], c[i]));
  if (d <= LINE / 2) return 0xff000000u | YELLOW;
  if (std::fabs(p.y - 0.72) <= BASE_LINE / 2 && p.x >= MARGIN && p.x <= 1 - MARGIN) return 0xff000000u | GREY;
  return 0xff000000u | BLUE;
}

// The icon at size x size, RGBA bytes, each pixel the mean of 4x4 samples.
std::vector<uint8_t> raster(int size, const std::vector<Point>& c) {
  std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          uint32_t v = colour_at({(x + (sx + 0.5) / 4) / size, (y + (sy + 0.5) / 4) / size}, c);
          double a = (v >> 24) / 255.0;
          sum[0] += a * ((v >> 16) & 255), sum[1] += a * ((v >> 8) & 255), sum[2] += a * (v & 255),
              sum[3] += a;
        }
      uint8_t* o = &px[(static_cast<size_t>(y) * size + x) * 4];
      for (int k = 0; k < 3; ++k) o[k] = static_cast<uint8_t>(sum[3] > 0 ? sum[k] / sum[3] + 0.5 : 0);
      o[3] = static_cast<uint8_t>(sum[3] / 16 * 255 + 0.5);
    }
  return px;
}

bool write_png(const std::string& path, int size, const std::vector<uint8_t>& px) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) png_write_row(png, &px[static_cast<size_t>(y) * size * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool write_svg(const std::string& path, const std::vector<Point>& c) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 1 1\">\n"
               "  <title>respiro</title>\n"
               "  <rect width=\"1\" height=\"1\" rx=\"%g\" ry=\"%g\" fill=\"#%06x\"/>\n"
               "  <line x1=\"%g\" y1=\"0.72\" x2=\"%g\" y2=\"0.72\" stroke=\"#%06x\" stroke-width=\"%g\"/>\n"
               "  <polyline fill=\"none\" stroke=\"#%06x\" stroke-width=\"%g\" stroke-linecap=\"round\" "
               "stroke-linejoin=\"round\" points=\"",
               CORNER, CORNER, BLUE, MARGIN, 1 - MARGIN, GREY, BASE_LINE, YELLOW, LINE);
  for (size_t i = 0; i < c.size(); ++i) std::fprintf(f, "%s%.4f,%.4f", i ? " " : "", c[i].x, c[i].y);
  std::fprintf(f, "\"/>\n</svg>\n");
  return std::fclose(f) == 0;
}

// The window's icon as a C++ table of 0xAARRGGBB pixels.
bool write_window_icon(const std::string& path, const std::vector<Point>& c) {
  const int size = 48;
  std::vector<uint8_t> px = raster(size, c);
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "// Generated by make_icon; do not edit.\n#include \"platform/icon.h\"\n\n");
  std::fprintf(f, "const uint32_t WindowIcon[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE] = {\n");
  for (int i = 0; i < size * size; ++i) {
    const uint8_t* p = &px[static_cast<size_t>(i) * 4];
    uint32_t v = (uint32_t(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
    std::fprintf(f, "0x%08xu,%s", v, i % 8 == 7 ? "\n" : " ");
  }
  std::fprintf(f, "};\n");
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf(
        "usage: make_icon OUT_DIR SIZE...\nWrites OUT_DIR/respiro.svg, OUT_DIR/respiro-SIZE.png for each "
        "SIZE\n"
        "and OUT_DIR/window_icon.cpp, the window's 48-pixel icon.\n");
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "make_icon: no output directory; try --help\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "make_icon: unknown flag %s; try --help\n", argv[i]);
      return 2;
    }
  std::string dir = argv[1];
  std::vector<Point> c = curve();
  if (!write_svg(dir + "/respiro.svg", c) || !write_window_icon(dir + "/window_icon.cpp", c)) {
    std::fprintf(stderr, "make_icon: cannot write into %s\n", dir.c_str());
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    if (*end != '\0' || size < 16 || size > 1024) {
      std::fprintf(stderr, "make_icon: size %s is not 16 to 1024; try --help\n", argv[i]);
      return 2;
    }
    std::string path = dir + "/respiro-" + argv[i] + ".png";
    if (!write_png(path, static_cast<int>(size), raster(static_cast<int>(size), c))) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
