// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar, its pull-down menus and the command dispatcher.
#pragma once

#include "platform/keyboard.h"
#include "ui/screen.h"

constexpr int MENU_ENTRIES = 10;

// What a command tells the menu bar: carry on, or (the exit) end the loop.
enum DispatchResults : char { DISPATCH_DONE = 's', DISPATCH_STAY = ' ', DISPATCH_EXIT = KEY_ESC };

// One entry of a menu and the command it runs (none for a title or a heading).
struct MenuItem {
  const char* text;
  void (*command)(void) = nullptr;
  char result = DISPATCH_DONE;
};

// Entry 0 of a menu is its title (MENU_TITLES); a lone "\" ends the items; a leading
// space marks a section heading. Defined with the commands in dispatch.cpp.
extern const MenuItem MenuTable[MENU_COUNT][MENU_ENTRIES];

// Runs the menu bar until the exit is confirmed.
void menu_bar_loop(void);
// Opens menu m; returns the chosen item (0..9) or -1 after Esc.
int pull_down(int menu);
// Runs the command of a code (menu * 10 + item); DISPATCH_EXIT ends the menu bar loop.
char dispatch(int code);
