// SPDX-License-Identifier: GPL-3.0-or-later
// kbhit/getch over the key script, the window, or the console.
#include "platform/keyboard.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/display.h"
#include "platform/script.h"

namespace {
bool ConsoleEnded = false;
void (*CloseNotice)(void) = nullptr;
bool CloseNoticed = false;  // the notice ran for the request not taken yet

// Runs the close notice once for a request of the window or the script.
void notice_close(void) {
  if (CloseNoticed || !CloseNotice) return;
  if (!display_close_requested() && !(script_active() && script_close_requested())) return;
  CloseNoticed = true;
  CloseNotice();
}

// A blocking read of the console (before graphics or after a failed start):
// one byte of standard input. The end of input counts as one key; a read
// after it ends the run like an exhausted key script.
int console_getch() {
  unsigned char c;
  if (::read(0, &c, 1) == 1) return c;
  if (ConsoleEnded) {
    std::fprintf(stderr, "input exhausted\n");
    std::exit(3);
  }
  ConsoleEnded = true;
  return KEY_ENTER;
}
}  // namespace

// Passes over the mouse events at the front of the window's queue.
void drop_leading_mouse(void) {
  MouseEvent passed;
  while (display_has_key() && display_peek_key() == KEY_MOUSE) {
    display_take_key();
    display_take_mouse(&passed);
  }
}

int kbhit(void) {
  if (script_active()) {
    display_tend();  // a window still answers while a script types
    bool waiting = script_kbhit();
    notice_close();
    return waiting ? 1 : 0;
  }
  if (!display_is_open()) return 0;
  display_tend();
  notice_close();
  drop_leading_mouse();
  return display_has_key() ? 1 : 0;
}

// Waits for a key of the window, showing the last drawing as soon as the
// frame rate allows; false when a close request came first (and
// stop_at_close).
bool wait_window_key(bool stop_at_close) {
  display_pump(0);
  display_present(false);
  while (!display_has_key()) {
    if (stop_at_close && display_close_requested()) return false;
    if (!stop_at_close) notice_close();
    display_pump(100);
  }
  return true;
}

int getch(MouseEvent* mouse) {
  if (script_active()) {
    display_pump(0);
    display_present(false);
    return script_getch(mouse);
  }
  if (!display_is_open()) return console_getch();
  for (;;) {
    wait_window_key(false);
    int c = display_take_key();
    if (c != KEY_MOUSE) return c;
    MouseEvent event;
    display_take_mouse(&event);
    if (mouse) {
      *mouse = event;
      return KEY_MOUSE;
    }
  }
}

int wait_key(MouseEvent* mouse) {
  int c = getch(mouse);
  if (c == 0) c = getch();
  return c;
}

bool take_close_request(void) {
  display_pump(0);
  bool by_script = script_active() && script_take_close_request();
  bool by_window = display_take_close_request();
  if (by_script || by_window) CloseNoticed = false;
  return by_script || by_window;
}

void set_close_notice(void (*notice)(void)) {
  CloseNotice = notice;
  script_set_close_hook(notice_close);
}

int wait_key_or_close(MouseEvent* mouse) {
  if (take_close_request()) return KEY_CLOSE;
  if (!script_active() && display_is_open()) {
    if (!mouse) drop_leading_mouse();
    if (!wait_window_key(true)) {
      take_close_request();
      return KEY_CLOSE;
    }
  }
  return wait_key(mouse);
}
