// Helpers of the network tests: a headless main screen, text read back from
// the screen, key scripts, and a clean network state around each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/run.h"

// True when text is drawn at (x, y) in colour on a w-wide picture: every glyph
// pixel has the colour and no other pixel of the character cells has it.
bool text_at(const uint8_t* pixels, int width, int x, int y, const std::string& text, int colour);
// The same on the framebuffer, in white.
bool screen_text(int x, int y, const std::string& text);
// The same on a dumped screen, in white.
bool dumped_text(const Screen& screen, int x, int y, const std::string& text);
// The text of the prompt line's message position (x = 50).
bool message_shown(const std::string& text);
// Installs a key script as the keyboard (it must not run out).
void type_keys(const std::string& script);
// Gives a network the dimensions and allocates it (true on success).
bool make_network(int16_t inputs, int16_t hidden1, int16_t hidden2, int16_t outputs);

// A headless main screen, no network, no flags, the default heap budget;
// everything released at the end.
class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
