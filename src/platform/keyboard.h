// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard in the DOS model: kbhit/getch, extended keys as 0 then the
// scan code; keys come from the window or from the key script.
#pragma once

#include "platform/keys.h"
#include "platform/mouse.h"

// A poll: true while a key is waiting.
int kbhit(void);
// A blocking read: the next key code without echo (0 starts an extended key).
// Mouse events that come first are passed over, unless mouse is given: the
// first of them then ends the read as KEY_MOUSE, the event in *mouse.
int getch(MouseEvent* mouse = nullptr);
// A blocking read of one key: an extended key gives its second code (and a
// mouse event KEY_MOUSE, when mouse is given).
int wait_key(MouseEvent* mouse = nullptr);

// What wait_key_or_close returns for the window's close request.
constexpr int KEY_CLOSE = -1;
// True when the window (or the key script's {close}) asked to close since
// the last call; clears the request.
bool take_close_request(void);
// What runs once when a close request is first seen by a read or poll of
// the keyboard (a command is running: the menu bar takes its requests at
// once), so that the request can be shown until it is taken.
void set_close_notice(void (*notice)(void));
// Like wait_key, but KEY_CLOSE for a close request made before or during
// the wait.
int wait_key_or_close(MouseEvent* mouse = nullptr);
