// The record entry dialog, the signal's temporary file and the archiver.
#pragma once
#include <string>

#include "records/patient.h"

extern const char SignalTempFile[];   // "semnal.tmp"

// The entry dialog for one record: personal data, today's date, the signal
// from memory or a plain signal file, its archive, the main screen drawn
// again, the flags and indices, and the report question. False, with the
// record as it was and nothing archived, when Esc left a field.
bool enter_record(PatientRecord* record);

// Runs the archiver ("a" pack, "e" unpack) on the archive with "semnal.tmp";
// when it cannot be started, "Eroare lansare arj: <reason>" goes to the
// error output and a key is awaited. False when it was not started.
bool run_archiver(const char* command, const std::string& archive);
