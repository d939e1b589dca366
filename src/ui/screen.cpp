// SPDX-License-Identifier: GPL-3.0-or-later
// The main screen's geometry.
#include "ui/screen.h"

#include "platform/graphics.h"

// Computes the main screen's rectangles from getmaxx() and getmaxy(), so the layout follows the
// graphics mode; the work areas built here are what the frame and viewport functions take.
int work_right(void) { return getmaxx() * 3 / 4; }

WorkArea upper_work_area(void) { return {12, 27, work_right(), getmaxy() / 2 - 4}; }

// At 640 by 480 getmaxy() is 479: the upper area ends at 235 and this one starts at 243, which
// leaves room for both frames.
WorkArea lower_work_area(void) { return {12, getmaxy() / 2 + 4, work_right(), getmaxy() - 27}; }

void frame_work_area(const WorkArea& a) { rectangle(a.left - 2, a.top - 2, a.right + 2, a.bottom + 2); }

void set_work_viewport(const WorkArea& a) { setviewport(a.left, a.top, a.right, a.bottom, 1); }

void set_full_viewport(void) { setviewport(0, 0, getmaxx(), getmaxy(), 1); }

WorkArea prompt_frame(void) { return {5, getmaxy() - 25, getmaxx() - PANEL_DX, getmaxy() - 5}; }

void fill_prompt_bar(int x) {
  WorkArea f = prompt_frame();
  // In 16 colours 15 / 2 gives 7, light grey.
  setfillstyle(SOLID_FILL, getmaxcolor() / 2);
  bar(x, f.top + 2, f.right - 2, f.bottom - 2);
}

int prompt_text_y(void) { return getmaxy() - 19; }

void clear_panel_cell(int dx, int y) {
  int maxx = getmaxx();
  setfillstyle(SOLID_FILL, getbkcolor());
  bar(maxx - dx, y - 1, maxx - 7, y + 9);
}

const MenuGeometry MenuCells[MENU_COUNT] = {
    {5, 80, 122}, {85, 56, 98}, {141, 64, 106}, {205, 72, 122}, {277, 88, 98}, {365, 64, 42},
};
