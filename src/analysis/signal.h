// The analysed signal, its plot and the magnifier.
#pragma once
#include <cstdint>

constexpr int SIGNAL_SAMPLES = 8192;   // 81.92 s at 100 samples per second
constexpr int SIGNAL_ZERO = 128;       // the zero line; 0..255 stand for 4000 ml

extern uint8_t AnalysisSignal[SIGNAL_SAMPLES];

// Clears the rectangle and draws the whole signal across it.
void plot_signal(const uint8_t* samples, int left, int top, int right, int bottom);
