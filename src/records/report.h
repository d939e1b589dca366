// SPDX-License-Identifier: GPL-3.0-or-later
// The examination report: personal data and respiratory indices, printed.
#pragma once
#include <string>

#include "analysis/indices.h"
#include "records/patient.h"

// The report's bytes for a record and the indices, lines ended by a line feed alone.
std::string report_text(const PatientRecord& record, const RespiratoryIndices& indices);
// Asks "Tiparire (d/n) ?:" and, on 'd', prints the report of the record with
// the current indices; "Nu se poate realiza" when the printer refuses it
// (false then, true otherwise).
bool print_report(const PatientRecord& record);
