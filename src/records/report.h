// SPDX-License-Identifier: GPL-3.0-or-later
// The examination report: personal data and respiratory indices, printed;
// and its page, a PDF of the trace, the marks, the indices, the check, the
// method and every breath, kept in the lab directory.
#pragma once
#include <string>
#include <vector>

#include "analysis/automatic.h"
#include "analysis/breath_table.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "platform/pdf.h"
#include "records/patient.h"

// The folder of the lab directory that holds the reports' PDFs.
extern const char ReportFolder[];

// What a report page shows, gathered from the program's state.
struct ReportContent {
  PatientRecord record;
  std::string lab_name;         // the lab's name (its setting in the lab directory)
  std::vector<uint8_t> signal;  // the 8192 samples
  std::string method;           // how the signal was made, in words
  bool indices = false;         // indices belong to the signal
  bool computed = false;        // computed from the marks of this signal
  IndexValues values;           // as "Calcul" shows them
  IndexCheck check;
  std::vector<int16_t> maxima, minima;  // the marks, empty when none
  std::vector<BreathRow> breaths;       // the breaths of the indices, empty when not known
  std::vector<SignalMarker> markers;    // the signal's event markers
};

// The report's bytes for a record and the indices, lines ended by a line feed alone.
std::string report_text(const PatientRecord& record, const RespiratoryIndices& indices);
// The content of the report of the record over the signal, the indices,
// their check and the method in memory, with the values "Calcul" shows;
// the lab's name from the lab directory lab.
ReportContent report_content(const PatientRecord& record, const std::string& lab);
// The report's pages: one A4 page, and more for a long table of breaths.
PdfDocument report_document(const ReportContent& content);
// Writes the report's PDF as a new file of the folder (made when missing),
// named after the patient and the date ("Popescu_Ion_1994-03-05.pdf", then
// "..._2.pdf"), never over another one; puts the file's name in *name and
// the bytes in *pdf. 0 or the error number (the reason, when it is no
// system error, in *reason).
int write_report_pdf(const ReportContent& content, const std::string& folder, std::string* name,
                     std::string* pdf, std::string* reason);
// Asks "Tiparire (d/n) ?:" and, on 'd', writes the report's PDF in the lab
// directory (its name, "rapoarte/NAME.pdf", in *pdf_name when given) and
// prints the report; the prompt line says where it went, or why the printer
// refused it and that the record is saved all the same (false then, true
// otherwise).
bool print_report(const PatientRecord& record, std::string* pdf_name = nullptr);
// The lab's name: the first line of "nume.lab" in the lab directory lab.
std::string lab_name(const std::string& lab);
