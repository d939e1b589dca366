// SPDX-License-Identifier: GPL-3.0-or-later
// The analysed signal, its plot and the magnifier.
#pragma once
#include <cstdint>
#include <vector>

#include "analysis/signal_facts.h"
#include "platform/mouse.h"
#include "ui/screen.h"

// The working copy, which filters change, and the signal as it was recorded
// or loaded beside it (analysis/stages keeps the two in step).
extern uint8_t AnalysisSignal[SIGNAL_SAMPLES];
extern uint8_t OriginalSignal[SIGNAL_SAMPLES];

// Event markers of the signal: the keys 1 to 9 pressed while recording mark
// the sample they came at (labels in analysis/markers.h).
constexpr int MARKERS_MAX = 64;

struct SignalMarker {
  int sample;  // in AnalysisSignal
  int digit;   // 1..9
};
struct SignalMarkers {
  int count = 0;
  SignalMarker at[MARKERS_MAX];
};
// The markers of the signal in memory (none for a signal that has none).
extern SignalMarkers signal_markers;

// Adds a marker; false when the list is full or the sample is outside the signal.
bool markers_add(SignalMarkers* m, int sample, int digit);
// Draws the markers over a plot of the whole signal, W wide, in the current
// viewport: a short line from the top and the digit beside it.
void draw_markers(const SignalMarkers& m, int W);
// Draws one marker at column x of a view.
void draw_marker_at(int x, int digit);

// A recording longer than the analysed window, kept whole beside it: its
// samples and the markers pressed while it was made (samples of the whole).
constexpr long RECORDING_SAMPLES_MAX = 60000;  // 10 minutes
struct WholeRecording {
  std::vector<uint8_t> samples;  // empty: the signal is no window of a longer recording
  std::vector<SignalMarker> markers;
  long window_start = 0;  // the sample where AnalysisSignal begins
};
extern WholeRecording whole_recording;
// The last second a window of the whole recording can start at.
long whole_recording_last_second(void);
// Takes the window that starts at second s of the whole recording into
// AnalysisSignal, with its markers; false when there is no such window.
bool take_recording_window(long s);

// Clears the rectangle and draws the whole signal across it.
void plot_signal(const uint8_t* samples, int left, int top, int right, int bottom);
// Draws the plot's scales in the margin outside its frame, which lies one
// pixel of gap outside the plot: a tick every 10 s below the frame and one every
// 1000 ml (from the zero line) left of it, in the frame's colour; their numbers
// and units ("10 s", "1000 ml") inside the plot along its bottom and left edges.
void draw_plot_scales(const WorkArea& plot);
// Draws the part of AnalysisSignal that the rectangle (rx, ry, rw, rh) of the
// source plot covers over the whole destination; leaves the viewport there.
void magnify_region(const WorkArea& dest, const WorkArea& source, int rx, int ry, int rw, int rh);
// The magnifier's rectangle (relative to the plot's viewport) and its steps.
struct MagnifierRect {
  int x = 0, y = 0, w = 20, h = 20;
  int move_step = 10, size_step = 5;
};
// Applies a key to the rectangle within a W x H plot: the arrows move it,
// the Ctrl+arrows size it, Space toggles coarse and fine steps; returns true
// when the rectangle moved or changed size (it must then be redrawn).
bool magnifier_key(MagnifierRect* m, int key, int W, int H);
// Applies a mouse event, in screen pixels, to the rectangle of a W x H plot
// whose left top corner is at (left, top): a drag that starts inside the
// rectangle moves it by the drag (kept inside the plot), each notch of the
// wheel widens and heightens it by the size step (away from the user) or
// narrows it; returns true when it changed.
bool magnifier_mouse(MagnifierRect* m, const MouseEvent& e, int left, int top, int W, int H);
// What the rectangle measures on a W x H plot of AnalysisSignal: where its
// left edge is and how wide it is in seconds, where its bottom edge is (from
// the zero line) and how high it is in ml, and the samples at its left and
// right edges in ml from the zero line.
struct MagnifierReading {
  double start_s, width_s, bottom_ml, height_ml, left_sample_ml, right_sample_ml;
};
MagnifierReading magnifier_reading(const MagnifierRect& m, int W, int H);
// The readout of a reading as the prompt line shows it.
void magnifier_readout_text(const MagnifierReading& r, char* text, int size);
// The magnifier over the plot in the given rectangle; returns on Esc.
void magnifier(int left, int top, int right, int bottom);

// Turns n samples upside down (255 - s), for a belt or a channel whose
// inspiration falls.
void invert_samples(uint8_t* samples, int n);
