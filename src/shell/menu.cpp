// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar and its pull-down menus.
#include "shell/menu.h"

#include <cstring>

#include "lesson/lesson.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "ui/memory.h"
#include "ui/panel.h"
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

// The menu whose title a click on the bar hit while a pull-down was open
// (-1: none): the bar opens it next.
int ClickedTitle = -1;

// The menu whose title cell of the bar holds the point; -1 for none.
int title_at(int x, int y) {
  if (y < 0 || y > 15) return -1;
  for (int m = 0; m < MENU_COUNT; ++m)
    if (x >= MenuCells[m].cell_x && x <= MenuCells[m].cell_x + MenuCells[m].cell_width) return m;
  return -1;
}

// What a click does in an open pull-down of n items at cell_x, w wide: the
// item under it (-1 on a heading, -2 outside the pull-down).
int item_at(int menu, int n, const MouseEvent& e, int cell_x, int w) {
  int x = e.x - cell_x, y = e.y - 15;
  if (x < 0 || x > w || y < 0 || y > 10 * n + 10) return -2;
  int i = (y - 5) / 10;
  if (y < 5 || i >= n || x < 10 || x > w - 10 || is_heading(menu, i)) return -1;
  return i;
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
    MouseEvent click;
    int key = wait_key(&click);
    invert(10, 10 * s + 5, w - 10, 10 * s + 15, row_buffer);
    if (key == KEY_MOUSE && click.kind == MouseEvent::CLICK) {
      // A click on an item runs it; outside the pull-down it closes (on a
      // title of the bar, that menu opens next).
      int i = item_at(menu, n, click, g.cell_x, w);
      if (i >= 0) {
        result = i;
        break;
      }
      if (i == -2) {
        ClickedTitle = title_at(click.x, click.y);
        result = -1;
        break;
      }
    }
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
    MouseEvent click;
    int key = ClickedTitle >= 0 ? KEY_MOUSE : wait_key_or_close(&click);
    invert(g.cell_x, 0, g.cell_x + g.cell_width, 15, buffer);
    if (key == KEY_MOUSE) {
      // A click on a title opens its menu.
      int t = ClickedTitle >= 0 ? ClickedTitle
                                : (click.kind == MouseEvent::CLICK ? title_at(click.x, click.y) : -1);
      ClickedTitle = -1;
      if (t >= 0) {
        m = t;
        key = KEY_ENTER;
      }
    }
    if (key == KEY_CLOSE) {
      hide_close_notice();
      // Closing the window asks the question of "Iesire", the last menu.
      m = MENU_COUNT - 1;
      key = KEY_ENTER;
    }
    if (key == KEY_ENTER) {
      int item = pull_down(m);
      if (item != -1 && dispatch(m * 10 + item) == DISPATCH_EXIT) break;
      if (item != -1) lesson_after_command();
    } else if (key == KEY_ESC && lesson_active()) {
      lesson_offer_leave();
    } else if (key == SCAN_LEFT) {
      if (m > 0) --m;
    } else if (key == SCAN_RIGHT) {
      if (m < MENU_COUNT - 1) ++m;
    }
  }
  free_block(buffer);
}
