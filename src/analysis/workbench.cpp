// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis workbench ("Folosire"/"Analiza"): the signal plot and the
// menu that runs the magnifier, filters, spectrum, indices and period choice,
// and brings the recording back ("Semnal original").
#include "analysis/workbench.h"

#include "analysis/filter.h"
#include "analysis/index_screen.h"
#include "analysis/indices.h"
#include "analysis/period.h"
#include "analysis/signal.h"
#include "analysis/stages.h"
#include "analysis/transform.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "ui/memory.h"
#include "ui/panel.h"
#include "ui/prompt.h"

namespace {

const char* const EntryLabels[WORKBENCH_ENTRIES] = {"Lupa",  "Filtrare", "Fourier",        "Calcul",
                                                    "Retea", "Stop",     "Semnal original"};

constexpr int PANEL_WIDTH = 153, PANEL_HEIGHT = 80;  // the menu panel: maxx-153..maxx-1, maxy-80..maxy
constexpr int STRIP_LEFT = 10, STRIP_RIGHT = 142;    // an entry's strip, relative to the panel

// Sets the viewport to the menu panel.
void panel_viewport(void) {
  setviewport(getmaxx() - PANEL_WIDTH, getmaxy() - PANEL_HEIGHT, getmaxx() - 1, getmaxy(), 1);
}

// Inverts the strip of an entry (the highlight goes on, or off again).
void invert_strip(int entry, void* strip) {
  int top = 10 + 10 * entry;
  getimage(STRIP_LEFT, top, STRIP_RIGHT, top + 10, strip);
  putimage(STRIP_LEFT, top, strip, NOT_PUT);
}

// Draws the menu panel with its labels (the viewport stays on it); the box
// reaches the panel's foot for the last entry.
void draw_panel(void) {
  int maxx = getmaxx(), maxy = getmaxy();
  setfillstyle(SOLID_FILL, getmaxcolor() / 2);
  bar(maxx - PANEL_WIDTH, maxy - PANEL_HEIGHT, maxx - 1, maxy);
  panel_viewport();
  setfillstyle(SOLID_FILL, getbkcolor());
  bar(STRIP_LEFT, 10, STRIP_RIGHT, 10 + 10 * WORKBENCH_ENTRIES);
  setcolor(getmaxcolor());
  for (int e = 0; e < WORKBENCH_ENTRIES; ++e) outtextxy(10, 12 + 10 * e, EntryLabels[e]);
}

// A click on an entry's strip moves the highlight there and runs it
// (KEY_ENTER); anything else is no key (0).
int clicked_entry(const MouseEvent& click, int* entry, void* strip) {
  int x = click.x - (getmaxx() - PANEL_WIDTH), y = click.y - (getmaxy() - PANEL_HEIGHT) - 10;
  if (click.kind != MouseEvent::CLICK || x < STRIP_LEFT || x > STRIP_RIGHT || y < 0) return 0;
  int e = y / 10;
  if (e >= WORKBENCH_ENTRIES) return 0;
  invert_strip(*entry, strip);
  *entry = e;
  invert_strip(*entry, strip);
  return KEY_ENTER;
}

// "Semnal original": the recording replaces the working copy, with the
// flags it came with, and is plotted again.
void restore_original(void) {
  set_full_viewport();
  if (!restore_recording()) return;
  WorkArea u = upper_work_area(), l = lower_work_area();
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  set_work_viewport(l);
  clearviewport();
  set_full_viewport();
  draw_signal_cells();
  show_message("Semnalul original este din nou in lucru");
}

}  // namespace

char workbench_action(int entry) {
  WorkArea u = upper_work_area(), l = lower_work_area();
  switch (entry) {
    case 0: magnifier(u.left, u.top, u.right, u.bottom); break;
    case 1: filter_dialog(); break;
    case 2: spectrum_transform(AnalysisSignal, SIGNAL_SAMPLES, nullptr); break;
    case 3: show_indices(l.left, l.top, l.right, l.bottom); break;
    case 4: choose_period(u.left, u.top, u.right, u.bottom); break;
    case WORKBENCH_RESTORE: restore_original(); break;
    default: return KEY_ESC;
  }
  return 's';
}

void workbench_menu(void) {
  int maxx = getmaxx(), maxy = getmaxy();
  clear_prompt_line();
  setcolor(getmaxcolor());
  void* corner = alloc_or_exit(imagesize(maxx - PANEL_WIDTH, 0, maxx - 1, PANEL_HEIGHT));
  void* strip = alloc_or_exit(imagesize(maxx - 143, 0, maxx - 11, 10));
  getimage(maxx - PANEL_WIDTH, maxy - PANEL_HEIGHT, maxx - 1, maxy, corner);
  draw_panel();
  int e = 0;
  int key;
  do {
    invert_strip(e, strip);
    MouseEvent click;
    key = wait_key(&click);
    if (key == KEY_MOUSE) key = clicked_entry(click, &e, strip);
    if (key == KEY_ENTER) {
      key = workbench_action(e);
      // An entry may have drawn the signal again: its scales' numbers with it.
      draw_plot_scales(upper_work_area());
      panel_viewport();
    }
    invert_strip(e, strip);
    if (key == SCAN_DOWN && e < WORKBENCH_ENTRIES - 1) ++e;
    if (key == SCAN_UP && e > 0) --e;
  } while (key != KEY_ESC);
  set_full_viewport();
  putimage(maxx - PANEL_WIDTH, maxy - PANEL_HEIGHT, corner, COPY_PUT);
  free_block(strip);
  free_block(corner);
  clear_prompt_line();
}

void cmd_analysis(void) {
  setcolor(getmaxcolor() * 11 / 15);
  frame_work_area(lower_work_area());
  WorkArea u = upper_work_area();
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  draw_plot_scales(u);
  workbench_menu();
  set_work_viewport(u);
  clearviewport();
  set_full_viewport();
}
