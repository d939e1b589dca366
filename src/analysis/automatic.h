// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic answer 'a' at the filter question (smoothing matched to the
// breathing and robust breath location) and the check shown under the indices.
#pragma once
#include <cstdint>

#include "analysis/breathing.h"
#include "analysis/indices.h"

// Smooths AnalysisSignal with the automatic analysis, replots it in the upper
// work area and remembers that its breaths are to be located robustly.
void automatic_filter(void);
// Forgets the automatic filter (the user chose another one).
void forget_automatic_filter(void);
// When AnalysisSignal is still what the automatic filter made, fills the
// extreme lists with its breaths and returns true; else false, lists untouched.
bool locate_automatic_breaths(void);
// True when AnalysisSignal is still what the automatic filter made.
bool automatic_filter_current(void);

// Keeps AnalysisSignal as the unfiltered signal unless it is what an earlier
// filter made (called before a filter runs).
void remember_unfiltered(void);
// Notes AnalysisSignal as a filter's result (called after a filter ran).
void remember_filtered(void);
// The unfiltered signal AnalysisSignal was filtered from; AnalysisSignal
// itself when it is no filter's result.
const uint8_t* unfiltered_signal(void);

// Marks in left_out each breath of the extreme lists (MinimaList[i] to
// MinimaList[i + 1]) over which the unfiltered signal sits at 0 or 255 for
// three samples or more; returns how many.
int saturated_breaths(bool left_out[EXTREMES_MAX]);

// What the check under the indices says.
struct IndexCheck {
  int breaths = 0;            // the breaths the indices come from (or that the signal holds)
  double spectrum_rate = 0;   // resp/min; 0 when the spectrum shows no rhythm
  SignalFacts facts;          // what the unfiltered signal shows, counted in the time domain
  bool rate_off = false;      // mean frequency more than 10 % from the counted rate, or no breathing counted
  bool volume_off = false;    // mean volume under 0.755 of the unfiltered signal's mean swing or over 1.25 of
                              // its mean or median
  bool impossible = false;    // a value no human breath can have
  int saturated_breaths = 0;  // breaths cut by the converter's limits: their volumes are lower bounds
  int edge_breaths = 0;       // partial breaths the automatic analysis left at the window's edges
};
// Checks shown values against the unfiltered signal and what a breath can be.
IndexCheck check_indices(const IndexValues& v, int breaths);
// The number of breaths the automatic analysis finds in AnalysisSignal (the signal is left as it is).
int automatic_breath_count(void);
