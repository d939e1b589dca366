// SPDX-License-Identifier: GPL-3.0-or-later
// The synthetic breath: waveform models, random choice, classes and targets.
#include "breath/generator.h"

#include <cmath>
#include <cstdlib>

namespace {

// --- constants of the models ------------------------------------------------

constexpr double PLATEAU_VALUE = 0.9;        // normalized value of the plateau
constexpr double EDGE_CENTRE = 1.226;        // centre of the bell of an edge, in edge lengths
constexpr double EDGE_WIDTH = 0.6962;        // width of the bell, in edge lengths
constexpr double EDGE_TAIL = 0.1696;         // where the correction parabola of an edge starts
constexpr double EXP_CENTRE = 0.226;         // the expiration's bell: the mirror of EDGE_CENTRE
constexpr double EXP_TAIL = 0.8304;          // the expiration's parabola: the mirror of EDGE_TAIL
constexpr double TAIL_FACTOR = 1.5644;       // the correction parabola's factor
constexpr double AMPLITUDE_SCALE = 1.11111;  // maps f onto the breath's amplitudes
constexpr double RAND_TOP = 32767;           // the largest value of rand()
constexpr double AMPLITUDE_OFFSET = 9830.1;  // 0.3 * 32767
constexpr double AMPLITUDE_RANGE = 42597.1;  // 1.3 * 32767
constexpr double LEVEL_FACTOR = 0.8;         // the plateau level is at most 0.8
constexpr double RIPPLE_MAX = 0.1;           // the largest ripple amplitude
constexpr double RIPPLE_JITTER = 1.4;        // width of the jitter of a ripple time
constexpr double MIN_DURATION = 6;           // the shortest edge or plateau
constexpr double SMOOTH_SLOPE_LO = 0.4154;   // lowest slope, times (N - 18)
constexpr double SMOOTH_SLOPE_HI = 0.3;
constexpr double TRAPEZOID_SLOPE_LO = 0.4615;
constexpr double TRAPEZOID_SLOPE_HI = 1.0 / 3.0;
constexpr double TARGET_LOW = 0.1;
constexpr double TARGET_HIGH = 0.9;

// The Gray code of the quarters 0..3 in ascending order.
constexpr uint8_t QUARTER_CODES[4] = {0, 1, 3, 2};

// A fresh rand() value as a double.
double r(void) { return static_cast<double>(std::rand()); }

// Writes the two targets of a class code, bit 0 first.
void code_targets(uint8_t code, double* target) {
  target[0] = std::fabs(code % 2 - TARGET_LOW);
  target[1] = std::fabs(code / 2 - TARGET_LOW);
}

// The ripple segment of t: the last of the points 0 .. last at or before t (0 when none is).
int16_t ripple_segment(double t, int16_t last, Matrix ripple) {
  int16_t j = 0;
  for (int16_t i = 0; i <= last; ++i) {
    if (ripple[i][RIPPLE_TIME] <= t) j = i;
  }
  return j;
}

// The plateau's value at t in ripple segment j: a quarter sine or cosine.
double plateau_in_segment(double t, int16_t j, Matrix ripple) {
  const double pi = std::acos(-1.0);
  double phase =
      (t - ripple[j][RIPPLE_TIME]) / (ripple[j + 1][RIPPLE_TIME] - ripple[j][RIPPLE_TIME]) * pi / 2;
  if (j % 2 == 0) return std::sin(phase) * ripple[j + 1][RIPPLE_AMPLITUDE] + PLATEAU_VALUE;
  return std::cos(phase) * ripple[j][RIPPLE_AMPLITUDE] + PLATEAU_VALUE;
}

// The plateau's value at t: quarter sines and cosines between the ripple points.
double plateau_value(double t, int16_t peaks, Matrix ripple) {
  return plateau_in_segment(t, ripple_segment(t, static_cast<int16_t>(4 * peaks - 3), ripple), ripple);
}

// True when the times of the ripple points 0 .. last never go back.
bool ripple_in_order(int16_t last, Matrix ripple) {
  for (int16_t i = 1; i <= last; ++i)
    if (!(ripple[i - 1][RIPPLE_TIME] <= ripple[i][RIPPLE_TIME])) return false;
  return true;
}

// Draws the ripple points of a breath into its allocated matrix.
void draw_ripple(BreathShape* s) {
  int16_t n = ripple_rows(s->peaks);
  double seg = s->t_plat / (2 * s->peaks - 1);
  Matrix p = s->ripple;
  p[0][RIPPLE_AMPLITUDE] = 0;
  p[0][RIPPLE_TIME] = s->t_insp;
  for (int16_t i = 1; i < n; ++i) {
    double size = r() / RAND_TOP * RIPPLE_MAX;
    if (i % 2 == 0) {
      p[i][RIPPLE_AMPLITUDE] = 0;
    } else if (i % 4 == 1) {
      p[i][RIPPLE_AMPLITUDE] = (r() / RAND_TOP + 1) / 2 * size;
    } else {
      p[i][RIPPLE_AMPLITUDE] = -(r() / RAND_TOP + 1) / 2 * size;
    }
    if (i == 1) {
      p[i][RIPPLE_TIME] = r() * RIPPLE_JITTER / RAND_TOP + (seg / 2 + s->t_insp) - RIPPLE_JITTER / 2;
    } else {
      double mean_step = (p[i - 1][RIPPLE_TIME] - s->t_insp) / (i - 1);
      p[i][RIPPLE_TIME] = r() * RIPPLE_JITTER / RAND_TOP + ((seg - mean_step) / 2 + p[i - 1][RIPPLE_TIME]) -
                          RIPPLE_JITTER / 2;
    }
    if (i == n - 1) p[i][RIPPLE_TIME] = s->t_insp + s->t_plat;
  }
}

}  // namespace

// --- waveform models ----------------------------------------------------------

int16_t ripple_rows(int16_t peaks) { return static_cast<int16_t>(4 * peaks - 1); }

double breath_value(double t_insp, double t_exp, double t_plat, double t, int16_t peaks, Matrix ripple) {
  if (t < t_insp) {
    double h = (t - EDGE_CENTRE * t_insp) / EDGE_WIDTH / t_insp;
    double f = std::exp(-(h * h));
    if (t < EDGE_TAIL * t_insp) {
      double d = t - EDGE_TAIL * t_insp;
      f = f - d * d / t_insp / t_insp * TAIL_FACTOR;
    }
    return f;
  }
  if (t <= t_insp + t_plat) return plateau_value(t, peaks, ripple);
  if (t <= t_insp + t_plat + t_exp) {
    double m = (t - t_insp - t_plat + EXP_CENTRE * t_exp) / EDGE_WIDTH / t_exp;
    double f = std::exp(-(m * m));
    if (t > t_insp + t_plat + EXP_TAIL * t_exp) {
      double u = t - t_insp - t_plat - EXP_TAIL * t_exp;
      f = f - u * u / t_exp / t_exp * TAIL_FACTOR;
    }
    return f;
  }
  return 0;
}

double trapezoid_value(double t, double t1, double t2, double t3) {
  if (t < t1) return PLATEAU_VALUE * t / t1;
  if (t < t2) return PLATEAU_VALUE;
  if (t < t3) return (t3 - t) / (t3 - t2) * PLATEAU_VALUE;
  return 0;
}

double sample_value(double f, double t, const BreathShape& s, int model) {
  if (t < s.t_insp + s.t_plat) return f * (s.level + s.base_insp) * AMPLITUDE_SCALE - s.base_insp;
  bool on_expiration = model == TRAPEZOID_MODEL ? t <= s.t_total : t < s.t_total;
  if (on_expiration) return f * (s.level + s.base_exp) * AMPLITUDE_SCALE - s.base_exp;
  return 0;
}

// The sample values of one breath: the invariants of breath_value and
// sample_value computed once, each sample by the same expressions.
void breath_samples(const BreathShape& s, int16_t n, double* out) {
  const double t_insp = s.t_insp, t_plat = s.t_plat, t_exp = s.t_exp;
  const double bell_insp = EDGE_CENTRE * t_insp, tail_insp = EDGE_TAIL * t_insp;
  const double plateau_end = t_insp + t_plat, expiration_end = t_insp + t_plat + t_exp;
  const double bell_exp = EXP_CENTRE * t_exp, tail_exp = EXP_TAIL * t_exp;
  const double tail_start = t_insp + t_plat + tail_exp;
  const double rise = s.level + s.base_insp, fall = s.level + s.base_exp;
  int16_t t = 0;
  for (; t < n && t < t_insp; ++t) {
    double h = (t - bell_insp) / EDGE_WIDTH / t_insp;
    double f = std::exp(-(h * h));
    if (t < tail_insp) {
      double d = t - tail_insp;
      f = f - d * d / t_insp / t_insp * TAIL_FACTOR;
    }
    out[t] = t < plateau_end ? f * rise * AMPLITUDE_SCALE - s.base_insp
             : t < s.t_total ? f * fall * AMPLITUDE_SCALE - s.base_exp
                             : 0;
  }
  // The segment walks forward with t when the ripple points are in order
  // (the last point at or before t is then found by stepping); otherwise
  // each sample looks at every point.
  const int16_t last = static_cast<int16_t>(4 * s.peaks - 3);
  const bool in_order = t < n && t <= plateau_end && ripple_in_order(last, s.ripple);
  int16_t j = 0;
  for (; t < n && t <= plateau_end; ++t) {
    if (in_order) {
      while (j < last && s.ripple[j + 1][RIPPLE_TIME] <= t) ++j;
    } else {
      j = ripple_segment(t, last, s.ripple);
    }
    double f = plateau_in_segment(t, j, s.ripple);
    out[t] = t < plateau_end ? f * rise * AMPLITUDE_SCALE - s.base_insp
             : t < s.t_total ? f * fall * AMPLITUDE_SCALE - s.base_exp
                             : 0;
  }
  for (; t < n && t < s.t_total; ++t) {
    double f = 0;
    if (t <= expiration_end) {
      double m = (t - t_insp - t_plat + bell_exp) / EDGE_WIDTH / t_exp;
      f = std::exp(-(m * m));
      if (t > tail_start) {
        double u = t - t_insp - t_plat - tail_exp;
        f = f - u * u / t_exp / t_exp * TAIL_FACTOR;
      }
    }
    out[t] = f * fall * AMPLITUDE_SCALE - s.base_exp;
  }
  for (; t < n; ++t) out[t] = 0;
}

// --- classes and targets -------------------------------------------------------

uint8_t classify_quarter(double v, double lo, double hi, double* position) {
  double range = hi - lo;
  if (v <= lo + range / 4) {
    *position = (v - lo) * 4 / range;
    return 0;
  }
  if (v <= lo + range / 2) {
    *position = (v - lo - range / 4) * 4 / range;
    return 1;
  }
  if (v <= lo + 3 * range / 4) {
    *position = (v - lo - range / 2) * 4 / range;
    return 3;
  }
  *position = (v - lo - 3 * range / 4) * 4 / range;
  return 2;
}

void breath_targets(const BreathShape& s, double n, int model, double* target, double* shape_values) {
  bool smooth = model == SMOOTH_MODEL;
  double slope_lo = (smooth ? SMOOTH_SLOPE_LO : TRAPEZOID_SLOPE_LO) / (n - 18);
  double slope_hi = smooth ? SMOOTH_SLOPE_HI : TRAPEZOID_SLOPE_HI;
  code_targets(classify_quarter((s.base_insp + s.level) / s.t_insp, slope_lo, slope_hi, &shape_values[0]),
               &target[0]);
  code_targets(classify_quarter(s.t_plat, MIN_DURATION, n - 18, &shape_values[1]), &target[2]);
  code_targets(classify_quarter((s.level + s.base_exp) / s.t_exp, slope_lo, slope_hi, &shape_values[2]),
               &target[4]);
  code_targets(classify_quarter(s.t_total, 18, n, &shape_values[3]), &target[6]);
  if (!smooth) {
    shape_values[4] = 0;
    return;
  }
  double lowest = RIPPLE_MAX, highest = -RIPPLE_MAX;
  for (int16_t i = 0; i < ripple_rows(s.peaks); ++i) {
    double a = s.ripple[i][RIPPLE_AMPLITUDE];
    if (a < lowest) lowest = a;
    if (a > highest) highest = a;
  }
  shape_values[4] = (highest - lowest) / 2 / RIPPLE_MAX * s.level / LEVEL_FACTOR;
  target[8] = shape_values[4] > 0.5 ? TARGET_HIGH : TARGET_LOW;
  code_targets(QUARTER_CODES[s.peaks - 1], &target[9]);
}

// --- the random breath ----------------------------------------------------------

BreathShape draw_random_breath(double n) {
  BreathShape s;
  do {
    s.t_insp = r() * (n - 24) / RAND_TOP + MIN_DURATION;
    s.t_exp = r() * (n - 24) / RAND_TOP + MIN_DURATION;
    s.t_plat = r() * (n - 24) / RAND_TOP + MIN_DURATION;
  } while (!(s.t_insp + s.t_plat + s.t_exp <= n));
  s.t_total = s.t_insp + s.t_plat + s.t_exp;
  s.base_insp = (r() + AMPLITUDE_OFFSET) / AMPLITUDE_RANGE;
  s.level = (r() + AMPLITUDE_OFFSET) / AMPLITUDE_RANGE * LEVEL_FACTOR;
  s.base_exp = (r() + AMPLITUDE_OFFSET) / AMPLITUDE_RANGE;
  do {
    s.peaks = static_cast<int16_t>(std::trunc((r() / RAND_TOP * s.t_plat / 6 + 1) / 2 + 0.5));
  } while (s.peaks < 1 || s.peaks > 4);
  s.ripple = alloc_matrix(ripple_rows(s.peaks), 2);
  if (!breath_ripple_ok(s)) {
    release_breath(&s);
    return s;
  }
  draw_ripple(&s);
  return s;
}

bool breath_ripple_ok(const BreathShape& s) {
  if (s.ripple == nullptr) return false;
  for (int16_t i = 0; i < ripple_rows(s.peaks); ++i) {
    if (s.ripple[i] == nullptr) return false;
  }
  return true;
}

void release_breath(BreathShape* s) {
  free_matrix(s->ripple, ripple_rows(s->peaks));
  s->ripple = nullptr;
}
