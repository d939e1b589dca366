// The screen written to a file as PGM or PNG.
#include "platform/picture.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/graphics.h"

bool write_pgm(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  int h = getmaxy() + 1;
  std::fprintf(f, "P5\n%d %d\n15\n", SCREEN_WIDTH, h);
  size_t n = std::fwrite(framebuffer_pixels(), 1, static_cast<size_t>(SCREEN_WIDTH) * h, f);
  bool ok = n == static_cast<size_t>(SCREEN_WIDTH) * h;
  return std::fclose(f) == 0 && ok;
}

bool write_png(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  int h = getmaxy() + 1;
  png_init_io(png, f);
  png_set_IHDR(png, info, SCREEN_WIDTH, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(SCREEN_WIDTH * 3);
  const uint8_t* px = framebuffer_pixels();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      uint32_t rgb = ega_rgb(getpalette_entry(px[y * SCREEN_WIDTH + x]));
      row[x * 3] = static_cast<png_byte>(rgb >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(rgb);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}
