// Helpers for the dialog tests run inside the test program: a headless main
// screen, a key script installed as the keyboard, the working directory put
// back afterwards, and text read back from the screen through the font.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/script.h"
#include "platform/session.h"
#include "platform/text.h"
#include "shell/panel.h"
#include "shell/state.h"
#include "support/run.h"

namespace dialog_test {

// Starts headless graphics on a main screen (480 or 350 lines) with a fresh AppState.
inline void start_main_screen(int height = 480) {
  TheSession.headless = true;
  graphics_set_mode_height(height);
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  draw_main_screen();
  app_state = AppState();
  build_current_dir();
  setcolor(getmaxcolor());
}

// Installs a key script as the keyboard; the test fails when it is malformed.
inline void install_keys(const std::string& keys) {
  std::vector<ScriptItem> items;
  std::string error;
  ASSERT_TRUE(script_parse(keys, &items, &error)) << error;
  script_install(items);
}

// Reads the text of one line from a screen: count cells of 8x8 pixels from
// (x, y), a pixel of colour ink being a set pixel; '~' where no glyph fits;
// trailing spaces dropped.
inline std::string screen_text(const Screen& s, int x, int y, int count, int ink) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    unsigned char cell[8] = {};
    for (int r = 0; r < 8; ++r)
      for (int b = 0; b < 8; ++b)
        if (s.at(x + 8 * i + b, y + r) == ink) cell[r] |= static_cast<unsigned char>(0x80 >> b);
    char found = '~';
    for (int c = 32; c < 127; ++c)
      if (std::memcmp(cell, FontGlyphs[c], 8) == 0) { found = static_cast<char>(c); break; }
    text.push_back(found);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The screen as it is now, in the form of a dump.
inline Screen current_screen(void) {
  Screen s;
  s.width = SCREEN_WIDTH;
  s.height = getmaxy() + 1;
  const uint8_t* p = framebuffer_pixels();
  s.pixels.assign(p, p + static_cast<size_t>(s.width) * s.height);
  return s;
}

// The text on the prompt line from x (white on light grey).
inline std::string prompt_text(const Screen& s, int x, int count = 40) {
  return screen_text(s, x, s.height - 1 - 19, count, WHITE);
}

// Puts the working directory back when the test ends.
struct KeepCwd {
  char saved[4096];
  KeepCwd() { if (!getcwd(saved, sizeof saved)) saved[0] = 0; }
  ~KeepCwd() { if (saved[0] && chdir(saved) != 0) {} }
};

}  // namespace dialog_test
