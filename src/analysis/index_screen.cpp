// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of "Calcul" over the computations of indices.cpp and automatic.cpp.
#include "analysis/index_screen.h"

#include <algorithm>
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

// The headings between the indices, with their rows.
const IndexScreenLine Headings[] = {{20, "FRECVENTA    "}, {70, "VOLUM         "}, {120, "DEBIT        "}};

// Draws the computed or stored values in the current viewport.
void draw_index_values(const IndexValues& v) {
  for (const IndexScreenLine& l : index_screen_lines(v)) outtextxy(10, l.y, l.text.c_str());
}

// Keeps what the screen shows for the report: the values, the check and,
// for computed values, the breaths and the signal they come from.
void remember_shown_indices(const IndexValues& v, const IndexCheck& check, bool computed) {
  shown_indices.shown = true;
  shown_indices.computed = computed;
  shown_indices.values = v;
  shown_indices.check = check;
  shown_indices.stored = computed ? round_indices(v) : respiratory_indices;
  std::memcpy(shown_indices.maxima, MaximaList, sizeof MaximaList);
  std::memcpy(shown_indices.minima, MinimaList, sizeof MinimaList);
  std::memcpy(shown_indices.signal, AnalysisSignal, SIGNAL_SAMPLES);
}

// The extreme lists as the plain segmentation of the signal in memory finds
// them; the lists in memory are left as they were.
void plain_extremes(int16_t* maxima, int16_t* minima) {
  int16_t kept_max[EXTREMES_MAX], kept_min[EXTREMES_MAX];
  std::memcpy(kept_max, MaximaList, sizeof kept_max);
  std::memcpy(kept_min, MinimaList, sizeof kept_min);
  mark_extremes();
  std::memcpy(maxima, MaximaList, sizeof kept_max);
  std::memcpy(minima, MinimaList, sizeof kept_min);
  std::memcpy(MaximaList, kept_max, sizeof kept_max);
  std::memcpy(MinimaList, kept_min, sizeof kept_min);
}

// The rows and marks of the extreme lists over the signal in memory.
int take_breaths(const int16_t* maxima, const int16_t* minima, std::vector<BreathRow>* rows,
                 std::vector<int16_t>* max_out, std::vector<int16_t>* min_out) {
  BreathRow table[EXTREMES_MAX];
  int n = breath_table(maxima, minima, AnalysisSignal, table, EXTREMES_MAX);
  rows->assign(table, table + n);
  max_out->clear();
  min_out->clear();
  for (int i = 0; i < EXTREMES_MAX && maxima[i] != 0; ++i) max_out->push_back(maxima[i]);
  for (int i = 0; i < EXTREMES_MAX && minima[i] != 0; ++i) min_out->push_back(minima[i]);
  return n;
}

}  // namespace

ShownIndices shown_indices;

bool indices_breaths(std::vector<BreathRow>* rows, std::vector<int16_t>* maxima,
                     std::vector<int16_t>* minima) {
  rows->clear();
  maxima->clear();
  minima->clear();
  if (!app_state.indices_calculated) return false;
  const ShownIndices& s = shown_indices;
  bool same_signal = s.shown && std::memcmp(s.signal, AnalysisSignal, SIGNAL_SAMPLES) == 0;
  bool same_indices = std::memcmp(&s.stored, &respiratory_indices, sizeof s.stored) == 0;
  if (same_signal && s.computed && same_indices) {
    take_breaths(s.maxima, s.minima, rows, maxima, minima);
    return true;
  }
  int16_t mx[EXTREMES_MAX], mn[EXTREMES_MAX];
  plain_extremes(mx, mn);
  BreathRow table[EXTREMES_MAX];
  int n = breath_table(mx, mn, AnalysisSignal, table, EXTREMES_MAX);
  IndexValues v;
  if (!breath_summary(table, n, &v)) return false;
  RespiratoryIndices again = round_indices(v);
  if (std::memcmp(&again, &respiratory_indices, sizeof again) == 0)
    take_breaths(mx, mn, rows, maxima, minima);
  return false;
}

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

// How the volumes were read: with the calibration ("calibrat DATE") or from
// a channel that is no volume ("volum necalibrat"); "" with the plain 4000 ml
// scale.
std::string scale_note(void) {
  return volumes_calibrated()            ? "calibrat " + calibration.date
         : signal_scale == SCALE_UNKNOWN ? std::string("volum necalibrat")
                                         : std::string();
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

// What the unfiltered signal shows (a pause, saturation, an upside-down
// shape, a changing rate, the breaths the volumes leave out), at most
// NOTES_MAX lines; two notes that fit share a line.
std::vector<std::string> index_notes(const IndexCheck& c) {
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
  char lines[NOTES_MAX][64] = {};
  int line = 0;
  for (int k = 0; k < n && line < NOTES_MAX; ++k) {
    size_t used = std::strlen(lines[line]);
    if (used > 0 && used + 2 + std::strlen(notes[k]) > 56 && ++line == NOTES_MAX) break;
    used = std::strlen(lines[line]);
    std::snprintf(lines[line] + used, sizeof lines[0] - used, "%s%s", used ? ", " : "", notes[k]);
  }
  std::vector<std::string> out;
  for (int k = 0; k < NOTES_MAX; ++k)
    if (lines[k][0]) out.push_back(lines[k]);
  return out;
}

}  // namespace

std::vector<IndexScreenLine> index_screen_lines(const IndexValues& v) {
  std::vector<IndexScreenLine> lines(std::begin(Headings), std::end(Headings));
  for (const IndexDescription& d : INDEX_TABLE)
    lines.push_back({d.screen_y, index_line(d.screen_label, d.screen_format, index_value(d, v), d.unit)});
  std::stable_sort(lines.begin(), lines.end(),
                   [](const IndexScreenLine& a, const IndexScreenLine& b) { return a.y < b.y; });
  return lines;
}

IndexCheckTexts index_check_texts(const IndexCheck& c, bool computed) {
  IndexCheckTexts t;
  char text[64];
  std::snprintf(text, sizeof text,
                computed ? "calculat din   %4d  respiratii" : "semnalul are   %4d  respiratii", c.breaths);
  t.breaths = text;
  if (c.spectrum_rate > 0)
    std::snprintf(text, sizeof text, "spectru         %3.1f  (resp/min)", c.spectrum_rate);
  else std::snprintf(text, sizeof text, "spectru         fara ritm");
  t.spectrum = text;
  // The breaths line's room is the scale note's: the partial breaths go after the spectrum.
  if (c.edge_breaths > 0) {
    std::snprintf(text, sizeof text, ", +%d la margini", c.edge_breaths);
    t.spectrum += text;
  }
  t.scale = scale_note();
  t.notes = index_notes(c);
  const char* warning = index_warning(c);
  if (warning) t.warning = warning;
  return t;
}

void draw_index_check(const IndexCheck& c, bool computed) {
  IndexCheckTexts t = index_check_texts(c, computed);
  // After the breaths line, how the volumes were read.
  if (!t.scale.empty()) outtextxy(CHECK_X + SCALE_NOTE_DX, BREATHS_Y, t.scale.c_str());
  outtextxy(CHECK_X, BREATHS_Y, t.breaths.c_str());
  outtextxy(CHECK_X, SPECTRUM_Y, t.spectrum.c_str());
  int colour = getcolor();
  setcolor(YELLOW);
  for (size_t k = 0; k < t.notes.size(); ++k)
    outtextxy(CHECK_X, NOTES_Y + static_cast<int>(k) * NOTE_STEP, t.notes[k].c_str());
  setcolor(colour);
  if (t.warning.empty()) return;
  setcolor(LIGHTRED);
  outtextxy(CHECK_X, WARNING_Y, t.warning.c_str());
  setcolor(colour);
}

bool compute_checked_indices(IndexValues* v, IndexCheck* c) {
  if (!compute_indices(v)) return false;
  bool saturated[EXTREMES_MAX];
  *c = check_indices(*v, breath_count());
  c->saturated_breaths = saturated_breaths(saturated);
  if (automatic_filter_current()) c->edge_breaths = edge_breaths(MaximaList, MinimaList, EXTREMES_MAX);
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
  remember_shown_indices(v, check, computed);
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
