// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL2 window that shows the framebuffer, and its keyboard and audio.
#pragma once

#include "platform/mouse.h"

// Opens the window (full screen, or a scaled window); false with a reason.
bool display_open(bool window, int scale, const char** reason);
// True when the last display_open failed for want of any display to show on
// (no X or Wayland server named, only SDL's invisible drivers left).
bool display_missing(void);
void display_close(void);
bool display_is_open(void);
// Shows the framebuffer if it changed, at most 60 times a second (force:
// at once, whatever the rate).
void display_present(bool force);
// Moves window events into the key queue; waits up to timeout_ms for one,
// showing a changed framebuffer as soon as the rate allows. A SIGTERM or
// SIGINT received meanwhile ends the program (exit with 128 + the signal).
void display_pump(int timeout_ms);
// display_pump(0) and display_present(false) on one reading of the clock:
// what a poll of the keyboard does.
void display_tend(void);
// True when the window was asked to close (its close button, the window
// manager) since the request was last taken; display_take_close_request
// also clears it.
bool display_close_requested(void);
bool display_take_close_request(void);
// True when a key code waits in the queue; display_peek_key reads the first,
// display_take_key removes it. A mouse event stands in the queue as
// KEY_MOUSE, the event itself waiting for display_take_mouse; a right click
// is queued as Esc (27).
bool display_has_key(void);
int display_peek_key(void);
int display_take_key(void);
// Takes the oldest mouse event; false when none waits.
bool display_take_mouse(MouseEvent* event);
// Plays the error tone (no audio device: silence).
void display_tone(unsigned frequency, unsigned milliseconds);
