// SPDX-License-Identifier: GPL-3.0-or-later
// The analysed signal's facts, named once (signal.h brings them to its users):
// its length, its rate and what its bytes stand for.
#pragma once

constexpr int SIGNAL_SAMPLES = 8192;             // 81.92 s at 100 samples per second
constexpr int SIGNAL_ZERO = 128;                 // the zero line; 0..255 stand for 4000 ml
constexpr int SIGNAL_TOP = 255;                  // the largest sample
constexpr double SIGNAL_FULL_SCALE_ML = 4000.0;  // what the range 0..255 stands for
constexpr double SIGNAL_RATE = 100.0;            // samples per second
