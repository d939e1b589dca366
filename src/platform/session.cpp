// The run's settings, the event log, the pictures and the program's ends.
#include "platform/session.h"

#include <png.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/safe_file.h"
#include "platform/script.h"

Session TheSession;

namespace {

FILE* LogFile = nullptr;
bool PicturesWritten = false;

const char Usage[] =
    "usage: respiro [--headless] [--window] [--scale N] [--mode vga|ega]\n"
    "               [--keys SCRIPT | --keys-file FILE] [--dump FILE] [--png FILE]\n"
    "               [--log FILE] [--seed N] [--date YYYY-MM-DD] [--time HH:MM:SS]\n";

// Reads "YYYY-MM-DD"; false when it is not a valid date.
bool parse_date(const char* s, int* y, int* m, int* d) {
  char extra;
  if (std::sscanf(s, "%4d-%2d-%2d%c", y, m, d, &extra) != 3) return false;
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (*y < 1980 || *m < 1 || *m > 12 || *d < 1 || *d > days[*m - 1]) return false;
  bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
  return !(*m == 2 && *d == 29 && !leap);
}

// Reads "HH:MM:SS"; false when it is not a valid time of day.
bool parse_clock(const char* s, int* h, int* m, int* sec) {
  char extra;
  if (std::sscanf(s, "%2d:%2d:%2d%c", h, m, sec, &extra) != 3) return false;
  return *h >= 0 && *h < 24 && *m >= 0 && *m < 60 && *sec >= 0 && *sec < 60;
}

// Reads a whole regular file; false when it cannot be read.
bool read_whole_file(const std::string& path, std::string* out) {
  FILE* f = open_regular_file(path);
  if (!f) return false;
  out->clear();
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->append(chunk, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

int bad(const std::string& message) {
  std::fprintf(stderr, "respiro: %s\n%s", message.c_str(), Usage);
  return 2;
}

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

std::string session_setting(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string(fallback);
}

int session_parse(int argc, char** argv) {
  char cwd[4096];
  TheSession.start_dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
  std::string script_text;
  bool have_script = false;
  int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char** out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (a == "--headless") TheSession.headless = true;
    else if (a == "--window") TheSession.window = true;
    else if (a == "--scale") {
      if (!value(&v) || std::atoi(v) < 1 || std::atoi(v) > 8) return bad("--scale takes 1 to 8");
      TheSession.scale = std::atoi(v);
    } else if (a == "--mode") {
      if (!value(&v) || (std::strcmp(v, "vga") != 0 && std::strcmp(v, "ega") != 0)) return bad("--mode takes vga or ega");
      TheSession.ega = std::strcmp(v, "ega") == 0;
    } else if (a == "--keys") {
      if (!value(&v)) return bad("--keys needs a script");
      script_text = v;
      have_script = true;
    } else if (a == "--keys-file") {
      if (!value(&v)) return bad("--keys-file needs a file");
      if (!read_whole_file(session_path(v), &script_text)) return bad(std::string("cannot read key file ") + v);
      have_script = true;
    } else if (a == "--dump") {
      if (!value(&v)) return bad("--dump needs a file");
      TheSession.dump_path = session_path(v);
    } else if (a == "--png") {
      if (!value(&v)) return bad("--png needs a file");
      TheSession.png_path = session_path(v);
    } else if (a == "--log") {
      if (!value(&v)) return bad("--log needs a file");
      TheSession.log_path = session_path(v);
    } else if (a == "--seed") {
      char* end = nullptr;
      if (!value(&v)) return bad("--seed needs a number");
      unsigned long n = std::strtoul(v, &end, 10);
      if (*v == '\0' || *end != '\0' || n > 0xffffffffUL) return bad("--seed needs a number");
      TheSession.seeded = true;
      TheSession.seed = static_cast<unsigned>(n);
    } else if (a == "--date") {
      if (!value(&v) || !parse_date(v, &year, &month, &day)) return bad("--date takes YYYY-MM-DD");
    } else if (a == "--time") {
      if (!value(&v) || !parse_clock(v, &hour, &minute, &second)) return bad("--time takes HH:MM:SS");
    } else {
      return bad("unknown argument " + a);
    }
  }
  if (have_script || TheSession.headless) {
    std::string error;
    if (!script_install(std::move(script_text), &error)) {
      std::fprintf(stderr, "respiro: malformed key script: %s\n", error.c_str());
      return 2;
    }
  }
  if (!TheSession.log_path.empty()) {
    LogFile = std::fopen(TheSession.log_path.c_str(), "w");
    if (!LogFile) return bad("cannot write log file " + TheSession.log_path);
  }
  clock_configure(TheSession.headless, year, month, day, hour, minute, second);
  graphics_set_mode_height(TheSession.ega ? 350 : 480);
  std::string heap = session_setting("RESPIRO_HEAP", "4000000");
  if (heap.size() > 18 || heap.find_first_not_of("0123456789") != std::string::npos)
    return bad("RESPIRO_HEAP takes a number of bytes, not " + heap);
  heap_set_budget(std::strtoul(heap.c_str(), nullptr, 10));
  return -1;
}

std::string session_path(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return TheSession.start_dir + "/" + path;
}

void session_log(const char* format, ...) {
  if (!LogFile) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(LogFile, format, ap);
  va_end(ap);
  std::fputc('\n', LogFile);
  std::fflush(LogFile);
}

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
  png_bytep row = static_cast<png_bytep>(std::malloc(SCREEN_WIDTH * 3));
  PngSink sink{f, false};
  bool ok = row != nullptr && encode_png(&sink, row);
  std::free(row);
  ok = std::fclose(f) == 0 && ok;
  return ok && !sink.failed;
}

void session_write_pictures(void) {
  if (PicturesWritten) return;
  PicturesWritten = true;
  if (!TheSession.dump_path.empty() && !write_pgm(TheSession.dump_path))
    std::fprintf(stderr, "cannot write %s\n", TheSession.dump_path.c_str());
  if (!TheSession.png_path.empty() && !write_png(TheSession.png_path))
    std::fprintf(stderr, "cannot write %s\n", TheSession.png_path.c_str());
}

void session_exit(int status) {
  session_write_pictures();
  std::fflush(stdout);
  if (LogFile) std::fclose(LogFile);
  LogFile = nullptr;
  closegraph();
  std::exit(status);
}
