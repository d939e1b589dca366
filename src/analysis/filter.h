// SPDX-License-Identifier: GPL-3.0-or-later
// Filtering of the analysed signal: precise (Fourier) or rapid (moving average).
#pragma once
#include <cstdint>

constexpr long RAPID_HALF_WIDTH_MAX = 4096;  // the widest moving average the signal allows

// Asks whether to filter (again) and which filter, runs it; a filter that
// changed the signal sets signal_filtered and clears the later stages.
// False, with nothing changed, when Esc left a question.
bool filter_dialog(void);
// The moving average: asks the half-width, shows the trial result in the
// lower work area and replaces the signal once the user approves it; the
// half-width used, or -1 when Esc left it and the signal is as it was.
int rapid_filter(void);
// The centred moving average of half-width h (0..4096) of 8192 samples, the
// window cut at both ends of the signal.
void rapid_smooth(const uint8_t* samples, uint8_t* out, int h);
