// SPDX-License-Identifier: GPL-3.0-or-later
// The period choice ("Retea"): a frame over one breath, its resampling into
// the network input, its sketch and its classification.
#include "analysis/period.h"

#include "analysis/index_screen.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "analysis/transform.h"
#include "network/storage.h"
#include "network/use.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "ui/messages.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

constexpr int FRAME_COLOUR = LIGHTRED;
constexpr int FRAME_INSET = 3;
constexpr int SKETCH_WIDTH = 100, SKETCH_HEIGHT = 60;
constexpr int ANSWER_LABEL_X = SKETCH_WIDTH + 16, ANSWER_LABEL_Y = 26;  // right of the sketch
constexpr int SHORTEST_POINTS = 18;  // the points of a 1-s period
constexpr double LONGEST_SECONDS = 12.0;

// The frame of period n over the plot: a rectangle between its two minima.
struct PeriodFrame {
  float scale;  // pixels per sample
  int height;   // the plot's height
};

// Draws (or, drawn again, erases) the frame of period n.
void draw_frame(const PeriodFrame& f, int n) {
  rectangle(static_cast<int>(MinimaList[n] * f.scale + 3.0), FRAME_INSET,
            static_cast<int>(MinimaList[n + 1] * f.scale - 3.0), f.height - FRAME_INSET);
}

// The frame's drawing state: colour 12, exclusive-or, thick lines.
void frame_pen(void) {
  setcolor(FRAME_COLOUR);
  setwritemode(XOR_PUT);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
}

// The ordinary drawing state: copy, white, thin lines.
void plain_pen(void) {
  setwritemode(COPY_PUT);
  setcolor(WHITE);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
}

// The row of an input value in the sketch: +1, 0 and -1 on rows 0, 30 and 60.
int sketch_row(double v) { return static_cast<int>((SKETCH_HEIGHT - v * SKETCH_HEIGHT) / 2.0); }

// Sketches example_input in a 100 x 60 box at the corner of the current viewport.
void sketch_input(void) {
  rectangle(0, 0, SKETCH_WIDTH, SKETCH_HEIGHT);
  moveto(0, sketch_row(net.example_input[0]));
  for (int i = 1; i < net.n_inputs; ++i)
    lineto(static_cast<int>(i * static_cast<double>(SKETCH_WIDTH) / net.n_inputs),
           sketch_row(net.example_input[i]));
}

// Builds the input of period n, sketches it in the lower work area and classifies it.
// The frame goes first: the transform's error path moves the viewport.
void classify_period(const PeriodFrame& f, int n) {
  draw_frame(f, n);
  plain_pen();
  build_period_input(n);
  set_work_viewport(lower_work_area());
  clearviewport();
  sketch_input();
  // Beside the sketch: what the table below it is.
  setcolor(LIGHTCYAN);
  outtextxy(ANSWER_LABEL_X, ANSWER_LABEL_Y, "Raspunsul retelei pentru perioada");
  setcolor(getmaxcolor());
  classify_example(0);
}

}  // namespace

int period_point_count(int P, int n_points) {
  double T = P / SIGNAL_RATE;
  return static_cast<int>((T - 1.0) / (LONGEST_SECONDS - 1.0) * (n_points - SHORTEST_POINTS) +
                          SHORTEST_POINTS + 0.5);
}

void build_period_input(int n) {
  int P = MinimaList[n + 1] - MinimaList[n];
  int n_points = app_state.option_net_kind == 'c' ? net.n_inputs / 2 : net.n_inputs;
  int c = period_point_count(P, n_points);
  for (int i = 0; i < net.n_inputs; ++i) {
    double v = 0.0;
    // No point count (a period far shorter than a second) leaves every input 0.
    if (c > 0 && i <= c) {
      int idx = static_cast<int>(P * (static_cast<double>(i) / c) + MinimaList[n]);
      v = (AnalysisSignal[idx] - double{SIGNAL_ZERO}) / SIGNAL_ZERO;
    }
    net.example_input[i] = v;
  }
  apply_net_kind(net.example_input, net.n_inputs);
}

void choose_period(int left, int top, int right, int bottom) {
  if (network_defined != 1) {
    set_full_viewport();
    refuse(MSG_NO_NETWORK);
    return;
  }
  if (!segment_signal()) return;
  if (breath_count() == 0) {
    say(MSG_CANNOT_DO);
    return;
  }
  set_full_viewport();
  show_message("Alegeti perioada <ENTER> ( <ESC>=iesire !!)");
  setviewport(left, top, right, bottom, 1);
  PeriodFrame f = {(right - left) / static_cast<float>(SIGNAL_SAMPLES), bottom - top};
  frame_pen();
  int n = 0;
  draw_frame(f, n);
  for (;;) {
    int key = wait_key();
    if (key == SCAN_LEFT) {
      draw_frame(f, n);
      if (n > 0) --n;
      draw_frame(f, n);
    } else if (key == SCAN_RIGHT) {
      draw_frame(f, n);
      if (n + 2 < EXTREMES_MAX && MinimaList[n + 2] != 0) ++n;
      draw_frame(f, n);
    } else if (key == KEY_ENTER) {
      classify_period(f, n);
      setviewport(left, top, right, bottom, 1);
      frame_pen();
      draw_frame(f, n);
    } else if (key == KEY_ESC) {
      draw_frame(f, n);
      break;
    }
  }
  plain_pen();
  set_work_viewport(lower_work_area());
  clearviewport();
}
