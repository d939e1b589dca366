// SPDX-License-Identifier: GPL-3.0-or-later
// The key codes of the DOS model, named once: a plain key's code, or an
// extended key's scan code (read after a 0).
#pragma once

enum KeyCodes {
  KEY_BACKSPACE = 8,
  KEY_TAB = 9,
  KEY_ENTER = 13,
  KEY_ESC = 27,
  KEY_SPACE = 32,
  SCAN_UP = 72,
  SCAN_DOWN = 80,
  SCAN_LEFT = 75,
  SCAN_RIGHT = 77,
  SCAN_PGUP = 73,
  SCAN_PGDN = 81,
  SCAN_CTRL_LEFT = 115,
  SCAN_CTRL_RIGHT = 116,
  SCAN_CTRL_UP = 141,
  SCAN_CTRL_DOWN = 145
};
