// The run's settings, the event log, the pictures and the program's ends.
#include "platform/session.h"

#include <png.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/heap.h"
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

bool read_whole_file(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

int bad(const std::string& message) {
  std::fprintf(stderr, "respiro: %s\n%s", message.c_str(), Usage);
  return 2;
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
    std::vector<ScriptItem> items;
    std::string error;
    if (!script_parse(script_text, &items, &error)) {
      std::fprintf(stderr, "respiro: malformed key script: %s\n", error.c_str());
      return 2;
    }
    script_install(items);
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
  std::string draw = session_setting("RESPIRO_DRAW", "seen");
  if (draw != "seen" && draw != "every") return bad("RESPIRO_DRAW takes seen or every, not " + draw);
  graphics_set_deferring(draw == "seen");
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
