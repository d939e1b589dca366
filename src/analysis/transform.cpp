// SPDX-License-Identifier: GPL-3.0-or-later
// The Fourier transform of real signals (radix 2, decimation in time, the
// upper half of every block filled from conjugate symmetry) and the network
// input kinds built on it.
#include "analysis/transform.h"

#include <cmath>
#include <cstdio>

#include "analysis/fourier.h"
#include "analysis/signal.h"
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

// True when n is 2^k for some k with 2^k in 8..8192 (tested on the powers themselves).
bool transform_length_ok(int16_t n) {
  for (int k = 3; k <= 13; ++k) {
    if (n == static_cast<int>(std::pow(2.0, k))) return true;
  }
  return false;
}

// The number of bits of a power of two n: ln(n)/ln(2) truncated, corrected
// while 2^q differs from n.
int16_t bit_count(int16_t n) {
  int16_t q = static_cast<int16_t>(std::log(static_cast<double>(n)) / std::log(2.0));
  while (std::pow(2.0, q) != n) {
    if (n < std::pow(2.0, q)) --q;
    else ++q;
  }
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

// Loads re in bit-reversed order (through the power table) from the vector
// or from the samples less the zero line; im is left at 0.
void load_bit_reversed(Transform& t, const uint8_t* samples, const double* vector) {
  const int16_t q = t.q;
  for (int k = 0; k < t.n; ++k) {
    int r = 0, m = k;
    for (int i = 0; i < q; ++i) {
      // Without a branch: the bits of k are in no predictable order.
      const int take = m >= t.power[q - 1 - i];
      r += take * t.power[i];
      m -= take * t.power[q - 1 - i];
    }
    t.re[k] = vector ? static_cast<float>(vector[r]) : static_cast<float>(samples[r] - ZERO_LINE);
  }
}

// The butterfly stages: lower half of each block by complex multiplication,
// upper half from the conjugates of the lower half. The blocks of a stage do
// not touch one another, so each twiddle factor is evaluated once per stage
// and applied to every block.
void butterflies(Transform& t) {
  const double pi = std::acos(-1.0);
  float* re = t.re;
  float* im = t.im;
  const int n = t.n;
  for (int s = 0; s < t.q; ++s) {
    const int L = t.power[s];
    for (int g = 0; g < n; g += 2 * L) {
      re[g] = static_cast<float>(static_cast<double>(re[g + L]) + re[g]);
      im[g] = static_cast<float>(static_cast<double>(im[g + L]) + im[g]);
      re[g + L] = static_cast<float>(static_cast<double>(re[g]) - re[g + L] - re[g + L]);
      im[g + L] = static_cast<float>(static_cast<double>(im[g]) - im[g + L] - im[g + L]);
    }
    for (int i = 1; i < L; ++i) {
      const double angle = i * pi / L;
      const double c = std::cos(angle), sn = -std::sin(angle);
      for (int g = 0; g < n; g += 2 * L) {
        const double a = re[g + i + L], b = im[g + i + L];
        re[g + i] = static_cast<float>(re[g + i] + (a * c - b * sn));
        im[g + i] = static_cast<float>(im[g + i] + (b * c + a * sn));
      }
    }
    for (int g = 0; g < n; g += 2 * L) {
      for (int i = 1; i < L; ++i) {
        re[g + 2 * L - i] = re[g + i];
        im[g + 2 * L - i] = -im[g + i];
      }
    }
  }
}

}  // namespace

void spectrum_transform(const uint8_t* samples, int16_t n, double* vector) {
  setfillstyle(SOLID_FILL, getmaxcolor() / 2);
  if (!transform_length_ok(n)) {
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
    out_of_memory(t);
    return;
  }
  if (!vector) redraw_free_memory();
  t.power = static_cast<int16_t*>(farmalloc(sizeof(int16_t) * static_cast<unsigned long>(t.q)));
  if (!t.power) {
    out_of_memory(t);
    return;
  }
  for (int i = 0; i < t.q; ++i) t.power[i] = static_cast<int16_t>(std::pow(2.0, i));
  for (int k = 0; k < n; ++k) t.re[k] = t.im[k] = 0.0f;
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

void apply_net_kind(double* vector, int16_t n_inputs) {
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
