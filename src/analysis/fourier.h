// SPDX-License-Identifier: GPL-3.0-or-later
// The Fourier view of the analysed signal, and the precise filter behind it.
#pragma once
#include <cstdint>

constexpr const char* FOURIER_SCRATCH = "fourier.tmp";  // the precise filter's spectrum
constexpr float VIEW_DIVISOR = 200.0f;    // significant band of the view: above 1/200 of the largest
constexpr float FILTER_DIVISOR = 100.0f;  // significant band of the filter: above 1/100 of the largest

// 1 only while the precise filter runs the transform (the Fourier view filters).
extern uint8_t precise_filter_mode;
// 1 when the last precise filtering could not use "fourier.tmp" (the signal
// was left as it was).
extern uint8_t precise_filter_failed;

// Shows (or, in filter mode, applies) the spectrum re/im of 2^q points.
void fourier_view(int left, int top, int right, int bottom, float* re, float* im, int16_t q,
                  const int16_t* power);

// The number of bins from 0 up to the last one below n/2 whose amplitude
// exceeds the largest amplitude / divisor (1 when there is none); the
// largest amplitude goes to *largest.
int16_t significant_bins(const float* re, const float* im, int n, float divisor, float* largest);
// The frequency in Hz of bin k of an n-point spectrum of the signal (100 samples per second).
double bin_frequency_hz(int k, int n);
// The q-bit reversal of k, computed with the power table (power[i] = 2^i).
int bit_reverse(int k, int16_t q, const int16_t* power);
// The precise low-pass filter: keeps the bins below bins and their mirrors,
// transforms back and writes AnalysisSignal; the spectrum passes through
// "fourier.tmp". False (signal unchanged) when the file fails.
bool precise_filter(float* re, float* im, int16_t q, const int16_t* power, int16_t bins);
