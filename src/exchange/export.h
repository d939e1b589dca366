// SPDX-License-Identifier: GPL-3.0-or-later
// "Semnal"/"Export": the analysed signal as NAME.csv and NAME.edf (EDF+).
#pragma once
#include <string>
#include <vector>

#include "platform/biosignal.h"

// The CSV text: the indices when calculated and the breaths they come from
// (one row each: start, Ti, Te, period in s, inspired and expired volume in
// ml, inspiratory and expiratory flow in ml/s), then one row per sample
// (time in s, the sample, ml, the breath mark when the signal is segmented).
std::string export_csv_text(void);
// The breaths of a segmented signal as EDF+ annotations (onset, duration).
std::vector<EdfAnnotation> breath_annotations(void);
// One annotation for each marker of the signal: "Marcaj N: label" at its sample.
std::vector<EdfAnnotation> marker_annotations(void);
// Writes base + ".csv" and base + ".edf"; false with a reason.
bool export_signal(const std::string& base, std::string* reason);
// Exports to the chosen path (its .csv or .edf ending dropped) and says how it went.
void cmd_export_signal(void);
