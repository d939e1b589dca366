// SPDX-License-Identifier: GPL-3.0-or-later
// The filter dialog, the precise filter's run of the transform, and the
// rapid (moving-average) filter.
#include "analysis/filter.h"

#include <cctype>
#include <cstring>

#include "analysis/automatic.h"
#include "analysis/fourier.h"
#include "analysis/signal.h"
#include "analysis/stages.h"
#include "analysis/transform.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

// Reads keys, in lower case, until one of the answers comes (or a click on
// one in the question drawn at x); KEY_ESC when Esc (not the second code of
// an extended key) comes first.
int read_answer(const char* question, int x, const char* answers) {
  int previous = -1;
  for (;;) {
    int c = read_key_or_answer(question, x, answers);
    if (c == KEY_ESC && previous != 0) return KEY_ESC;
    previous = c;
    c = std::tolower(c);
    if (c != 0 && std::strchr(answers, c)) return c;
  }
}

// Asks the half-width of the moving average until it lies in 0..4096; -1
// when Esc left the question.
int ask_half_width(void) {
  for (;;) {
    clear_prompt_line();
    prompt_message("Nr. de esantioane : ");
    long h = read_long();
    clear_prompt_line();
    if (h == LONG_CANCELLED) return -1;
    if (h >= 0 && h <= RAPID_HALF_WIDTH_MAX) return static_cast<int>(h);
  }
}

// The precise filter: the transform in filter mode replaces the signal, which is replotted.
void precise_filter_run(void) {
  precise_filter_failed = 0;
  precise_filter_mode = 1;
  spectrum_transform(AnalysisSignal, SIGNAL_SAMPLES, nullptr);
  WorkArea u = upper_work_area();
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  precise_filter_mode = 0;
}

}  // namespace

void rapid_smooth(const uint8_t* s, uint8_t* out, int h) {
  const int n = SIGNAL_SAMPLES;
  // The window's sum runs along the signal: a sample comes in at the right
  // and one goes out at the left, whatever the half-width.
  int32_t sum = 0;
  for (int j = 0; j <= h && j < n; ++j) sum += s[j];  // the window of sample 0
  // Every window is cut by an end, or by both.
  if (2 * h + 1 > n) {
    for (int i = 0; i < n; ++i) {
      int from = i - h < 0 ? 0 : i - h, to = i + h > n - 1 ? n - 1 : i + h;
      out[i] = static_cast<uint8_t>(sum / (to - from + 1));
      if (i + h + 1 < n) sum += s[i + h + 1];
      if (i - h >= 0) sum -= s[i - h];
    }
    return;
  }
  // The windows cut by the start: 0 .. i + h.
  for (int i = 0; i < h; ++i) {
    out[i] = static_cast<uint8_t>(sum / (i + h + 1));
    sum += s[i + h + 1];
  }
  // The whole windows, the sum divided by the width w as a multiply and a
  // shift: with m = ceil(2^35 / w) the quotient is exact for every sum below
  // 2^35 / w, and a sum is at most 255 w < 2^35 / w since w < 2^13.
  const uint64_t w = static_cast<uint64_t>(2 * h + 1);
  const uint64_t m = ((uint64_t{1} << 35) + w - 1) / w;
  const int last_whole = n - 1 - h;
  for (int i = h; i < last_whole; ++i) {
    out[i] = static_cast<uint8_t>((static_cast<uint64_t>(sum) * m) >> 35);
    sum += s[i + h + 1] - s[i - h];
  }
  out[last_whole] = static_cast<uint8_t>((static_cast<uint64_t>(sum) * m) >> 35);
  sum -= s[last_whole - h];
  // The windows cut by the end: i - h .. n - 1.
  for (int i = last_whole + 1; i < n; ++i) {
    out[i] = static_cast<uint8_t>(sum / (n - i + h));
    sum -= s[i - h];
  }
}

int rapid_filter(void) {
  set_full_viewport();
  uint8_t* trial = static_cast<uint8_t*>(farmalloc(SIGNAL_SAMPLES));
  if (!trial) {
    refuse(MSG_CANNOT_DO);
    return -1;
  }
  setfillstyle(SOLID_FILL, getmaxcolor() / 2);
  setcolor(getmaxcolor());
  int key = KEY_ESC;
  int h = -1;
  do {
    h = ask_half_width();
    if (h < 0) {  // Esc at the half-width ends the filter as its own Esc does
      key = KEY_ESC;
      break;
    }
    rapid_smooth(AnalysisSignal, trial, h);
    WorkArea l = lower_work_area();
    plot_signal(trial, l.left, l.top, l.right, l.bottom);
    prompt_message(message_text(MSG_CONFIRM));
    key = std::tolower(read_key_or_answer(message_text(MSG_CONFIRM), MESSAGE_X, "dn"));
    if (key == 0) getch();
    clear_prompt_line();
  } while (key != 'd' && key != KEY_ESC);
  if (key == 'd') std::memcpy(AnalysisSignal, trial, SIGNAL_SAMPLES);
  WorkArea u = upper_work_area();
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  set_work_viewport(lower_work_area());
  clearviewport();
  set_full_viewport();
  farfree(trial);
  return key == 'd' ? h : -1;
}

bool filter_dialog(void) {
  set_full_viewport();
  clear_prompt_line();
  setcolor(getmaxcolor());
  if (app_state.signal_filtered) {
    const char insist[] = "Semnal filtrat. Insistati? (d/n) ";
    prompt_message(insist);
    int answer = read_answer(insist, MESSAGE_X, "dn");
    clear_prompt_line();
    if (answer == KEY_ESC) return false;
    if (answer == 'n') return true;
  }
  const char which[] = "Filtrare precisa/rapida/automata ? (p/r/a)";
  prompt_draw(PROMPT_X, which);
  int key = read_answer(which, PROMPT_X, "pra");
  clear_prompt_line();
  if (key == KEY_ESC) return false;
  // Only a filter that changed the working copy marks it filtered (and the
  // later stages undone): Esc in the rapid filter, or a precise filter that
  // could not run, leaves the signal and every flag as they were.
  bool changed = true;
  int half_width = 0;
  remember_unfiltered();
  if (key == 'a') {
    automatic_filter();
  } else if (key == 'p') {
    forget_automatic_filter();
    precise_filter_run();
    changed = !precise_filter_failed;
  } else {
    half_width = rapid_filter();
    changed = half_width >= 0;
    if (changed) forget_automatic_filter();
  }
  remember_filtered();
  set_full_viewport();
  clear_prompt_line();
  // A precise filter that could not use its scratch file says so after the line is cleared.
  if (key == 'p' && precise_filter_failed) prompt_message(message_text(MSG_CANNOT_DO));
  if (!changed) return true;
  working_copy_filtered(static_cast<char>(key), half_width);
  draw_signal_cells();
  return true;
}
