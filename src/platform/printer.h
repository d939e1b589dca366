// SPDX-License-Identifier: GPL-3.0-or-later
// The printer stream: bytes handed whole, untranslated, to the printer that
// RESPIRO_PRINTER names.
#pragma once
#include <string>

// What the bytes are: text for the printer as it is, or a PDF document
// that the spooler renders.
enum PrintFormat { PRINT_RAW, PRINT_PDF };

// What became of a job.
enum PrinterResult {
  PRINTER_OK,
  PRINTER_NO_DEFAULT,   // "cups" and no default destination
  PRINTER_NO_SPOOLER,   // the scheduler does not answer
  PRINTER_REFUSED,      // the queue or the scheduler refused the job
  PRINTER_FILE_FAILED,  // "file:PATH" cannot be opened or written
  PRINTER_UNKNOWN,      // a setting that names no printer
};

// Sends the bytes as one job: "cups" (the default destination, the
// default setting) or "cups:NAME" (the queue NAME) as a CUPS job of the
// format, or "file:PATH" appended to PATH (a relative PATH is taken from the
// directory the program started in). Logs "print N" (N bytes) when the job
// was taken, else "print refused: REASON" with the system's reason, also
// given in *reason.
PrinterResult printer_send(const std::string& bytes, PrintFormat format, std::string* reason);

// Where printer_send sends its jobs: a file (its path) or a CUPS queue (its
// name, "" for the default destination).
struct PrinterDestination {
  bool file;
  std::string name;
};
PrinterDestination printer_destination(void);
