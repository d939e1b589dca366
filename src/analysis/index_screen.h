// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of "Calcul": the marks and "Corect ? (d/n)", the segmentation
// with its filter question, and the indices shown with their check lines.
#pragma once
#include "analysis/automatic.h"
#include "analysis/indices.h"

// Marks the extremes over the plot in the given rectangle, asks "Corect ? (d/n)"
// and returns the key that answered.
int find_extremes(int left, int top, int right, int bottom);
// Filter question and segmentation until 'd' (true, signal_segmented set) or Esc (false).
bool segment_signal(void);
// Draws the check's lines under the indices in the current viewport: the
// breaths (computed tells whether the indices come from them), the spectrum
// rate and, in light red, a warning when there is one.
// Computes the indices of the breaths in the extreme lists and their check
// (with the breaths whose volumes saturation cut); false when there are
// fewer than two minima.
bool compute_checked_indices(IndexValues* v, IndexCheck* c);
void draw_index_check(const IndexCheck& c, bool computed);
// Computes (or takes the stored) indices, shows them in the given rectangle
// and stores them.
void show_indices(int left, int top, int right, int bottom);
