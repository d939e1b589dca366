// The menu bar, its pull-down menus and the command dispatcher.
#pragma once

constexpr int MENU_COUNT = 6;
constexpr int MENU_ENTRIES = 10;

struct MenuGeometry { int cell_x, cell_width, pulldown_width; };

// Entry 0 of a menu is its title; a lone "\" ends the items; a leading
// space marks a section heading.
extern const char MenuTable[MENU_COUNT][MENU_ENTRIES][20];
extern const MenuGeometry MenuCells[MENU_COUNT];

// Runs the menu bar until the exit is confirmed.
void menu_bar_loop(void);
// Opens menu m; returns the chosen item (0..9) or -1 after Esc.
int pull_down(int menu);
// Runs the command of a code (menu * 10 + item); 27 ends the menu bar loop.
char dispatch(int code);
