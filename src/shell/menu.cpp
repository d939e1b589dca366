// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar and its pull-down menus.
#include "shell/menu.h"

#include <cstring>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "ui/memory.h"
#include "ui/screen.h"

namespace {

// The save buffers cover every menu: a bar cell of width 88, a pull-down of 132 by 90.
constexpr int BAR_BUFFER_WIDTH = 88;
constexpr int PULLDOWN_BUFFER_WIDTH = 132;
constexpr int PULLDOWN_BUFFER_HEIGHT = 90;

// The number of items of a menu (entries before the first "\").
int item_count(int menu) {
  int n = 0;
  while (n + 1 < MENU_ENTRIES && std::strcmp(MenuTable[menu][n + 1].text, "\\") != 0) ++n;
  return n;
}

bool is_heading(int menu, int item) { return MenuTable[menu][item + 1].text[0] == ' '; }

// Inverts a rectangle in place (the highlight, removed by inverting again).
void invert(int left, int top, int right, int bottom, void* buffer) {
  getimage(left, top, right, bottom, buffer);
  putimage(left, top, buffer, NOT_PUT);
}

}  // namespace

int pull_down(int menu) {
  const MenuGeometry& g = MenuCells[menu];
  int n = item_count(menu), w = g.pulldown_width;
  void* row_buffer = alloc_or_exit(imagesize(0, 0, PULLDOWN_BUFFER_WIDTH, 10));
  void* background = alloc_or_exit(imagesize(0, 0, PULLDOWN_BUFFER_WIDTH, PULLDOWN_BUFFER_HEIGHT));
  getimage(g.cell_x, 15, g.cell_x + w, 10 * n + 25, background);
  setviewport(g.cell_x, 15, g.cell_x + w, 10 * n + 25, 1);

  setfillstyle(SOLID_FILL, getmaxcolor() - 1);
  bar(0, 0, w, 10 * n + 10);
  setfillstyle(SOLID_FILL, BLUE);
  bar(5, 5, w - 5, 10 * n + 5);
  for (int i = 0; i < n; ++i) {
    setcolor(is_heading(menu, i) ? LIGHTRED : WHITE);
    outtextxy(10, 10 * i + 6, MenuTable[menu][i + 1].text);
  }
  setcolor(WHITE);

  int s = 0;
  while (s < n && is_heading(menu, s)) ++s;
  int result;
  for (;;) {
    invert(10, 10 * s + 5, w - 10, 10 * s + 15, row_buffer);
    int key = wait_key();
    invert(10, 10 * s + 5, w - 10, 10 * s + 15, row_buffer);
    if (key == KEY_ENTER) {
      result = s;
      break;
    }
    if (key == KEY_ESC) {
      result = -1;
      break;
    }
    if (key == SCAN_UP) {
      if (s > 0) --s;
      if (is_heading(menu, s)) --s;
      if (s < 0) s += 2;
    } else if (key == SCAN_DOWN) {
      if (s < n - 1) ++s;
      if (is_heading(menu, s)) ++s;
    }
  }

  set_full_viewport();
  putimage(g.cell_x, 15, background, COPY_PUT);
  free_block(background);
  free_block(row_buffer);
  return result;
}

void menu_bar_loop(void) {
  void* buffer = alloc_or_exit(imagesize(0, 0, BAR_BUFFER_WIDTH, 15));
  int m = 0;
  for (;;) {
    const MenuGeometry& g = MenuCells[m];
    invert(g.cell_x, 0, g.cell_x + g.cell_width, 15, buffer);
    int key = wait_key_or_close();
    invert(g.cell_x, 0, g.cell_x + g.cell_width, 15, buffer);
    if (key == KEY_CLOSE) {
      // Closing the window asks the question of "Iesire", the last menu.
      m = MENU_COUNT - 1;
      key = KEY_ENTER;
    }
    if (key == KEY_ENTER) {
      int item = pull_down(m);
      if (item != -1 && dispatch(m * 10 + item) == DISPATCH_EXIT) break;
    } else if (key == SCAN_LEFT) {
      if (m > 0) --m;
    } else if (key == SCAN_RIGHT) {
      if (m < MENU_COUNT - 1) ++m;
    }
  }
  free_block(buffer);
}
