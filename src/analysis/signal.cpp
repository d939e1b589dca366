// SPDX-License-Identifier: GPL-3.0-or-later
// The analysed signal: its plot and the magnifier ("Lupa").
#include "analysis/signal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/calibration.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

// Maps the fixed run of signal samples onto a plot and lets a rectangle be steered over it to
// measure and enlarge a part. Columns are scaled by SIGNAL_SAMPLES / W and rows by SIGNAL_TOP / H,
// so a pixel position leads back to a time and a volume. The magnifier loop hands keys and mouse
// events to functions that only change the rectangle and report whether it changed; the loop does
// the drawing. When a longer recording is held, take_recording_window copies one window of it into
// AnalysisSignal and rebuilds signal_markers to match.
uint8_t AnalysisSignal[SIGNAL_SAMPLES];
uint8_t OriginalSignal[SIGNAL_SAMPLES];

namespace {

constexpr float SAMPLE_TOP = SIGNAL_TOP;  // the value drawn on the top edge

// The coarse steps must equal the defaults in MagnifierRect: Space tells the current mode by
// comparing move_step with MOVE_COARSE.
constexpr int MOVE_COARSE = 10, MOVE_FINE = 2;
constexpr int SIZE_COARSE = 5, SIZE_FINE = 1;
constexpr int TICK_LENGTH = 3;           // the scales' ticks, outside the plot's frame
constexpr int TIME_TICK_SAMPLES = 1000;  // 10 s
constexpr double VOLUME_TICK_ML = 1000.0;
constexpr int READOUT_X = 10;  // the readout starts where the Fourier view's does

// Draws (or, drawn again, erases) the magnifier rectangle in exclusive-or mode.
void draw_magnifier(const MagnifierRect& m) { rectangle(m.x, m.y, m.x + m.w, m.y + m.h); }

// The sample under column x of a plot of width W, in ml from the zero line.
double sample_ml(int x, int W) {
  int index = static_cast<int>(x * (static_cast<float>(SIGNAL_SAMPLES) / W));
  if (index < 0) index = 0;
  // A rectangle touching the right edge has x == W, which gives index 8192, one past the array.
  if (index >= SIGNAL_SAMPLES) index = SIGNAL_SAMPLES - 1;
  return level_ml(AnalysisSignal[index]);
}

// Shows the rectangle's readout on the prompt line; the viewport goes back to the plot.
void show_magnifier_readout(const MagnifierRect& m, const WorkArea& plot) {
  char text[96];
  magnifier_readout_text(magnifier_reading(m, plot.right - plot.left, plot.bottom - plot.top), text,
                         sizeof text);
  set_full_viewport();
  setwritemode(COPY_PUT);
  clear_prompt_line();
  prompt_draw(READOUT_X, text);
  // The caller's next rectangle must be drawn in exclusive-or mode to erase the old one, so the
  // mode is put back along with the viewport.
  setwritemode(XOR_PUT);
  set_work_viewport(plot);
}

// The numbers of the scales, inside the plot along its edges (the margins
// hold only the ticks): the seconds of the 10-s ticks on the bottom row, the
// first with its unit ("10 s"), and the ml of the -1000 and 1000 ml ticks at
// the left edge, the top one with its unit ("1000 ml"; the zero line lies
// halfway between them, where the signal starts).
void draw_scale_numbers(const WorkArea& plot) {
  constexpr int CELL = 8;
  int W = plot.right - plot.left, H = plot.bottom - plot.top;
  char text[16];
  for (int i = TIME_TICK_SAMPLES; i < SIGNAL_SAMPLES; i += TIME_TICK_SAMPLES) {
    int seconds = static_cast<int>(i / SIGNAL_RATE);
    std::snprintf(text, sizeof text, i == TIME_TICK_SAMPLES ? "%d s" : "%d", seconds);
    // Needs the full viewport, which draw_plot_scales sets, because x and y here are screen
    // coordinates.
    int x = plot.left + static_cast<int>(static_cast<double>(i) * W / SIGNAL_SAMPLES);
    int width = CELL * static_cast<int>(std::strlen(text));
    // The first label starts at its tick, the others are centred on theirs.
    int left = i == TIME_TICK_SAMPLES ? x - CELL : x - width / 2;
    // A label that would cross the right edge is dropped. With W = 200 the 80 s tick is at column
    // 195 and its 16-pixel label would end at 203; with W = 600 it ends at 593 and is drawn.
    if (left + width <= plot.right) outtextxy(left, plot.bottom - CELL, text);
  }
  // 1000 * 255 / 4000 = 63.75 sample units per tick, so the two labels stand at the levels 64.25
  // and 191.75.
  double units_per_tick = VOLUME_TICK_ML * SAMPLE_TOP / SIGNAL_FULL_SCALE_ML;
  for (int t = -1; t <= 1; t += 2) {
    double v = SIGNAL_ZERO + t * units_per_tick;
    int y = plot.top + static_cast<int>(H - v / SAMPLE_TOP * H);
    std::snprintf(text, sizeof text, t == 1 ? "%d ml" : "%d", static_cast<int>(t * VOLUME_TICK_ML));
    outtextxy(plot.left + 2, y - CELL / 2, text);
  }
}

}  // namespace

MagnifierReading magnifier_reading(const MagnifierRect& m, int W, int H) {
  // With W = 512 a column spans 16 samples, or 0.16 s, so a rectangle 20 wide reads 3.2 s.
  double seconds_per_column = SIGNAL_SAMPLES / static_cast<double>(W) / SIGNAL_RATE;
  double units_per_row = static_cast<double>(SAMPLE_TOP) / H;
  MagnifierReading r;
  r.start_s = m.x * seconds_per_column;
  r.width_s = m.w * seconds_per_column;
  // Rows count down from the top, so the height of the bottom edge above the plot's floor is H - y
  // - h. It is a level, measured from the zero line, while the height below is a difference and
  // goes through volume_ml.
  r.bottom_ml = level_ml((H - m.y - m.h) * units_per_row);
  r.height_ml = volume_ml(m.h * units_per_row);
  r.left_sample_ml = sample_ml(m.x, W);
  r.right_sample_ml = sample_ml(m.x + m.w, W);
  return r;
}

void magnifier_readout_text(const MagnifierReading& r, char* text, int size) {
  std::snprintf(text, static_cast<size_t>(size), "t=%.2f s dt=%.2f s  v=%.0f ml dv=%.0f ml  [%.0f %.0f]",
                r.start_s, r.width_s, r.bottom_ml, r.height_ml, r.left_sample_ml, r.right_sample_ml);
}

bool magnifier_key(MagnifierRect* m, int key, int W, int H) {
  MagnifierRect before = *m;
  switch (key) {
    case KEY_SPACE: {
      bool coarse = m->move_step == MOVE_COARSE;
      m->move_step = coarse ? MOVE_FINE : MOVE_COARSE;
      m->size_step = coarse ? SIZE_FINE : SIZE_COARSE;
      // Only the steps changed and nothing on the screen shows them, so no redraw is asked for.
      return false;
    }
    case SCAN_RIGHT:
      // A step that would reach the edge is refused, not shortened. With W = 600 and w = 20 the
      // coarse step stops at x = 570, and the fine step can then go on to 578.
      if (m->x + m->w < W - m->move_step) m->x += m->move_step;
      break;
    case SCAN_LEFT:
      if (m->x > m->move_step) m->x -= m->move_step;
      break;
    case SCAN_DOWN:
      if (m->y + m->h < H - m->move_step) m->y += m->move_step;
      break;
    case SCAN_UP:
      if (m->y > m->move_step) m->y -= m->move_step;
      break;
    case SCAN_CTRL_RIGHT:
      if (m->x + m->w < W - m->size_step) m->w += m->size_step;
      break;
    case SCAN_CTRL_LEFT:
      // The width stays above one size step after shrinking: coarse steps take 20 to 15 to 10 and
      // stop, fine steps stop at 2. Width and height therefore never reach 0, and magnify_region
      // divides by the height.
      if (2 * m->size_step < m->w) m->w -= m->size_step;
      break;
    case SCAN_CTRL_DOWN:
      if (m->y + m->h < H - m->size_step) m->h += m->size_step;
      break;
    case SCAN_CTRL_UP:
      if (2 * m->size_step < m->h) m->h -= m->size_step;
      break;
    default: return false;
  }
  return m->x != before.x || m->y != before.y || m->w != before.w || m->h != before.h;
}

bool magnifier_mouse(MagnifierRect* m, const MouseEvent& e, int left, int top, int W, int H) {
  MagnifierRect before = *m;
  if (e.kind == MouseEvent::DRAG) {
    int x = e.x - left, y = e.y - top;
    if (x < m->x || x > m->x + m->w || y < m->y || y > m->y + m->h) return false;
    // The inner max keeps the upper bound from falling below 0, since std::clamp requires ordered
    // bounds. Unlike the keys, a drag may bring the rectangle right up to the edge.
    m->x = std::clamp(m->x + e.x2 - e.x, 0, std::max(0, W - m->w));
    m->y = std::clamp(m->y + e.y2 - e.y, 0, std::max(0, H - m->h));
  } else if (e.kind == MouseEvent::WHEEL) {
    // Each notch is one Ctrl+Right and one Ctrl+Down, or their opposites.
    for (int i = 0; i < std::abs(e.wheel); ++i) {
      magnifier_key(m, e.wheel > 0 ? SCAN_CTRL_RIGHT : SCAN_CTRL_LEFT, W, H);
      magnifier_key(m, e.wheel > 0 ? SCAN_CTRL_DOWN : SCAN_CTRL_UP, W, H);
    }
  }
  return m->x != before.x || m->y != before.y || m->w != before.w || m->h != before.h;
}

SignalMarkers signal_markers;
WholeRecording whole_recording;

long whole_recording_last_second(void) {
  long n = static_cast<long>(whole_recording.samples.size());
  // The test for a short recording is needed because integer division would turn a small negative
  // difference into second 0. With 60000 samples the result is 51808 / 100 = 518, and that window
  // ends at sample 59992.
  return n < SIGNAL_SAMPLES ? -1 : (n - SIGNAL_SAMPLES) / static_cast<long>(SIGNAL_RATE);
}

bool take_recording_window(long s) {
  // Checked before anything is written, so a refused window leaves the signal and its markers as
  // they were. With no whole recording the last second is -1 and every s is refused.
  if (s < 0 || s > whole_recording_last_second()) return false;
  long start = s * static_cast<long>(SIGNAL_RATE);
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) AnalysisSignal[i] = whole_recording.samples[start + i];
  whole_recording.window_start = start;
  // Markers are rebased to the window: for start 51800 a mark at 52000 becomes 200. OriginalSignal
  // and the stage flags are not touched here.
  signal_markers = SignalMarkers{};
  for (const SignalMarker& m : whole_recording.markers)
    if (m.sample >= start && m.sample < start + SIGNAL_SAMPLES)
      markers_add(&signal_markers, static_cast<int>(m.sample - start), m.digit);
  return true;
}

bool markers_add(SignalMarkers* m, int sample, int digit) {
  // The digit range also keeps the label of draw_marker_at to a single character.
  if (m->count >= MARKERS_MAX || sample < 0 || sample >= SIGNAL_SAMPLES || digit < 1 || digit > 9)
    return false;
  m->at[m->count++] = {sample, digit};
  return true;
}

namespace {
constexpr int MARKER_LINE = 8;  // a mark's length from the top of the plot
}  // namespace

void draw_marker_at(int x, int digit) {
  // The caller's colour is put back, as markers are drawn in the middle of other drawing.
  int colour = getcolor();
  setcolor(YELLOW);
  line(x, 0, x, MARKER_LINE);
  char text[2] = {static_cast<char>('0' + digit), 0};
  outtextxy(x + 2, 1, text);
  setcolor(colour);
}

void draw_markers(const SignalMarkers& m, int W) {
  for (int i = 0; i < m.count; ++i)
    draw_marker_at(static_cast<int>(m.at[i].sample * static_cast<double>(W) / SIGNAL_SAMPLES), m.at[i].digit);
}

void plot_signal(const uint8_t* samples, int left, int top, int right, int bottom) {
  setviewport(left, top, right, bottom, 1);
  clearviewport();
  setcolor(getmaxcolor());
  int W = right - left, H = bottom - top;
  if (W > 0) {
    float step = static_cast<float>(SIGNAL_SAMPLES) / W;
    moveto(0, H / 2);
    for (int x = 0; x < W; ++x) {
      // x stays below W, so the index stays below SIGNAL_SAMPLES without a clamp.
      int index = static_cast<int>(x * step);
      int y = static_cast<int>(H - samples[index] / double{SIGNAL_TOP} * H);
      lineto(x, y);
    }
    // Compares the pointer, not the contents: the markers belong to AnalysisSignal, so a plot of
    // another buffer shows none.
    if (samples == AnalysisSignal && signal_markers.count > 0) draw_markers(signal_markers, W);
  }
  set_full_viewport();
}

void draw_plot_scales(const WorkArea& plot) {
  int W = plot.right - plot.left, H = plot.bottom - plot.top;
  int below = plot.bottom + 3, left_of = plot.left - 3;  // the first pixels outside the frame
  set_full_viewport();
  setcolor(getmaxcolor() * 11 / 15);
  for (int i = 0; i < SIGNAL_SAMPLES; i += TIME_TICK_SAMPLES) {
    int x = plot.left + static_cast<int>(static_cast<double>(i) * W / SIGNAL_SAMPLES);
    line(x, below, x, below + TICK_LENGTH - 1);
  }
  double units_per_tick = VOLUME_TICK_ML * SAMPLE_TOP / SIGNAL_FULL_SCALE_ML;
  // The outer ticks fall at 0.5 and 255.5, practically the floor and the top of the plot.
  for (int t = -2; t <= 2; ++t) {
    double v = SIGNAL_ZERO + t * units_per_tick;
    int y = plot.top + static_cast<int>(H - v / SAMPLE_TOP * H);
    line(left_of - TICK_LENGTH + 1, y, left_of, y);
  }
  draw_scale_numbers(plot);
  setcolor(getmaxcolor());
}

void magnify_region(const WorkArea& dest, const WorkArea& source, int rx, int ry, int rw, int rh) {
  setcolor(getmaxcolor());
  int SW = source.right - source.left, SH = source.bottom - source.top;
  int DW = dest.right - dest.left, DH = dest.bottom - dest.top;
  float step = static_cast<float>(SIGNAL_SAMPLES) / SW;
  set_work_viewport(dest);
  clearviewport();
  moveto(0, 0);
  if (rh <= 0 || DW <= 0) return;
  for (int c = 0; c < DW; ++c) {
    // Destination column c goes back to source column rx + c * rw / DW, then to a sample. The
    // clamps cover a rectangle at the plot's edge.
    int index = static_cast<int>((static_cast<double>(c) * rw / DW + rx) * step);
    if (index < 0) index = 0;
    if (index >= SIGNAL_SAMPLES) index = SIGNAL_SAMPLES - 1;
    double height = AnalysisSignal[index] * SH / static_cast<double>(SAMPLE_TOP);
    // Height above the rectangle's bottom, stretched from rh to DH rows. With SH = DH = 200, ry =
    // 80 and rh = 40, sample 128 is 100.4 rows high, 20.4 above the bottom at 80, and lands on row
    // 98.
    int row = static_cast<int>(DH - DH * (height - (SH - ry - rh)) / rh);
    lineto(c, row);
  }
}

void magnifier(int left, int top, int right, int bottom) {
  WorkArea upper = {left, top, right, bottom};
  int W = right - left, H = bottom - top;
  MagnifierRect m;
  set_work_viewport(upper);
  setwritemode(XOR_PUT);
  setcolor(getmaxcolor());
  // From here on the rectangle is on the screen exactly once whenever the loop waits; each change
  // draws the old one again to erase it, then the new one.
  draw_magnifier(m);
  show_magnifier_readout(m, upper);
  for (;;) {
    MouseEvent mouse;
    int key = wait_key(&mouse);
    if (key == KEY_ESC) break;
    // A double click magnifies below as Enter does.
    if (key == KEY_MOUSE && mouse.kind == MouseEvent::CLICK && mouse.clicks == 2) key = KEY_ENTER;
    if (key == KEY_MOUSE) {
      MagnifierRect before = m;
      if (magnifier_mouse(&m, mouse, left, top, W, H)) {
        draw_magnifier(before);
        draw_magnifier(m);
        show_magnifier_readout(m, upper);
      }
    } else if (key == KEY_ENTER) {
      draw_magnifier(m);
      setwritemode(COPY_PUT);
      magnify_region(lower_work_area(), upper, m.x, m.y, m.w, m.h);
      // magnify_region leaves the viewport on the lower area, and it has to draw in copy mode, so
      // both are set back before the rectangle returns.
      set_work_viewport(upper);
      setwritemode(XOR_PUT);
      setcolor(getmaxcolor());
      draw_magnifier(m);
    } else {
      MagnifierRect before = m;
      if (magnifier_key(&m, key, W, H)) {
        draw_magnifier(before);
        draw_magnifier(m);
        show_magnifier_readout(m, upper);
      }
    }
  }
  // Drawn a last time to erase it, while the viewport and the exclusive-or mode still match the
  // earlier drawing.
  draw_magnifier(m);
  set_work_viewport(lower_work_area());
  clearviewport();
  set_full_viewport();
  setwritemode(COPY_PUT);
  clear_prompt_line();
}

void invert_samples(uint8_t* samples, int n) {
  // 0 and 255 change places and 128 becomes 127; a second call restores the samples exactly.
  for (int i = 0; i < n; ++i) samples[i] = static_cast<uint8_t>(SIGNAL_TOP - samples[i]);
}
