// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker: tones through the window's audio, logged in scripted runs.
#include "platform/speaker.h"

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/session.h"

namespace {
unsigned Frequency = 0;
}

void sound(unsigned frequency) { Frequency = frequency; }
void nosound(void) { Frequency = 0; }

void error_beep(void) {
  session_log("beep");
  sound(1000);
  if (!TheSession.headless) display_tone(Frequency, 200);
  delay(200);
  nosound();
}
