// SPDX-License-Identifier: GPL-3.0-or-later
// The event markers' labels (the lab's list) and their stored form.
#pragma once
#include <string>

#include "analysis/signal.h"

// The label of a digit: the lab's list (marcaje.txt, "N label" a line) or
// the default one ("1 respiratie profunda", "2 tuse", "3 inceput efort", ...).
std::string marker_label(int digit);
// Reads the lab's list of labels (the defaults where it says nothing).
void marker_labels_load(void);
constexpr const char MARKER_LABELS_FILE[] = "marcaje.txt";

// The markers as the record's archive keeps them ("sample digit" a line), and back.
std::string markers_text(const SignalMarkers& m);
bool markers_parse(const std::string& text, SignalMarkers* m);
