// SPDX-License-Identifier: GPL-3.0-or-later
// The browser window: five rows of the list in list order, a highlighted
// row, paging by one record with Up and Down.
#include <cstdio>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "records/list.h"
#include "ui/memory.h"
#include "ui/screen.h"

namespace {

constexpr int BROWSER_ROWS = 5;
constexpr int ROW_HEIGHT = 10;
constexpr int FIRST_ROW_Y = 20;   // the highlight's top on row 0
constexpr int FIRST_TEXT_Y = 22;  // the text on row 0
constexpr int HEAD_Y = 10;
constexpr int COLUMN_NAME = 5, COLUMN_FIRST_NAME = 170, COLUMN_AGE = 295, COLUMN_DATE = 348;

// What the window shows: the record numbers of its rows and the links
// that lead to the neighbouring pages.
struct BrowserPage {
  int16_t shown[BROWSER_ROWS] = {};
  int16_t before_first = 0;  // prev of the first shown record
  int16_t after_fifth = 0;   // next of the fifth shown record
};

// The right edge of the rows in window coordinates.
int row_right() { return work_right() - 15; }

// Draws one text of a row in the window's text colour.
void draw_text(int x, int y, const std::string& text) { outtextxy(x, y, text.c_str()); }

// Shows the page that begins at record first and fills page.
void show_page(int16_t first, BrowserPage* page) {
  *page = BrowserPage{};
  setfillstyle(SOLID_FILL, getmaxcolor() / 2);
  bar(5, FIRST_ROW_Y, row_right(), 70);
  setcolor(getbkcolor());
  int16_t n = first;
  PatientRecord r;
  for (int i = 0; i < BROWSER_ROWS && list_has(n) && list_read(n, &r); ++i) {
    int y = FIRST_TEXT_Y + ROW_HEIGHT * i;
    draw_text(COLUMN_NAME, y, field_text(r.name, NAME_FIELD));
    draw_text(COLUMN_FIRST_NAME, y, field_text(r.first_name, FIRST_NAME_FIELD));
    draw_text(COLUMN_AGE, y, field_text(r.age, AGE_FIELD));
    char date[32];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", r.day, r.month, r.year);
    draw_text(COLUMN_DATE, y, date);
    page->shown[i] = n;
    if (i == 0) page->before_first = r.prev;
    if (i == BROWSER_ROWS - 1) page->after_fifth = r.next;
    n = r.next;
  }
}

// Inverts row r (drawing the highlight, or removing it).
void invert_row(int r, void* row_image) {
  int top = FIRST_ROW_Y + ROW_HEIGHT * r;
  getimage(0, top, row_right(), top + ROW_HEIGHT, row_image);
  putimage(0, top, row_image, NOT_PUT);
}

}  // namespace

int16_t browse_records(void) {
  int maxy = getmaxy();
  int left = 15, top = maxy / 2 + 10, right = work_right(), bottom = maxy / 2 + 90;
  void* saved = alloc_or_exit(imagesize(left, top, right, bottom));
  void* row_image = alloc_or_exit(imagesize(0, 0, row_right(), ROW_HEIGHT));
  getimage(left, top, right, bottom, saved);

  setfillstyle(SOLID_FILL, getmaxcolor() / 2);
  bar(left, top, right, bottom);
  setviewport(left, top, right, bottom, 1);
  setcolor(getbkcolor());
  outtextxy(COLUMN_NAME, HEAD_Y, "Nume");
  outtextxy(COLUMN_FIRST_NAME, HEAD_Y, "Prenume");
  outtextxy(COLUMN_AGE, HEAD_Y, "Virsta");
  outtextxy(COLUMN_DATE, HEAD_Y, "Data");

  BrowserPage page;
  show_page(find_list_head(), &page);
  int row = 0;
  int16_t chosen = 0;
  for (bool done = false; !done;) {
    invert_row(row, row_image);
    int key = wait_key();
    invert_row(row, row_image);
    switch (key) {
      case KEY_ENTER:
        chosen = page.shown[row];
        done = true;
        break;
      case KEY_ESC: done = true; break;
      case SCAN_UP:
        if (row > 0) --row;
        else if (list_has(page.before_first)) show_page(page.before_first, &page);
        break;
      case SCAN_DOWN:
        if (row < BROWSER_ROWS - 1) ++row;
        else if (list_has(page.after_fifth)) show_page(page.shown[1], &page);
        break;
      default: break;
    }
  }

  set_full_viewport();
  putimage(left, top, saved, COPY_PUT);
  free_block(row_image);
  free_block(saved);
  return chosen;
}
