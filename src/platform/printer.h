// SPDX-License-Identifier: GPL-3.0-or-later
// The printer stream: bytes handed whole, untranslated, to the printer that
// RESPIRO_PRINTER names.
#pragma once
#include <string>

// Sends the bytes as one job: "cups" (the default destination, the
// default setting) or "cups:NAME" (the queue NAME) as a raw CUPS job, or
// "file:PATH" appended to PATH (a relative PATH is taken from the
// directory the program started in). Logs "print N" (N bytes) when the job was
// taken and returns true; false, with the reason in *reason, when the
// spooler or the file refused it.
bool printer_send(const std::string& bytes, std::string* reason);

// Where printer_send sends its jobs: a file (its path) or a CUPS queue (its
// name, "" for the default destination).
struct PrinterDestination {
  bool file;
  std::string name;
};
PrinterDestination printer_destination(void);
