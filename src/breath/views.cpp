// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation views: a breath drawn in the upper work area and turned into
// the network's example input and target code.
#include "breath/views.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/transform.h"
#include "breath/generator.h"
#include "network/forward.h"
#include "network/storage.h"
#include "platform/graphics.h"
#include "ui/screen.h"
#include "ui/state.h"

namespace {

constexpr int CIRCLE_RADIUS = 2;       // the circle of one sample in clarity mode
constexpr int16_t CODE_LENGTH = 11;    // positions of the shape code
constexpr double UNUSED_TARGET = 0.1;  // target of the outputs beyond the code

// The screen mapping of a breath inside the view rectangle.
struct ViewMap {
  int width = 0;        // Wv, the view's width
  int height = 0;       // H, the view's height
  double breath_w = 0;  // W, the pixels the breath occupies
  double t_total = 0;
};

// The span N of a breath: half the inputs in combined mode.
double breath_span(int16_t n_inputs) {
  return app_state.option_net_kind == 'c' ? n_inputs * 0.5 : n_inputs * 1.0;
}

// Opens the view rectangle as a clipping viewport, cleared; returns its mapping.
ViewMap open_view(double t_total, double span) {
  WorkArea a = upper_work_area();
  int left = a.left, top = a.top, right = a.right, bottom = a.bottom;
  setviewport(left, top, right, bottom, 1);
  clearviewport();
  ViewMap m;
  m.width = right - left;
  m.height = bottom - top;
  m.breath_w = m.width * t_total / span;
  m.t_total = t_total;
  return m;
}

// The y of a value: +1 at the top edge, 0 on the middle line, -1 at the bottom.
int height_of(const ViewMap& m, double y) { return static_cast<int>((m.height - y * m.height) / 2); }

// The x of a sample time in the random view.
int x_of(const ViewMap& m, double t) { return static_cast<int>(t * m.breath_w / m.t_total); }

// The picture of the latest example, kept so that it can be drawn when the
// screen is looked at: what the view and the shape panel show of it.
struct ExamplePicture {
  bool pending_view = false;   // the breath in the view is not drawn yet
  bool pending_kind = false;   // nor the input of the kind over it
  bool pending_panel = false;  // nor the classes in the shape panel
  bool demo = false;           // the demonstration's trapezoid, else a random breath
  bool clarity = false;
  char kind = 't';
  int16_t n_inputs = 0, n_outputs = 0;
  double span = 0;
  BreathShape shape;  // its ripple points in ripple_values
  std::vector<double> ripple_values;
  std::vector<double*> ripple_rows_of;
  std::vector<double> samples;             // the time samples
  std::vector<double> input;               // the network input of the kind ('f', 'c')
  std::vector<double> code, shape_values;  // the classes last kept
  std::vector<int> stray_marks;            // marks right of the panel's clearing, of panels never drawn
};
ExamplePicture Picture;

// Keeps the breath's shape with its own copy of the ripple points.
void keep_shape(const BreathShape& s) {
  Picture.shape = s;
  Picture.shape.ripple = nullptr;
  if (s.ripple == nullptr) return;
  int16_t rows = ripple_rows(s.peaks);
  Picture.ripple_values.resize(static_cast<size_t>(rows) * 2);
  Picture.ripple_rows_of.resize(static_cast<size_t>(rows));
  for (int16_t i = 0; i < rows; ++i) {
    Picture.ripple_values[2 * i] = s.ripple[i][0];
    Picture.ripple_values[2 * i + 1] = s.ripple[i][1];
    Picture.ripple_rows_of[i] = &Picture.ripple_values[2 * i];
  }
  Picture.shape.ripple = Picture.ripple_rows_of.data();
}

// Keeps the decoded target code and the shape values for the shape panel;
// skipped (no new panel: the last one stays) when the decoded vector cannot
// be allocated.
void keep_classes(const double* target, const double* shape_values, int16_t n_outputs) {
  Vector code = alloc_vector(n_outputs);
  if (code == nullptr) return;
  decode_outputs(code, target);
  // A panel replaced before it was drawn leaves the marks it would have left
  // outside the next panel's clearing.
  if (Picture.pending_panel) {
    int xs[5];
    int n = stray_marks(Picture.shape_values.data(), xs);
    for (int i = 0; i < n; ++i)
      if (std::find(Picture.stray_marks.begin(), Picture.stray_marks.end(), xs[i]) ==
          Picture.stray_marks.end())
        Picture.stray_marks.push_back(xs[i]);
  }
  Picture.code.assign(code, code + n_outputs);
  Picture.shape_values.assign(shape_values, shape_values + n_outputs);
  Picture.pending_panel = true;
  free_vector(code);
}

// The mapping of the view rectangle, without opening it.
ViewMap view_map(double t_total, double span) {
  ViewMap m;
  m.width = getmaxx() * 3 / 4 - 12;
  m.height = getmaxy() / 2 - 4 - 27;
  m.breath_w = m.width * t_total / span;
  m.t_total = t_total;
  return m;
}

// The frequency or combined input drawn over the view, in the viewport that
// is current.
void draw_net_kind(const ViewMap& m) {
  if (Picture.kind != 'f' && Picture.kind != 'c') return;
  const double* input = Picture.input.data();
  moveto(0, height_of(m, input[0]));
  for (int16_t i = 0; i < Picture.n_inputs; ++i) {
    double x = Picture.kind == 'f' ? m.breath_w / m.t_total * i : m.breath_w / m.t_total * i / 2;
    lineto(static_cast<int>(x), height_of(m, input[i]));
  }
}

// The continuous curve of a smooth breath, then the middle line to the right edge.
void draw_breath_curve(const ViewMap& m, const BreathShape& s) {
  moveto(0, height_of(m, -s.base_insp));
  int px = 1;
  for (; px <= m.breath_w; ++px) {
    double t = px * s.t_total / m.breath_w;
    double f = breath_value(s.t_insp, s.t_exp, s.t_plat, t, s.peaks, s.ripple);
    lineto(px, height_of(m, sample_value(f, t, s, SMOOTH_MODEL)));
  }
  lineto(px, height_of(m, 0));
  lineto(m.width, height_of(m, 0));
}

// --- drawing the kept picture ------------------------------------------------------

// The random breath: the view cleared, the curve and circles (clarity, time
// kind) or the polyline (time kind).
void draw_random_breath_view(void) {
  const BreathShape& s = Picture.shape;
  const bool time_kind = Picture.kind == 't';
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(getmaxcolor());
  ViewMap m = open_view(s.t_total, Picture.span);
  if (Picture.clarity && time_kind) draw_breath_curve(m, s);
  moveto(0, height_of(m, -s.base_insp));
  for (int16_t i = 0; i < Picture.n_inputs; ++i) {
    double y = Picture.samples[i];
    if (Picture.clarity && time_kind) {
      circle(x_of(m, i), height_of(m, y), CIRCLE_RADIUS);
    } else if (time_kind) {
      lineto(x_of(m, i), height_of(m, y));
    }
  }
}

// The demonstration's trapezoid with its sample circles.
void draw_demo_view(void) {
  const BreathShape& s = Picture.shape;
  const double t1 = s.t_insp, t2 = s.t_insp + s.t_plat, t3 = s.t_total;
  setcolor(getmaxcolor());
  ViewMap m = open_view(t3, Picture.span);
  double w = m.breath_w;
  const bool time_kind = Picture.kind == 't';
  if (time_kind) {
    moveto(0, height_of(m, -s.base_insp));
    lineto(static_cast<int>(w * t1 / t3), height_of(m, s.level));
    lineto(static_cast<int>(w * t2 / t3), height_of(m, s.level));
    lineto(static_cast<int>(w), height_of(m, -s.base_exp));
    lineto(static_cast<int>(w), height_of(m, 0));
    lineto(static_cast<int>(w * Picture.span / t3), height_of(m, 0));
  }
  for (int16_t i = 0; i < Picture.n_inputs; ++i) {
    if (time_kind) circle(static_cast<int>(w / t3 * i), height_of(m, Picture.samples[i]), CIRCLE_RADIUS);
  }
}

// Keeps what the example's picture needs once its input is formed.
void keep_example(bool demo, const BreathShape& s, double span, const double* input, int16_t n_inputs,
                  int16_t n_outputs) {
  Picture.demo = demo;
  Picture.clarity = app_state.option_optimize == 'c';
  Picture.kind = app_state.option_net_kind;
  Picture.n_inputs = n_inputs;
  Picture.n_outputs = n_outputs;
  Picture.span = span;
  keep_shape(s);
  Picture.samples.assign(input, input + n_inputs);
}

// The parts of the latest example's picture that are not on the screen yet:
// the view, the input of the kind over it, the shape panel.
void draw_example_picture(void) {
  if (Picture.pending_view) {
    Picture.pending_view = false;
    if (Picture.demo) draw_demo_view();
    else draw_random_breath_view();
    // The fill style the transform of the kind's input leaves when it is drawn.
    if (Picture.kind == 'f' || Picture.kind == 'c') setfillstyle(SOLID_FILL, getmaxcolor() / 2);
  }
  if (Picture.pending_kind) {
    Picture.pending_kind = false;
    draw_net_kind(view_map(Picture.shape.t_total, Picture.span));
  }
  if (Picture.pending_panel) {
    Picture.pending_panel = false;
    draw_stray_marks(Picture.stray_marks.data(), static_cast<int>(Picture.stray_marks.size()));
    Picture.stray_marks.clear();
    draw_shape_panel(Picture.code.data(), Picture.shape_values.data(), 0);
  }
}

// Starts a new example's picture. The transform of the kinds 'f' and 'c'
// touches the screen only when it fails (its error is written on the prompt
// line): then everything owed is drawn first and the view before the error,
// as when every step is drawn. Otherwise every kind defers its whole picture.
void begin_example(int16_t n_inputs) {
  const char kind = app_state.option_net_kind;
  if (kind != 'f' && kind != 'c') return;
  if (!spectrum_transform_ready(kind == 'c' ? static_cast<int16_t>(n_inputs / 2) : n_inputs))
    graphics_settle();
}

// Owes the breath's view, forms the input of the kind, keeps it and owes it.
void form_input(double* input, int16_t n_inputs) {
  Picture.pending_view = true;
  graphics_owe(draw_example_picture);
  form_net_kind(input, n_inputs);
  Picture.input.assign(input, input + n_inputs);
  Picture.pending_kind = Picture.kind == 'f' || Picture.kind == 'c';
  graphics_owe(draw_example_picture);
}

}  // namespace

// --- random view ----------------------------------------------------------------

void generate_random_example(double* input, double* target, int16_t n_inputs, int16_t n_outputs) {
  double span = breath_span(n_inputs);
  BreathShape s = draw_random_breath(span);
  if (!breath_ripple_ok(s)) return;
  Vector shape_values = alloc_vector(n_outputs);
  if (shape_values == nullptr) {
    release_breath(&s);
    return;
  }
  breath_samples(s, n_inputs, input);
  begin_example(n_inputs);
  keep_example(false, s, span, input, n_inputs, n_outputs);
  form_input(input, n_inputs);
  breath_targets(s, span, SMOOTH_MODEL, target, shape_values);
  for (int16_t k = CODE_LENGTH; k < n_outputs; ++k) target[k] = UNUSED_TARGET;
  if (Picture.clarity) keep_classes(target, shape_values, n_outputs);
  free_vector(shape_values);
  release_breath(&s);
  graphics_owe(draw_example_picture);
}

// --- demonstration view -----------------------------------------------------------

void generate_demo_example(double* input, double* target, int16_t n_inputs, int16_t n_outputs, double t1,
                           double t2, double t3, double base_insp, double level, double base_exp) {
  double span = breath_span(n_inputs);
  Vector shape_values = alloc_vector(n_outputs);
  if (shape_values == nullptr) return;
  BreathShape s;
  s.t_insp = t1;
  s.t_plat = t2 - t1;
  s.t_exp = t3 - t2;
  s.t_total = t3;
  s.base_insp = base_insp;
  s.level = level;
  s.base_exp = base_exp;
  for (int16_t i = 0; i < n_inputs; ++i)
    input[i] = sample_value(trapezoid_value(i, t1, t2, t3), i, s, TRAPEZOID_MODEL);
  begin_example(n_inputs);
  keep_example(true, s, span, input, n_inputs, n_outputs);
  form_input(input, n_inputs);
  breath_targets(s, span, TRAPEZOID_MODEL, target, shape_values);
  keep_classes(target, shape_values, n_outputs);
  free_vector(shape_values);
  graphics_owe(draw_example_picture);
}
