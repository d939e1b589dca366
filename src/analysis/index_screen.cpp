// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of "Calcul" over the computations of indices.cpp and automatic.cpp.
#include "analysis/index_screen.h"

#include <cstdio>

#include "analysis/filter.h"
#include "analysis/signal.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

constexpr int CHECK_X = 10, BREATHS_Y = 180, SPECTRUM_Y = 190, WARNING_Y = 200;

// Draws the computed or stored values in the current viewport.
void draw_index_values(const IndexValues& v) {
  outtextxy(10, 20, "FRECVENTA    ");
  outtextxy(10, 70, "VOLUM         ");
  outtextxy(10, 120, "DEBIT        ");
  for (const IndexDescription& d : INDEX_TABLE)
    outtextxy(10, d.screen_y, index_line(d.screen_label, d.screen_format, index_value(d, v), d.unit).c_str());
}

}  // namespace

int find_extremes(int left, int top, int right, int bottom) {
  setviewport(left, top, right, bottom, 1);
  setcolor(getmaxcolor());
  if (locate_automatic_breaths()) draw_extreme_marks(static_cast<float>(right - left), bottom - top);
  else mark_extremes_drawn(static_cast<float>(right - left), bottom - top);
  setcolor(getmaxcolor());
  set_full_viewport();
  // The line is normally clear already; a filter's failure message must not show through.
  say(MSG_CONFIRM);
  int key = read_key_or_answer(message_text(MSG_CONFIRM), MESSAGE_X, "dn");
  if (key == 0) getch();
  clear_prompt_line();
  return key;
}

bool segment_signal(void) {
  int key;
  do {
    // Esc at a filter question ends the segmentation as Esc at its own question does.
    if (!filter_dialog()) return false;
    WorkArea u = upper_work_area();
    key = find_extremes(u.left, u.top, u.right, u.bottom);
  } while (key != 'd' && key != KEY_ESC);
  if (key == KEY_ESC) return false;
  app_state.signal_segmented = 'y';
  set_full_viewport();
  draw_signal_cell(ROW_SEGMENTED, app_state.signal_segmented);
  return true;
}

void draw_index_check(const IndexCheck& c, bool computed) {
  char text[64];
  std::snprintf(text, sizeof text,
                computed ? "calculat din   %4d  respiratii" : "semnalul are   %4d  respiratii", c.breaths);
  outtextxy(CHECK_X, BREATHS_Y, text);
  if (c.spectrum_rate > 0)
    std::snprintf(text, sizeof text, "spectru         %3.1f  (resp/min)", c.spectrum_rate);
  else std::snprintf(text, sizeof text, "spectru         fara ritm");
  outtextxy(CHECK_X, SPECTRUM_Y, text);
  const char* warning = nullptr;
  if (c.impossible && c.far_from_spectrum) warning = "Atentie: valori imposibile, departe de spectru";
  else if (c.impossible) warning = "Atentie: valori imposibile pentru o respiratie";
  else if (c.far_from_spectrum) warning = "Atentie: frecventa medie departe de spectru";
  if (!warning) return;
  int colour = getcolor();
  setcolor(LIGHTRED);
  outtextxy(CHECK_X, WARNING_Y, warning);
  setcolor(colour);
}

void show_indices(int left, int top, int right, int bottom) {
  IndexValues v;
  bool computed = app_state.indices_calculated != 'd';
  if (!computed) {
    v = stored_index_values(respiratory_indices);
  } else {
    if (!segment_signal()) return;
    if (!compute_indices(&v)) {
      say(MSG_CANNOT_DO);
      return;
    }
  }
  setviewport(left, top, right, bottom, 1);
  setcolor(getmaxcolor());
  draw_index_values(v);
  draw_index_check(check_indices(v, computed ? breath_count() : automatic_breath_count()), computed);
  set_full_viewport();
  prompt_message("Orice pentru a iesi !");
  if (computed) respiratory_indices = round_indices(v);
  if (getch() == 0) getch();
  clear_prompt_line();
  app_state.indices_calculated = 'd';
  draw_signal_cell(ROW_CALCULATED, app_state.indices_calculated);
  set_work_viewport(lower_work_area());
  clearviewport();
}
