// SPDX-License-Identifier: GPL-3.0-or-later
// Live tracking of the breathing signal in the upper work area, from the
// converter or from a replayed sample file, and its recording into
// AnalysisSignal.
#include "acquisition/tracking.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "acquisition/converter.h"
#include "analysis/calibration.h"
#include "analysis/signal.h"
#include "analysis/stages.h"
#include "platform/clock.h"
#include "platform/converter_source.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/safe_file.h"
#include "platform/text.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/screen.h"
#include "ui/state.h"

namespace {

constexpr long PAGE_SAMPLES = 60 * static_cast<long>(SIGNAL_RATE);  // SampleBuffer: 60 s
constexpr long HUNDREDTHS_PER_SECOND = 100;
constexpr long HUNDREDTHS_PER_DAY = 24L * 3600 * HUNDREDTHS_PER_SECOND;
constexpr long SAMPLE_TOP = SIGNAL_TOP;
constexpr int COUNTER_RIGHT = 50, COUNTER_BOTTOM = 10;  // the seconds counter's box in the view

const char TrackPrompt[] = "Urmarire ! Spatiu/ESC inregistrare/oprire ? ";
const char RecordingPrompt[] = "Inregistrare !!! ";
const char ProgressFormat[] = "%.1f / %.1f s, gata in %ld s";  // after RecordingPrompt
constexpr int PROGRESS_X = MESSAGE_X + 8 * (sizeof RecordingPrompt - 1);

// The state of one tracking call.
struct Tracking {
  int left = 0, top = 0, right = 0, bottom = 0;  // the view, in screen coordinates
  long width = 0, height = 0;                    // Wv and H
  bool replay = false;                           // a sample file instead of the converter
  FILE* file = nullptr;                          // the sample file being replayed
  uint8_t* page = nullptr;                       // SampleBuffer
  long page_start = 0;                           // time of day of the page start, hundredths
  long previous_r = -1;
  long last_x = 0, last_index = 0;    // the end of the trace drawn so far
  long next_unheld = 0;               // first index of the page not yet converted
  uint8_t last_sample = SIGNAL_ZERO;  // the latest conversion
  bool unplugged = false;             // the serial converter went away
  bool recording = false;
  long recorded = 0, start_index = 0;
  long finish_after = 0;   // samples from the start to the page end that completes it
  long shown_tenths = -1;  // the progress last shown
  long last_second = 0, seconds = 0;
  int key = KEY_ENTER;
  uint8_t recorded_samples[SIGNAL_SAMPLES];  // the recording, handed over when complete
  SignalMarkers markers;                     // the recording's markers, handed over with it
  long length = SIGNAL_SAMPLES;              // the samples a recording takes
  std::vector<uint8_t> whole;                // a longer recording, handed over whole when complete
  std::vector<SignalMarker> whole_markers;   // its markers
  bool whole_done = false;                   // a longer recording completed: its window is asked
};

// The hundredths since midnight of a time of day.
long hundredths_of_day(const struct time& t) {
  return ((t.ti_hour * 60L + t.ti_min) * 60 + t.ti_sec) * HUNDREDTHS_PER_SECOND + t.ti_hund;
}

// Reads the clock; returns its time of day in hundredths.
long read_clock() {
  struct time now;
  gettime(&now);
  return hundredths_of_day(now);
}

// The hundredths from the page start to now, modulo a day (a page that
// spans midnight goes on counting).
long elapsed_since(long start, long now) {
  return ((now - start) % HUNDREDTHS_PER_DAY + HUNDREDTHS_PER_DAY) % HUNDREDTHS_PER_DAY;
}

// The row of a sample value in the view: 255 at the top edge, 0 at the bottom.
int sample_row(const Tracking& t, uint8_t v) {
  return static_cast<int>(t.height * (SAMPLE_TOP - v) / SAMPLE_TOP);
}

// Puts the view back as the working viewport, with the background fill.
void view_viewport(const Tracking& t) {
  setviewport(t.left, t.top, t.right, t.bottom, 1);
  setfillstyle(SOLID_FILL, getbkcolor());
}

// Clears the prompt line and shows a text at the message position, then
// returns to the view.
void prompt_line(const Tracking& t, const char* text) {
  set_full_viewport();
  show_message(text);
  view_viewport(t);
}

// Reports a failure of the start on the prompt line, with the error tone
// when beep is set; leaves the viewport on the full screen.
void report_failure(Message message, bool beep, const char* reason = nullptr) {
  set_full_viewport();
  if (beep) refuse(message, reason);
  else say(message, reason);
}

// Refuses with a message for a converter that cannot be had or went away,
// and why. Leaves the viewport on the full screen.
void report_port_failure(Message message) {
  const char* reason = converter_failure_reason();
  set_full_viewport();
  refuse(message, reason);
}

// Takes SampleBuffer and the signal source; false (reported) when either
// cannot be had.
bool start_tracking(Tracking& t) {
  t.page = static_cast<uint8_t*>(farmalloc(PAGE_SAMPLES));
  if (!t.page) {
    report_failure(MSG_NO_MEMORY, true);
    return false;
  }
  std::memset(t.page, SIGNAL_ZERO, PAGE_SAMPLES);
  if (t.replay) {
    t.file = open_regular_file(app_state.chosen_path);
    if (!t.file) {
      int error = errno;
      log_refusal(app_state.chosen_path.c_str(), std::strerror(error));
      report_failure(MSG_CANNOT_OPEN, false, error_reason(error));
      farfree(t.page);
      return false;
    }
    // A first page shorter than a whole one is shown with the zero line after its end.
    if (std::fread(t.page, 1, PAGE_SAMPLES, t.file) < static_cast<size_t>(PAGE_SAMPLES)) {
    }
  } else if (!source_open()) {
    // A serial converter also shows which serial ports there are.
    if (converter_serial_failed()) show_serial_ports();
    report_port_failure(MSG_CANNOT_DO);
    farfree(t.page);
    return false;
  }
  return true;
}

// Converts the input at index r; the indices the clock stepped over since
// the last conversion of the page hold this same sample. False (nothing
// stored) when the converter is gone.
bool convert(Tracking& t, long r) {
  uint8_t v = t.last_sample;
  if (!converter_sample(&v)) return false;
  for (long i = t.next_unheld; i < r; ++i) t.page[i] = v;
  t.page[r] = v;
  if (r + 1 > t.next_unheld) t.next_unheld = r + 1;
  t.last_sample = v;
  return true;
}

// A complete recording is in AnalysisSignal: a converter's signal, stored;
// the prompt line comes back and the recording ends.
void hand_over(Tracking& t) {
  signal_scale = SCALE_CONVERTER;
  prompt_line(t, TrackPrompt);
  // A new recording: nothing of the analysis of the signal before stays.
  signal_arrived(false, nullptr);
  setviewport(0, 0, getmaxx(), getmaxy(), 1);
  draw_signal_cells();
  view_viewport(t);
  t.recording = false;
}

// Copies the page into the recording; when the recording is full it becomes
// AnalysisSignal (the new recording: stored "Da", the later stages "Nu")
// and the prompt line comes back.
void record_page(Tracking& t) {
  long take = PAGE_SAMPLES - t.start_index;
  if (t.recorded + take >= SIGNAL_SAMPLES) {
    std::memcpy(t.recorded_samples + t.recorded, t.page + t.start_index,
                static_cast<size_t>(SIGNAL_SAMPLES - t.recorded));
    std::memcpy(AnalysisSignal, t.recorded_samples, SIGNAL_SAMPLES);
    signal_markers = t.markers;
    whole_recording = WholeRecording{};
    hand_over(t);
  } else {
    std::memcpy(t.recorded_samples + t.recorded, t.page + t.start_index, static_cast<size_t>(take));
    t.recorded += take;
    t.start_index = 0;
  }
}

// A recording longer than the window is complete: it is kept whole, its
// first window becomes AnalysisSignal (the window is asked when tracking ends).
void finish_whole(Tracking& t) {
  whole_recording = WholeRecording{};
  whole_recording.samples = t.whole;
  whole_recording.markers = t.whole_markers;
  take_recording_window(0);
  hand_over(t);
  t.whole_done = true;
}

// Copies the page's samples from the start index up to `upto` (excluded)
// into a longer recording; it is complete once it holds its length.
void record_whole(Tracking& t, long upto) {
  long take = std::min(upto - t.start_index, t.length - t.recorded);
  if (take > 0) std::memcpy(t.whole.data() + t.recorded, t.page + t.start_index, static_cast<size_t>(take));
  t.recorded += take;
  t.start_index = upto;
  if (t.recorded >= t.length) finish_whole(t);
}

// Ends a page at time now: the recording takes it, a replay reads the next
// one, the view is cleared. Returns false when the replay reached the end.
bool complete_page(Tracking& t, long now) {
  if (!t.replay)
    for (long i = t.next_unheld; i < PAGE_SAMPLES; ++i) t.page[i] = t.last_sample;
  if (t.recording && t.length > SIGNAL_SAMPLES) {
    record_whole(t, PAGE_SAMPLES);
    t.start_index = 0;
  } else if (t.recording) {
    record_page(t);
  }
  if (t.replay && std::fread(t.page, 1, PAGE_SAMPLES, t.file) < static_cast<size_t>(PAGE_SAMPLES))
    return false;
  t.page_start = now;
  clearviewport();
  t.last_x = 0;
  t.next_unheld = 0;
  return true;
}

// Shows, after the recording prompt, the seconds recorded of the 81.92 and
// how long until the page that completes the recording ends; redrawn when
// the tenths change.
void show_progress(Tracking& t, long r) {
  long done = t.recorded + r - t.start_index;
  long tenths = done / 10;
  if (tenths == t.shown_tenths) return;
  t.shown_tenths = tenths;
  long shown = done < t.length ? done : t.length;
  long left = (t.finish_after - done + HUNDREDTHS_PER_SECOND - 1) / HUNDREDTHS_PER_SECOND;
  char text[48];
  std::snprintf(text, sizeof text, ProgressFormat, shown / SIGNAL_RATE, t.length / SIGNAL_RATE, left);
  setviewport(0, 0, getmaxx(), getmaxy(), 1);
  fill_prompt_bar(PROGRESS_X);
  prompt_draw(PROGRESS_X, text);
  view_viewport(t);
}

// Extends the trace to index r when its column moved, and counts the seconds.
void draw_pass(Tracking& t, long r) {
  long x = r * t.width / PAGE_SAMPLES;
  if (x != t.last_x) {
    line(static_cast<int>(x), sample_row(t, t.page[r]), static_cast<int>(t.last_x),
         sample_row(t, t.page[t.last_index]));
    t.last_x = x;
    t.last_index = r;
  }
  long s = r / HUNDREDTHS_PER_SECOND;
  if (s != t.last_second) {
    t.last_second = s;
    ++t.seconds;
    bar(0, 0, COUNTER_RIGHT, COUNTER_BOTTOM);
    char text[24];
    std::snprintf(text, sizeof text, "%ld", t.seconds);
    outtextxy(0, 0, text);
  }
}

// Reads a waiting key (an extended key counts as 0); Space starts a
// recording at the given index of the page; while recording the key is Enter.
void read_key(Tracking& t, long index) {
  if (kbhit()) {
    int c = getch();
    if (c == 0) {
      getch();
      c = 0;
    }
    t.key = c;
  }
  if (t.key >= '1' && t.key <= '9') {
    // A marker: shown on the trace, kept with the recording when one is on.
    draw_marker_at(static_cast<int>(index * t.width / PAGE_SAMPLES), t.key - '0');
    long at = t.recorded + index - t.start_index;
    if (t.recording && t.length > SIGNAL_SAMPLES)
      t.whole_markers.push_back({static_cast<int>(at), t.key - '0'});
    else if (t.recording) markers_add(&t.markers, static_cast<int>(at), t.key - '0');
    t.key = KEY_ENTER;
  }
  if (t.key == KEY_SPACE) {
    prompt_line(t, RecordingPrompt);
    t.recording = true;
    t.recorded = 0;
    t.markers = SignalMarkers{};
    t.whole_markers.clear();
    if (t.length > SIGNAL_SAMPLES) t.whole.assign(static_cast<size_t>(t.length), SIGNAL_ZERO);
    t.start_index = index;
    // The recording is handed over at the end of the page in which its last sample falls.
    long pages = (SIGNAL_SAMPLES + index + PAGE_SAMPLES - 1) / PAGE_SAMPLES;
    t.finish_after = pages * PAGE_SAMPLES - index;
    // A longer recording ends when its length is reached, inside its page.
    if (t.length > SIGNAL_SAMPLES) t.finish_after = t.length;
    t.shown_tenths = -1;
    show_progress(t, index);
    t.key = KEY_ENTER;
  }
  if (t.recording) t.key = KEY_ENTER;
}

// Gives back what the tracking took and leaves the view cleared.
void end_tracking(Tracking& t) {
  setviewport(t.left, t.top, t.right, t.bottom, 1);
  clearviewport();
  set_full_viewport();
  if (t.file) std::fclose(t.file);
  if (!t.replay) source_close();
  farfree(t.page);
}

// Asks where along a longer recording the analysed window starts.
void choose_recording_window(void) {
  long last = whole_recording_last_second();
  std::string q = "Secunda de inceput (0-" + std::to_string(last) + ") ?";
  prompt_question(q.c_str());
  long s = read_long();
  clear_prompt_line();
  if (s == LONG_CANCELLED) s = 0;
  take_recording_window(std::min(s, last));
  // The window chosen is the recording the analysis starts from.
  signal_arrived(false, nullptr);
}

}  // namespace

void cmd_track(bool replay, int left, int top, int right, int bottom) {
  Tracking t;
  t.left = left;
  t.top = top;
  t.right = right;
  t.bottom = bottom;
  t.width = right - left;
  t.height = bottom - top;
  t.replay = replay;
  if (app_state.option_recording_samples > SIGNAL_SAMPLES)
    t.length = std::min(app_state.option_recording_samples, RECORDING_SAMPLES_MAX);

  set_full_viewport();
  show_message(TrackPrompt);
  setviewport(left, top, right, bottom, 1);
  clearviewport();
  setcolor(getmaxcolor());
  setfillstyle(SOLID_FILL, getbkcolor());
  if (!start_tracking(t)) return;

  t.page_start = read_clock();
  while (t.key != KEY_ESC) {
    long now = read_clock();
    long r = elapsed_since(t.page_start, now);
    if (r == t.previous_r) {
      wait_next_hundredth();
      continue;
    }
    t.previous_r = r;
    if (!t.replay && r < PAGE_SAMPLES && !convert(t, r)) {
      t.unplugged = true;  // a recording in progress is dropped
      break;
    }
    if (r >= PAGE_SAMPLES) {
      if (!complete_page(t, now)) break;
    } else {
      draw_pass(t, r);
      if (t.recording) show_progress(t, r);
      if (t.recording && t.length > SIGNAL_SAMPLES && t.recorded + r + 1 - t.start_index >= t.length)
        record_whole(t, r + 1);
    }
    // A Space in the pass that completes a page records from the new page's start.
    read_key(t, r >= PAGE_SAMPLES ? 0 : r);
    wait_next_hundredth();
  }
  end_tracking(t);
  if (t.unplugged) report_port_failure(MSG_NO_CONVERTER);
  if (t.whole_done) choose_recording_window();
}
