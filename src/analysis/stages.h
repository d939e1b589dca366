// SPDX-License-Identifier: GPL-3.0-or-later
// The stages of the analysis (filtered, segmented, calculated) always belong
// to the working copy in AnalysisSignal; the recording it came from is kept
// beside it in OriginalSignal and can be brought back.
#pragma once
#include <string>

#include "analysis/indices.h"

// The filter answers as the state keeps them (filter_method).
constexpr char FILTER_NONE = 0;
constexpr char FILTER_AUTOMATIC = 'a';
constexpr char FILTER_PRECISE = 'p';
constexpr char FILTER_RAPID = 'r';
constexpr char FILTER_UNKNOWN = '?';  // filtered before it was loaded: the record does not say how

// A new signal is in AnalysisSignal: it becomes the recording. filtered is
// true for a signal stored filtered; indices, when not null, are the results
// stored with it (calculated "Da"), else none (zero, "Nu"). Nothing is
// segmented and no patient is named; the panel is not drawn.
void signal_arrived(bool filtered, const RespiratoryIndices* indices);
// Names the patient whose signal is in memory, kept until another signal arrives.
void signal_of_patient(const std::string& name, const std::string& first_name);
// A filter changed the working copy: filtered "Da", segmented and calculated
// "Nu" (no index of the signal before stays), the method kept.
void working_copy_filtered(char method, int half_width);
// Turns the working copy and the recording upside down: the turned signal
// is analysed anew (filtered, segmented and calculated "Nu", no indices),
// also after "Semnal original".
void signal_inverted(void);
// Puts the recording back as the working copy, with the flags and results it
// came with; false (nothing changed) when no signal is in memory.
bool restore_recording(void);
// How the working copy was made, in words: "nefiltrat", "filtru automat",
// "filtru precis", "filtru rapid, 5 esantioane", "filtrat (metoda necunoscuta)".
std::string filter_description(void);
// "Semnal"/"Inversare": turns AnalysisSignal upside down; the filter, the
// segmentation and the indices are then to be done again ("Nu"). Without a
// signal in memory it refuses.
void cmd_invert_signal(void);
