// SPDX-License-Identifier: GPL-3.0-or-later
// The screen written to a file as PGM or PNG.
#include "platform/picture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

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

namespace {

// The stream a PNG is written to, and whether a write to it failed.
struct PngSink {
  FILE* file;
  bool failed;
};

// libpng's output: writes to the stream and notes a failure (libpng itself
// is never made to jump out of a write).
void png_sink_write(png_structp png, png_bytep data, size_t length) {
  PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (!sink->failed && std::fwrite(data, 1, length, sink->file) != length) sink->failed = true;
}

void png_sink_flush(png_structp png) {
  PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (!sink->failed && std::fflush(sink->file) != 0) sink->failed = true;
}

// Encodes the screen with the palette applied into the sink, a row at a time
// through row (3 bytes a pixel); false when libpng reports an error. Nothing
// with a destructor lives here, as libpng's errors return through longjmp.
bool encode_png(PngSink* sink, png_bytep row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  int h = getmaxy() + 1;
  png_set_write_fn(png, sink, png_sink_write, png_sink_flush);
  png_set_IHDR(png, info, SCREEN_WIDTH, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const uint8_t* px = framebuffer_pixels();
  for (int y = 0; y < h && !sink->failed; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      uint32_t rgb = ega_rgb(getpalette_entry(px[y * SCREEN_WIDTH + x]));
      row[x * 3] = static_cast<png_byte>(rgb >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(rgb);
    }
    png_write_row(png, row);
  }
  if (!sink->failed) png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_bytep row = static_cast<png_bytep>(std::malloc(SCREEN_WIDTH * 3));
  PngSink sink{f, false};
  bool ok = row != nullptr && encode_png(&sink, row);
  std::free(row);
  ok = std::fclose(f) == 0 && ok;
  return ok && !sink.failed;
}
