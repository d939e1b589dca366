// SPDX-License-Identifier: GPL-3.0-or-later
// Turns 8x8 PSF console fonts (version 1 or 2, plain or gzip-compressed)
// into the C++ table of the screen font: 256 glyphs of 8 rows in the order of
// code page 865 (the PC code page 437 with the Nordic letters), most
// significant bit on the left. Fonts with a Unicode table are mapped to the
// code page through it: each code takes the first font's glyph that is drawn
// for its character (the character listed first for the glyph), else the
// first that stands in for it. The characters the fonts lack or draw as
// another one come from the small table below. A single font without a
// Unicode table must already be in code-page order (its first 256 glyphs
// are taken as they are).
//   fontgen FONT.psf [FONT.psf]... OUT.cpp
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The Unicode character each code of code page 865 shows (the control codes
// as the PC's glyphs for them), with a second choice where fonts differ.
const uint16_t CodePage[256][2] = {
    {0x0000, 0}, {0x263A, 0}, {0x263B, 0},      {0x2665, 0},      {0x2666, 0}, {0x2663, 0}, {0x2660, 0},
    {0x2022, 0}, {0x25D8, 0}, {0x25CB, 0},      {0x25D9, 0},      {0x2642, 0}, {0x2640, 0}, {0x266A, 0},
    {0x266B, 0}, {0x263C, 0}, {0x25BA, 0x25B6}, {0x25C4, 0x25C0}, {0x2195, 0}, {0x203C, 0}, {0x00B6, 0},
    {0x00A7, 0}, {0x25AC, 0}, {0x21A8, 0},      {0x2191, 0},      {0x2193, 0}, {0x2192, 0}, {0x2190, 0},
    {0x221F, 0}, {0x2194, 0}, {0x25B2, 0},      {0x25BC, 0},
    // 0x20 to 0x7e are ASCII (filled in by code_point); 0x7f is the house.
};
const uint16_t HighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00A4, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The code-page characters drawn here, before any font is asked: the blank
// of code 0, and the glyphs that console-setup's VGA8 fonts lack (the peseta,
// the reversed not sign, infinity, intersection, identical-to) or draw as
// another character (the Greek letters of the code page).
struct OwnGlyph {
  uint16_t code_point;
  unsigned char rows[8];
};
const OwnGlyph OwnGlyphs[] = {
    {0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // blank
    {0x20A7, {0xE0, 0x94, 0x94, 0xEE, 0x84, 0x84, 0x86, 0x00}},  // peseta
    {0x2310, {0x00, 0x00, 0x00, 0x7F, 0x60, 0x60, 0x00, 0x00}},  // reversed not
    {0x221E, {0x00, 0x00, 0x66, 0xDB, 0xDB, 0x66, 0x00, 0x00}},  // infinity
    {0x2229, {0x00, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x00}},  // intersection
    {0x2261, {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00}},  // identical to
    {0x03B1, {0x00, 0x00, 0x72, 0xDA, 0xCC, 0xDA, 0x72, 0x00}},  // alpha
    {0x0393, {0xFE, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0x00}},  // Gamma
    {0x03C0, {0x00, 0x00, 0xFE, 0x6C, 0x6C, 0x6C, 0x6C, 0x00}},  // pi
    {0x03A3, {0xFE, 0x60, 0x30, 0x18, 0x30, 0x60, 0xFE, 0x00}},  // Sigma
    {0x03C3, {0x00, 0x00, 0x7E, 0xD8, 0xCC, 0xCC, 0x78, 0x00}},  // sigma
    {0x03C4, {0x00, 0x00, 0x7E, 0x18, 0x18, 0x1A, 0x0C, 0x00}},  // tau
    {0x03A6, {0x18, 0x7E, 0xDB, 0xDB, 0xDB, 0x7E, 0x18, 0x00}},  // Phi
    {0x0398, {0x7C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0x7C, 0x00}},  // Theta
    {0x03A9, {0x7C, 0xC6, 0xC6, 0xC6, 0x6C, 0x6C, 0xEE, 0x00}},  // Omega
    {0x03B4, {0x3C, 0x60, 0x30, 0x7C, 0xC6, 0xC6, 0x7C, 0x00}},  // delta
    {0x03C6, {0x00, 0x06, 0x7C, 0xD6, 0xD6, 0x7C, 0xC0, 0x00}},  // phi
    {0x03B5, {0x00, 0x00, 0x7C, 0xC0, 0xF8, 0xC0, 0x7C, 0x00}},  // epsilon
};

// The first and second choice of Unicode character for a code.
void code_points(int code, uint16_t out[2]) {
  out[1] = 0;
  if (code < 32) {
    out[0] = CodePage[code][0], out[1] = CodePage[code][1];
  } else if (code < 127) {
    out[0] = static_cast<uint16_t>(code);
  } else if (code == 127) {
    out[0] = 0x2302;
  } else {
    out[0] = HighHalf[code - 128];
  }
}

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

struct Font {
  size_t offset = 0, height = 0, bytes_per_glyph = 0, count = 0;
  std::vector<unsigned char> data;
  std::map<uint32_t, size_t> drawn_for;    // character -> the glyph drawn for it
  std::map<uint32_t, size_t> standing_in;  // character -> a glyph that stands in for it
  bool has_table = false;
};

// Reads the PSF header and the Unicode table; false with a message when the
// data is not an 8x8 PSF font.
bool parse_font(Font* font) {
  const std::vector<unsigned char>& data = font->data;
  size_t table = 0;
  bool utf8 = false, has_table = false;
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    font->offset = 4;
    font->height = data[3];
    font->bytes_per_glyph = font->height;
    font->count = (data[2] & 1) ? 512 : 256;
    has_table = (data[2] & 2) != 0;
  } else if (data.size() >= 32 && le32(&data[0]) == 0x864ab572u) {
    font->offset = le32(&data[8]);
    font->count = le32(&data[16]);
    font->bytes_per_glyph = le32(&data[20]);
    font->height = le32(&data[24]);
    has_table = (le32(&data[12]) & 1) != 0;
    utf8 = true;
    if (le32(&data[28]) != 8) {
      std::fprintf(stderr, "fontgen: font is not 8 pixels wide\n");
      return false;
    }
  } else {
    std::fprintf(stderr, "fontgen: not a PSF font\n");
    return false;
  }
  if (font->height != 8 || data.size() < font->offset + font->count * font->bytes_per_glyph ||
      (!has_table && font->count < 256)) {
    std::fprintf(stderr, "fontgen: need 8x8 glyphs\n");
    return false;
  }
  font->has_table = has_table;
  if (!has_table) return true;
  // Each glyph's entry: its characters, then (after a sequence mark) the
  // character sequences it also shows, ended by the terminator.
  table = font->offset + font->count * font->bytes_per_glyph;
  size_t p = table;
  for (size_t g = 0; g < font->count && p < data.size(); ++g) {
    bool in_sequence = false, first = true;
    while (p < data.size()) {
      uint32_t u;
      if (utf8) {
        unsigned char b = data[p];
        if (b == 0xFF) {
          ++p;
          break;
        }
        if (b == 0xFE) {
          in_sequence = true, ++p;
          continue;
        }
        int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (p + length > data.size()) return false;
        u = length == 1 ? b : b & (0x7F >> length);
        for (int i = 1; i < length; ++i) u = (u << 6) | (data[p + i] & 0x3F);
        p += length;
      } else {
        if (p + 2 > data.size()) return false;
        u = data[p] | (data[p + 1] << 8);
        p += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) {
          in_sequence = true;
          continue;
        }
      }
      if (in_sequence) continue;
      (first ? font->drawn_for : font->standing_in).emplace(u, g);
      first = false;
    }
  }
  return true;
}

// Copies glyph g of a font.
void copy_glyph(const Font& font, size_t g, unsigned char rows[8]) {
  std::memcpy(rows, &font.data[font.offset + g * font.bytes_per_glyph], 8);
}

// The 8 rows of the glyph for a code of the code page: the own glyphs, then
// a glyph drawn for one of its characters, then one standing in for it;
// false when none has it.
bool glyph_rows(const std::vector<Font>& fonts, int code, unsigned char rows[8]) {
  if (!fonts[0].has_table) {
    copy_glyph(fonts[0], code, rows);
    return true;
  }
  uint16_t wanted[2];
  code_points(code, wanted);
  for (const OwnGlyph& own : OwnGlyphs) {
    if (own.code_point != wanted[0]) continue;
    std::memcpy(rows, own.rows, 8);
    return true;
  }
  for (bool drawn : {true, false}) {
    for (const Font& font : fonts) {
      const std::map<uint32_t, size_t>& table = drawn ? font.drawn_for : font.standing_in;
      for (uint16_t u : wanted) {
        if (u == 0) continue;
        auto found = table.find(u);
        if (found == table.end()) continue;
        copy_glyph(font, found->second, rows);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Reads a font file (gzip-compressed or not); false with a message.
bool read_font(const char* path, Font* font) {
  std::string command = std::string("gzip -dcf '") + path + "'";
  FILE* in = popen(command.c_str(), "r");
  if (!in) {
    std::perror(path);
    return false;
  }
  int c;
  while ((c = std::fgetc(in)) != EOF) font->data.push_back(static_cast<unsigned char>(c));
  if (pclose(in) != 0) {
    std::fprintf(stderr, "fontgen: cannot read %s\n", path);
    return false;
  }
  if (!parse_font(font)) {
    std::fprintf(stderr, "fontgen: %s is not an 8x8 PSF font\n", path);
    return false;
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf(
        "usage: fontgen FONT.psf [FONT.psf]... OUT.cpp\nWrites the screen font's C++ table (code page 865) "
        "from 8x8 PSF console fonts.\n");
    return 0;
  }
  bool flag = false;
  for (int i = 1; i < argc; ++i) flag = flag || argv[i][0] == '-';
  if (argc < 3 || flag) {
    std::fprintf(stderr, "fontgen: needs FONT.psf... OUT.cpp, no flags but --help; try --help\n");
    return 2;
  }
  std::vector<Font> fonts(argc - 2);
  for (int i = 1; i < argc - 1; ++i)
    if (!read_font(argv[i], &fonts[i - 1])) return 1;
  if (!fonts[0].has_table && fonts.size() > 1) {
    std::fprintf(stderr, "fontgen: several fonts need Unicode tables\n");
    return 1;
  }
  unsigned char glyphs[256][8];
  for (int g = 0; g < 256; ++g) {
    if (!glyph_rows(fonts, g, glyphs[g])) {
      std::fprintf(stderr, "fontgen: no font has a glyph for code 0x%02x\n", g);
      return 1;
    }
  }
  const char* out_path = argv[argc - 1];
  FILE* out = std::fopen(out_path, "w");
  if (!out) {
    std::perror(out_path);
    return 1;
  }
  std::fprintf(out, "// Generated by fontgen; do not edit.\n");
  std::fprintf(out, "#include \"platform/text.h\"\n\nconst unsigned char FontGlyphs[256][8] = {\n");
  for (int g = 0; g < 256; ++g) {
    std::fprintf(out, "  {");
    for (int r = 0; r < 8; ++r) std::fprintf(out, "0x%02x%s", glyphs[g][r], r < 7 ? "," : "");
    std::fprintf(out, "},\n");
  }
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
