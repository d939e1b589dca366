// Helpers of the breath tests.
#include "breath_fixture.h"

#include "network/storage.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/session.h"
#include "platform/text.h"
#include "shell/panel.h"
#include "shell/state.h"

bool white_text_at(int x, int y, const std::string& text) {
  const uint8_t* pixels = framebuffer_pixels();
  int width = getmaxx() + 1;
  for (size_t c = 0; c < text.size(); ++c) {
    const unsigned char* glyph = FontGlyphs[static_cast<unsigned char>(text[c])];
    for (int r = 0; r < 8; ++r) {
      for (int b = 0; b < 8; ++b) {
        bool ink = glyph[r] & (0x80 >> b);
        int px = x + static_cast<int>(c) * 8 + b;
        if (ink != (pixels[static_cast<size_t>(y + r) * width + px] == WHITE)) return false;
      }
    }
  }
  return true;
}

int white_pixels(int left, int top, int right, int bottom) {
  const uint8_t* pixels = framebuffer_pixels();
  int width = getmaxx() + 1, count = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) count += pixels[static_cast<size_t>(y) * width + x] == WHITE;
  }
  return count;
}

void BreathTest::SetUp() {
  TheSession.headless = true;
  clock_configure(true, -1, -1, -1, -1, -1, -1);
  heap_set_budget(TEST_HEAP);
  initgraph(nullptr, nullptr, "");
  cleardevice();
  draw_main_screen();
  net = Network{};
  net.n_outputs = 11;
  network_defined = 0;
  alloc_failed = 0;
  app_state = AppState{};
}

void BreathTest::TearDown() {
  alloc_failed = 0;
  heap_set_budget(TEST_HEAP);
  EXPECT_EQ(farcoreleft(), TEST_HEAP) << "blocks left behind";
}
