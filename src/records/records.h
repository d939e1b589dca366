// SPDX-License-Identifier: GPL-3.0-or-later
// Patient records: list files and signal archives.
#pragma once
#include <string>

#include "records/patient.h"

// What cmd_record does with the list file chosen_path.
enum RecordOperations { RECORD_LOAD = 0, RECORD_SAVE = 1, RECORD_MODIFY = 2 };

// Runs a RecordOperations operation on the list file chosen_path.
void cmd_record(int operation, unsigned char existing_flag);

// What became of loading a record's signal.
enum RecordLoad {
  LOAD_DONE,             // the signal, its flags and its indices are in memory
  LOAD_BAD_NAME,         // the stored archive name is not of the program's shape: nothing run
  LOAD_ARCHIVER_FAILED,  // the archiver failed or did not start (*status: its status, or -1)
  LOAD_NO_SIGNAL,        // the archiver ended well but left no "semnal.tmp"
  LOAD_DAMAGED,          // "semnal.tmp" is not a whole signal: the archive is damaged
};
// Unpacks the record's archive in the current directory into AnalysisSignal
// and takes the record's flags and indices, as "Incarcare" does; the signal
// in memory stays unless a whole signal was unpacked. Quietly, an archiver that
// does not start is not said on the error output and no key is awaited
// (its reason then in *reason, when given).
RecordLoad load_record_signal(const PatientRecord& record, bool quietly, int* status, std::string* reason);
