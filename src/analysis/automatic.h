// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic answer 'a' at the filter question (smoothing matched to the
// breathing and robust breath location) and the check shown under the indices.
#pragma once
#include <cstdint>

#include "analysis/indices.h"

// Smooths AnalysisSignal with the automatic analysis, replots it in the upper
// work area and remembers that its breaths are to be located robustly.
void automatic_filter(void);
// Forgets the automatic filter (the user chose another one).
void forget_automatic_filter(void);
// When AnalysisSignal is still what the automatic filter made, fills the
// extreme lists with its breaths and returns true; else false, lists untouched.
bool locate_automatic_breaths(void);

// What the check under the indices says.
struct IndexCheck {
  int breaths = 0;                 // the breaths the indices come from (or that the signal holds)
  double spectrum_rate = 0;        // resp/min; 0 when the spectrum shows no rhythm
  bool far_from_spectrum = false;  // mean frequency more than 15 % off the spectrum rate, or no rhythm there
  bool impossible = false;         // a value no human breath can have
};
// Checks shown values against the spectrum of AnalysisSignal and what a breath can be.
IndexCheck check_indices(const IndexValues& v, int breaths);
// The number of breaths the automatic analysis finds in AnalysisSignal (the signal is left as it is).
int automatic_breath_count(void);
