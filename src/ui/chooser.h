// SPDX-License-Identifier: GPL-3.0-or-later
// The file chooser.
#pragma once

#include "platform/keyboard.h"

enum ChooserModes { CHOOSE_OPEN = 0, CHOOSE_SAVE = 1 };

// How the chooser ended: the key that ended it (a typed mask only lists again).
enum ChooserResult : char {
  CHOSEN_MASK = 0,
  CHOSEN_TYPED = KEY_TAB,
  CHOSEN_PICKED = KEY_ENTER,
  CHOSEN_CANCELLED = KEY_ESC
};

// Lets the user pick or type a file; returns CHOSEN_CANCELLED (Esc), CHOSEN_PICKED
// or CHOSEN_TYPED; sets *existing to 1 when a listed file is confirmed in save mode.
// A directory entered stays the current one, except after Esc, which goes
// back to the directory the chooser opened in.
ChooserResult choose_file(const char* mask, int mode, unsigned char* existing);
