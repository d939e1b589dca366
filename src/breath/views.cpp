// The simulation views: a breath drawn in the upper work area and turned into
// the network's example input and target code.
#include "breath/views.h"

#include <cmath>

#include "analysis/transform.h"
#include "breath/generator.h"
#include "network/forward.h"
#include "network/storage.h"
#include "platform/graphics.h"
#include "shell/screen.h"
#include "shell/state.h"

namespace {

constexpr int CIRCLE_RADIUS = 2;      // the circle of one sample in clarity mode
constexpr int16_t CODE_LENGTH = 11;   // positions of the shape code
constexpr double UNUSED_TARGET = 0.1; // target of the outputs beyond the code

// The screen mapping of a breath inside the view rectangle.
struct ViewMap {
  int width = 0;         // Wv, the view's width
  int height = 0;        // H, the view's height
  double breath_w = 0;   // W, the pixels the breath occupies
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

// Forms the frequency or combined input and draws the transformed vector.
void draw_net_kind(const ViewMap& m, double* input, int16_t n_inputs) {
  char kind = app_state.option_net_kind;
  if (kind != 'f' && kind != 'c') return;
  apply_net_kind(input, n_inputs);
  moveto(0, height_of(m, input[0]));
  for (int16_t i = 0; i < n_inputs; ++i) {
    double x = kind == 'f' ? m.breath_w / m.t_total * i : m.breath_w / m.t_total * i / 2;
    lineto(static_cast<int>(x), height_of(m, input[i]));
  }
}

// Decodes a target code and shows it in the shape panel (mode 0); skipped
// when the decoded vector cannot be allocated.
void show_example_classes(const double* target, const double* shape_values, int16_t n_outputs) {
  Vector code = alloc_vector(n_outputs);
  if (code == nullptr) return;
  decode_outputs(code, target);
  draw_shape_panel(code, shape_values, 0);
  free_vector(code);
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
  bool clarity = app_state.option_optimize == 'c';
  bool time_kind = app_state.option_net_kind == 't';
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(getmaxcolor());
  ViewMap m = open_view(s.t_total, span);
  if (clarity && time_kind) draw_breath_curve(m, s);
  moveto(0, height_of(m, -s.base_insp));
  for (int16_t i = 0; i < n_inputs; ++i) {
    double f = breath_value(s.t_insp, s.t_exp, s.t_plat, i, s.peaks, s.ripple);
    double y = sample_value(f, i, s, SMOOTH_MODEL);
    input[i] = y;
    if (clarity && time_kind) {
      circle(x_of(m, i), height_of(m, y), CIRCLE_RADIUS);
    } else if (time_kind) {
      lineto(x_of(m, i), height_of(m, y));
    }
  }
  draw_net_kind(m, input, n_inputs);
  breath_targets(s, span, SMOOTH_MODEL, target, shape_values);
  for (int16_t k = CODE_LENGTH; k < n_outputs; ++k) target[k] = UNUSED_TARGET;
  if (clarity) show_example_classes(target, shape_values, n_outputs);
  free_vector(shape_values);
  release_breath(&s);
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
  bool time_kind = app_state.option_net_kind == 't';
  setcolor(getmaxcolor());
  ViewMap m = open_view(t3, span);
  double w = m.breath_w;
  if (time_kind) {
    moveto(0, height_of(m, -base_insp));
    lineto(static_cast<int>(w * t1 / t3), height_of(m, level));
    lineto(static_cast<int>(w * t2 / t3), height_of(m, level));
    lineto(static_cast<int>(w), height_of(m, -base_exp));
    lineto(static_cast<int>(w), height_of(m, 0));
    lineto(static_cast<int>(w * span / t3), height_of(m, 0));
  }
  for (int16_t i = 0; i < n_inputs; ++i) {
    double y = sample_value(trapezoid_value(i, t1, t2, t3), i, s, TRAPEZOID_MODEL);
    input[i] = y;
    if (time_kind) circle(static_cast<int>(w / t3 * i), height_of(m, y), CIRCLE_RADIUS);
  }
  draw_net_kind(m, input, n_inputs);
  breath_targets(s, span, TRAPEZOID_MODEL, target, shape_values);
  show_example_classes(target, shape_values, n_outputs);
  free_vector(shape_values);
}
