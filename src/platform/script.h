// SPDX-License-Identifier: GPL-3.0-or-later
// The key script of scripted runs: keys, extended keys, {wait}, {poll:N},
// {dump:PATH}, {png:PATH}, {close} (the window's close request) and the
// mouse: {click:X,Y}, {dclick:X,Y} (a double click's second click),
// {rclick:X,Y} (a right click: Esc), {drag:X1,Y1,X2,Y2} and {wheel:N}.
#pragma once
#include <string>
#include <vector>

#include "platform/mouse.h"

struct ScriptItem {
  enum Kind { KEY, EXTENDED, WAIT, POLL, DUMP, PNG, CLOSE, MOUSE } kind;
  int value;         // key code, or the polls left
  std::string path;  // for DUMP and PNG: the file written, as given
  MouseEvent mouse{};  // for MOUSE
};

// Parses a script into its items; false with a message in *error when it is malformed.
bool script_parse(const std::string& text, std::vector<ScriptItem>* items, std::string* error);
// Checks a script and installs it as the keyboard, the relative paths of its
// pictures taken from picture_dir (as given when it is empty); false
// (nothing installed) with a message in *error when it is malformed. Only
// the text is kept: each item is read from it as it is reached, so a script
// costs about a byte per key.
bool script_install(std::string text, std::string* error, const std::string& picture_dir = "");
bool script_active(void);
// A poll of the script: true when a key is waiting (mouse events before it
// are passed over).
bool script_kbhit(void);
// A blocking read from the script; at its end: pictures, "script exhausted",
// exit 3. Mouse events are passed over, or, when mouse is given, the first
// ends the read as KEY_MOUSE with the event in *mouse.
int script_getch(MouseEvent* mouse = nullptr);
// True when the script has reached a {close} since the last call (a
// {close} just ahead is reached now); clears it.
bool script_take_close_request(void);
// True when a {close} was reached and not taken yet (nothing is read).
bool script_close_requested(void);
// What runs at once when the script reaches a {close} (before the items after it).
void script_set_close_hook(void (*hook)(void));
