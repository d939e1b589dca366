// SPDX-License-Identifier: GPL-3.0-or-later
// The Fourier transform of real signals (radix 2, decimation in time, the
// upper half of every block filled from conjugate symmetry) and the network
// input kinds built on it.
#include "analysis/transform.h"

#include <cmath>
#include <cstdio>

#include "analysis/fft_tables.h"
#include "analysis/fourier.h"
#include "analysis/signal.h"
#include "network/forward.h"
#include "network/storage.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/speaker.h"
#include "platform/text.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/screen.h"
#include "ui/state.h"

namespace {

constexpr double ZERO_LINE = SIGNAL_ZERO;

// The working arrays of one transform.
struct Transform {
  int16_t n = 0, q = 0;
  float* re = nullptr;
  float* im = nullptr;
  int16_t* power = nullptr;
};

// Clears the prompt line on the full screen and writes a message at x = 30
// in the current colour.
void transform_error(const char* text) {
  set_full_viewport();
  clear_prompt_line();
  outtextxy(FAILURE_X, prompt_text_y(), text);
}

// True when n is 2^k for some k with 2^k in 8..8192.
bool transform_length_ok(int16_t n) {
  for (int k = 3; k <= SPECTRUM_MAX_BITS; ++k) {
    if (n == (1 << k)) return true;
  }
  return false;
}

// The number of bits of a power of two n.
int16_t bit_count(int16_t n) {
  int16_t q = 0;
  while ((1 << q) < n) ++q;
  return q;
}

// Releases whatever the transform obtained.
void release(Transform& t) {
  if (t.power) farfree(t.power);
  if (t.im) farfree(t.im);
  if (t.re) farfree(t.re);
  t.power = nullptr;
  t.im = t.re = nullptr;
}

// Gives up for lack of memory: message, beep, alloc_failed, nothing kept.
void out_of_memory(Transform& t) {
  transform_error(message_text(MSG_CANNOT_DO));
  error_beep();
  alloc_failed = 1;
  release(t);
}

// Rewrites the "Momentan" cell with the free far memory, in the current colour.
void redraw_free_memory(void) {
  int maxx = getmaxx();
  char text[16];
  std::snprintf(text, sizeof text, "%lu", farcoreleft());
  int y = memory_section_y(ROW_MEMORY_NOW);
  clear_panel_cell(MEMORY_VALUE_DX, y);
  outtextxy(maxx - MEMORY_VALUE_DX, y, text);
}

// Loads re in bit-reversed order from the vector or from the samples less
// the zero line; im is left at 0.
void load_bit_reversed(Transform& t, const uint8_t* samples, const double* vector) {
  const int16_t* reversed = bit_reversal(t.q);
  for (int k = 0; k < t.n; ++k) {
    const int r = reversed[k];
    t.re[k] = vector ? static_cast<float>(vector[r]) : static_cast<float>(samples[r] - ZERO_LINE);
  }
}

// One block of 2L points of a stage: the first butterfly, the lower half by
// complex multiplication with the stage's factors, the upper half from the
// conjugates of the lower half.
NETWORK_LOOP_CLONES void block_butterflies(float* re, float* im, int L, const double* cos_of,
                                           const double* sin_of) {
  re[0] = static_cast<float>(static_cast<double>(re[L]) + re[0]);
  im[0] = static_cast<float>(static_cast<double>(im[L]) + im[0]);
  re[L] = static_cast<float>(static_cast<double>(re[0]) - re[L] - re[L]);
  im[L] = static_cast<float>(static_cast<double>(im[0]) - im[L] - im[L]);
  for (int i = 1; i < L; ++i) {
    const double c = cos_of[i], sn = -sin_of[i];
    const double a = re[i + L], b = im[i + L];
    re[i] = static_cast<float>(re[i] + (a * c - b * sn));
    im[i] = static_cast<float>(im[i] + (b * c + a * sn));
  }
  for (int i = 1; i < L; ++i) {
    re[2 * L - i] = re[i];
    im[2 * L - i] = -im[i];
  }
}

// The butterfly stages, block by block (the blocks of a stage do not touch
// one another), with the factors of the tables.
void butterflies(Transform& t) {
  for (int s = 0; s < t.q; ++s) {
    const int L = t.power[s];
    const double* cos_of = twiddle_cos(L);
    const double* sin_of = twiddle_sin(L);
    for (int g = 0; g < t.n; g += 2 * L) block_butterflies(t.re + g, t.im + g, L, cos_of, sin_of);
  }
}

// The fill style the transform leaves (the Fourier view draws with it).
void set_transform_fill(void) { setfillstyle(SOLID_FILL, getmaxcolor() / 2); }

}  // namespace

bool spectrum_transform_ready(int16_t n) {
  if (!transform_length_ok(n)) return false;
  const unsigned long needed = 8UL * static_cast<unsigned long>(n) + sizeof(int16_t) * bit_count(n);
  return needed <= farcoreleft();
}

void spectrum_transform(const uint8_t* samples, int16_t n, double* vector) {
  // A vector's transform leaves the drawing state alone unless it fails.
  if (!vector) set_transform_fill();
  if (!transform_length_ok(n)) {
    if (vector) set_transform_fill();
    transform_error("Eroare!!!");
    return;
  }
  if (!vector && !samples) return;
  Transform t;
  t.n = n;
  t.q = bit_count(n);
  const unsigned long array_bytes = 4UL * static_cast<unsigned long>(n);
  t.re = static_cast<float*>(farmalloc(array_bytes));
  if (t.re) t.im = static_cast<float*>(farmalloc(array_bytes));
  if (!t.re || !t.im) {
    if (vector) set_transform_fill();
    out_of_memory(t);
    return;
  }
  if (!vector) redraw_free_memory();
  t.power = static_cast<int16_t*>(farmalloc(sizeof(int16_t) * static_cast<unsigned long>(t.q)));
  if (!t.power) {
    if (vector) set_transform_fill();
    out_of_memory(t);
    return;
  }
  for (int i = 0; i < t.q; ++i) t.power[i] = static_cast<int16_t>(1 << i);
  for (int k = 0; k < n; ++k) t.im[k] = 0.0f;
  load_bit_reversed(t, samples, vector);
  butterflies(t);
  for (int k = 0; k < n; ++k) {
    t.re[k] = t.re[k] / n;
    t.im[k] = t.im[k] / n;
  }
  if (vector) {
    for (int k = 0; k < n / 2; ++k) {
      vector[k] = t.re[k];
      vector[n / 2 + k] = t.im[k];
    }
  } else {
    WorkArea l = lower_work_area();
    fourier_view(l.left, l.top, l.right, l.bottom, t.re, t.im, t.q, t.power);
  }
  release(t);
}

void form_net_kind(double* vector, int16_t n_inputs) {
  switch (app_state.option_net_kind) {
    case 'f': spectrum_transform(nullptr, n_inputs, vector); break;
    case 'c': {
      int16_t half = static_cast<int16_t>(n_inputs / 2);
      for (int k = 0; k < half; ++k) vector[half + k] = vector[k];
      spectrum_transform(nullptr, half, vector);
      break;
    }
    default: break;
  }
}

void apply_net_kind(double* vector, int16_t n_inputs) {
  if (app_state.option_net_kind == 'f' || app_state.option_net_kind == 'c') set_transform_fill();
  form_net_kind(vector, n_inputs);
}
