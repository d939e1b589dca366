// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of "Calcul" over the computations of indices.cpp and automatic.cpp.
#include "analysis/index_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/calibration.h"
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
constexpr int SCALE_NOTE_DX = 8 * 32;                      // after "calculat din   NNNN  respiratii"
constexpr int NOTES_Y = 0, NOTE_STEP = 10, NOTES_MAX = 2;  // what the signal shows, above the indices
constexpr double APNOEA_S = 10.0;                          // a pause this long is named
constexpr double SATURATED_PCT = 2.0;                      // this share of samples at the limits is named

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
  app_state.signal_segmented = true;
  set_full_viewport();
  draw_signal_cell(ROW_SEGMENTED, app_state.signal_segmented);
  return true;
}

namespace {

// After the breaths line, how the volumes were read: with the calibration
// ("calibrat DATE") or from a channel that is no volume ("volum necalibrat");
// nothing with the plain 4000 ml scale.
void draw_scale_note(void) {
  std::string note = volumes_calibrated()            ? "calibrat " + calibration.date
                     : signal_scale == SCALE_UNKNOWN ? std::string("volum necalibrat")
                                                     : std::string();
  if (!note.empty()) outtextxy(CHECK_X + SCALE_NOTE_DX, BREATHS_Y, note.c_str());
}

// The red line under the indices: which numbers the check finds wrong; nullptr when none.
const char* index_warning(const IndexCheck& c) {
  bool off = c.rate_off || c.volume_off;
  if (c.impossible && off) return "Atentie: valori imposibile, departe de semnal";
  if (c.impossible) return "Atentie: valori imposibile pentru o respiratie";
  if (c.rate_off && c.volume_off) return "Atentie: frecventa si volum departe de semnal";
  if (c.rate_off) return "Atentie: frecventa medie departe de semnal";
  if (c.volume_off) return "Atentie: volum mediu departe de semnal";
  return nullptr;
}

// Draws what the unfiltered signal shows (a pause, saturation, an upside-down
// shape, a changing rate, the breaths the volumes leave out) above the indices,
// at most NOTES_MAX lines, in yellow.
void draw_index_notes(const IndexCheck& c) {
  char notes[5][64];
  int n = 0;
  const SignalFacts& f = c.facts;
  if (f.saturated_pct >= SATURATED_PCT)
    std::snprintf(notes[n++], sizeof notes[0], "semnal saturat: %.0f %% din esantioane la limita",
                  f.saturated_pct);
  if (c.saturated_breaths > 0)
    std::snprintf(notes[n++], sizeof notes[0], "volume minime: %d respiratii saturate", c.saturated_breaths);
  if (f.pause_s >= APNOEA_S) std::snprintf(notes[n++], sizeof notes[0], "apnee de %.0f s", f.pause_s);
  if (f.inverted) std::snprintf(notes[n++], sizeof notes[0], "semnal inversat?");
  if (f.rate_varies) std::snprintf(notes[n++], sizeof notes[0], "frecventa variaza");
  int colour = getcolor();
  setcolor(YELLOW);
  // Two notes that fit share a line.
  char lines[NOTES_MAX][64] = {};
  int line = 0;
  for (int k = 0; k < n && line < NOTES_MAX; ++k) {
    size_t used = std::strlen(lines[line]);
    if (used > 0 && used + 2 + std::strlen(notes[k]) > 56 && ++line == NOTES_MAX) break;
    used = std::strlen(lines[line]);
    std::snprintf(lines[line] + used, sizeof lines[0] - used, "%s%s", used ? ", " : "", notes[k]);
  }
  for (int k = 0; k < NOTES_MAX; ++k)
    if (lines[k][0]) outtextxy(CHECK_X, NOTES_Y + k * NOTE_STEP, lines[k]);
  setcolor(colour);
}

}  // namespace

void draw_index_check(const IndexCheck& c, bool computed) {
  draw_scale_note();
  char text[64];
  std::snprintf(text, sizeof text,
                computed ? "calculat din   %4d  respiratii" : "semnalul are   %4d  respiratii", c.breaths);
  outtextxy(CHECK_X, BREATHS_Y, text);
  if (c.spectrum_rate > 0)
    std::snprintf(text, sizeof text, "spectru         %3.1f  (resp/min)", c.spectrum_rate);
  else std::snprintf(text, sizeof text, "spectru         fara ritm");
  outtextxy(CHECK_X, SPECTRUM_Y, text);
  draw_index_notes(c);
  const char* warning = index_warning(c);
  if (!warning) return;
  int colour = getcolor();
  setcolor(LIGHTRED);
  outtextxy(CHECK_X, WARNING_Y, warning);
  setcolor(colour);
}

bool compute_checked_indices(IndexValues* v, IndexCheck* c) {
  if (!compute_indices(v)) return false;
  bool saturated[EXTREMES_MAX];
  *c = check_indices(*v, breath_count());
  c->saturated_breaths = saturated_breaths(saturated);
  return true;
}

void show_indices(int left, int top, int right, int bottom) {
  IndexValues v;
  bool computed = !app_state.indices_calculated;
  IndexCheck check;
  if (!computed) {
    v = stored_index_values(respiratory_indices);
  } else {
    if (!segment_signal()) return;
    if (!compute_checked_indices(&v, &check)) {
      say(MSG_CANNOT_DO);
      return;
    }
  }
  setviewport(left, top, right, bottom, 1);
  setcolor(getmaxcolor());
  draw_index_values(v);
  if (!computed) check = check_indices(v, automatic_breath_count());
  draw_index_check(check, computed);
  set_full_viewport();
  prompt_message("Orice pentru a iesi !");
  if (computed) respiratory_indices = round_indices(v);
  if (getch() == 0) getch();
  clear_prompt_line();
  app_state.indices_calculated = true;
  draw_signal_cell(ROW_CALCULATED, app_state.indices_calculated);
  set_work_viewport(lower_work_area());
  clearviewport();
}
