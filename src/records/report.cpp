// SPDX-License-Identifier: GPL-3.0-or-later
// The examination report and its printing.
#include "records/report.h"

#include <cstdarg>
#include <cstdio>

#include "platform/printer.h"
#include "ui/messages.h"
#include "ui/prompt.h"

namespace {

// Appends one formatted line to the report.
void add(std::string* out, const char* format, ...) {
  char line[160];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  if (n > 0)
    out->append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

const char PrinterRefused[] = "imprimanta refuza lucrarea";

// Says where the report went: "Tiparit la imprimanta", "Tiparit la QUEUE" or "Tiparit in FILE".
void say_printed(void) {
  PrinterDestination d = printer_destination();
  if (d.file) say_done("Tiparit in", d.name);
  else if (d.name.empty()) say_done("Tiparit la", "imprimanta");
  else say_done("Tiparit la", d.name);
}

}  // namespace

std::string report_text(const PatientRecord& r, const RespiratoryIndices& x) {
  std::string out;
  add(&out, "   DATE PERSONALE\n\n");
  add(&out, "Nume       : %s\n", field_text(r.name, NAME_FIELD).c_str());
  add(&out, "Prenume    : %s\n", field_text(r.first_name, FIRST_NAME_FIELD).c_str());
  add(&out, "Varsta     : %s\n", field_text(r.age, AGE_FIELD).c_str());
  add(&out, "Data test  : %02d/%02d/%04d\n\n", r.day, r.month, r.year);
  add(&out, "   REZULTATE\n\n");
  for (const IndexDescription& d : INDEX_TABLE)
    out += index_line(d.report_label, d.report_format, stored_index_value(d, x), d.unit) + "\n";
  out += "\n";
  return out;
}

bool print_report(const PatientRecord& record) {
  if (ask_question("Tiparire (d/n) ?:", "dn") != 'd') return true;
  std::string reason;
  // The printer layer keeps the long reason in the event log.
  if (!printer_send(report_text(record, respiratory_indices), &reason)) {
    say(MSG_CANNOT_DO, PrinterRefused);
    return false;
  }
  say_printed();
  return true;
}
