// SPDX-License-Identifier: GPL-3.0-or-later
// A mouse event in screen pixels, as the window or the key script reports
// it: a left click (or double click), a drag with the left button held, or
// a turn of the wheel. A right click is not an event: it is the Esc key.
#pragma once

struct MouseEvent {
  enum Kind { CLICK, DRAG, WHEEL } kind = CLICK;
  int x = 0, y = 0;    // the click, or where the drag began
  int x2 = 0, y2 = 0;  // where the drag ended
  int clicks = 1;      // 2 for the second click of a double click
  int wheel = 0;       // notches turned: away from the user positive
};

// The code that stands for a mouse event among the keys.
constexpr int KEY_MOUSE = 0x100;
