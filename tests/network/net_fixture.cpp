// Helpers of the network tests.
#include "net_fixture.h"

#include <vector>

#include "network/storage.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/script.h"
#include "platform/session.h"
#include "platform/text.h"
#include "shell/panel.h"
#include "shell/state.h"

namespace {
constexpr unsigned long DEFAULT_HEAP = 4000000UL;
}

bool text_at(const uint8_t* pixels, int width, int x, int y, const std::string& text, int colour) {
  for (size_t c = 0; c < text.size(); ++c) {
    const unsigned char* glyph = FontGlyphs[static_cast<unsigned char>(text[c])];
    for (int r = 0; r < 8; ++r) {
      for (int b = 0; b < 8; ++b) {
        bool ink = glyph[r] & (0x80 >> b);
        int px = x + static_cast<int>(c) * 8 + b;
        bool coloured = pixels[static_cast<size_t>(y + r) * width + px] == colour;
        if (ink != coloured) return false;
      }
    }
  }
  return true;
}

bool screen_text(int x, int y, const std::string& text) {
  return text_at(framebuffer_pixels(), getmaxx() + 1, x, y, text, WHITE);
}

bool dumped_text(const Screen& screen, int x, int y, const std::string& text) {
  if (screen.empty()) return false;
  return text_at(screen.pixels.data(), screen.width, x, y, text, WHITE);
}

bool message_shown(const std::string& text) { return screen_text(50, getmaxy() - 19, text); }

void type_keys(const std::string& script) {
  std::vector<ScriptItem> items;
  std::string error;
  ASSERT_TRUE(script_parse(script, &items, &error)) << error;
  script_install(items);
}

bool make_network(int16_t inputs, int16_t hidden1, int16_t hidden2, int16_t outputs) {
  net.n_inputs = inputs;
  net.n_hidden1 = hidden1;
  net.n_hidden2 = hidden2;
  net.n_outputs = outputs;
  network_defined = 1;
  return network_reserve();
}

void NetworkTest::SetUp() {
  TheSession.headless = true;
  clock_configure(true, -1, -1, -1, -1, -1, -1);
  heap_set_budget(DEFAULT_HEAP);
  initgraph(nullptr, nullptr, "");
  cleardevice();
  draw_main_screen();
  net = Network{};
  network_defined = 0;
  alloc_failed = 0;
  app_state = AppState{};
}

void NetworkTest::TearDown() {
  if (network_defined == 1) network_release();
  network_defined = 0;
  alloc_failed = 0;
  heap_set_budget(DEFAULT_HEAP);
  EXPECT_EQ(farcoreleft(), DEFAULT_HEAP) << "blocks left behind";
}
