// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of "Calcul": the marks and "Corect ? (d/n)", the segmentation
// with its filter question, and the indices shown with their check lines.
#pragma once
#include <string>
#include <vector>

#include "analysis/automatic.h"
#include "analysis/breath_table.h"
#include "analysis/indices.h"
#include "analysis/signal.h"

// What "Calcul" showed last, kept for the report: the values and the check;
// for values computed from the marks, the marks and the signal they come from.
struct ShownIndices {
  bool shown = false;
  bool computed = false;
  IndexValues values;
  IndexCheck check;
  RespiratoryIndices stored;  // what the indices in memory were then
  int16_t maxima[EXTREMES_MAX] = {}, minima[EXTREMES_MAX] = {};
  uint8_t signal[SIGNAL_SAMPLES] = {};
};
extern ShownIndices shown_indices;

// The breaths the indices in memory come from, their maxima and minima:
// those of "Calcul" when it computed them from this very signal (true);
// else, for stored indices, those of the signal's plain segmentation when
// they give the very indices stored (false); else none (false).
bool indices_breaths(std::vector<BreathRow>* rows, std::vector<int16_t>* maxima,
                     std::vector<int16_t>* minima);

// The texts of the check's lines: the breaths, the spectrum rate, the
// notes of what the unfiltered signal shows (shown above the indices, in
// yellow), the warning ("" for none).
struct IndexCheckTexts {
  std::string breaths, spectrum, warning;
  std::string
      scale;  // how the volumes were read, after the breaths: "calibrat DATE", "volum necalibrat" or ""
  std::vector<std::string> notes;
};

// Marks the extremes over the plot in the given rectangle, asks "Corect ? (d/n)"
// and returns the key that answered.
int find_extremes(int left, int top, int right, int bottom);
// Filter question and segmentation until 'd' (true, signal_segmented set) or Esc (false).
bool segment_signal(void);
// A line of the indices' screen: its row in the work area and its text.
struct IndexScreenLine {
  int y;
  std::string text;
};
// The indices' lines as "Calcul" shows them, top to bottom: "FRECVENTA",
// its three values, "VOLUM", ..., "K tiff ...".
std::vector<IndexScreenLine> index_screen_lines(const IndexValues& v);
// The check's lines as "Calcul" shows them.
IndexCheckTexts index_check_texts(const IndexCheck& c, bool computed);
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
