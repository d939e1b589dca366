// SPDX-License-Identifier: GPL-3.0-or-later
// The record entry dialog, the signal's temporary file and the archiver.
#pragma once
#include <string>

#include "records/patient.h"

extern const char SignalTempFile[];  // "semnal.tmp"

// How an entry ended.
enum EntryResult {
  ENTRY_ARCHIVED,      // the signal is in its archive: the record is to be kept
  ENTRY_ENDED_EARLY,   // the chosen signal file could not be opened (the record is kept all the same)
  ENTRY_NOT_ARCHIVED,  // the archive was not made (said on the prompt line): the record is not kept
  ENTRY_CANCELLED,     // Esc left a field, the source question or the disc chooser: the record as
                       // it was, nothing archived, not kept
};

// What an entry leaves for the record command to finish once the list is written.
struct EntryNotes {
  std::string new_archive;      // the archive made and checked ("" when none was made)
  bool other_name = false;      // its usual name was taken: another free name was used
  std::string retired_archive;  // the archive the record named before, named by no other record
  bool report_refused = false;  // the printer refused the report (said on the prompt line)
  std::string report_pdf;       // the report's page, "rapoarte/NAME.pdf" ("" when none was made)
};

// The entry dialog for one record (self: its number in the list, 0 for a
// new one): personal data (the editors start with the record's own),
// today's date, the signal from memory or a plain signal file (which then
// becomes the signal in memory), its archive under a free name (made,
// unpacked again and compared), the main screen drawn again, the flags and
// indices of the archived signal, and the report question.
EntryResult enter_record(PatientRecord* record, int16_t self, EntryNotes* notes);

// Runs the archiver ("a" pack, "e" unpack) on the archive with "semnal.tmp";
// when it cannot be started, "Eroare lansare arj: <reason>" goes to the
// error output and a key is awaited. Its exit status, or -1 when it was not
// started.
int run_archiver(const char* command, const std::string& archive);
// The same for another member of the archive (the markers' "marcaje.tmp").
int run_archiver_on(const char* command, const std::string& archive, const char* member);
// The run of the signal's member with nothing said, watched or awaited: -1
// with the reason when the archiver cannot be started.
int run_archiver_quietly(const char* command, const std::string& archive, std::string* reason);
extern const char MarkersTempFile[];  // "marcaje.tmp"
// Packs the signal's markers into the archive as a second member (nothing
// when the signal has none); false when they could not be kept.
bool archive_markers(const std::string& archive);
// The markers the archive keeps (none when it has no markers' member).
void unarchive_markers(const std::string& archive);
extern const char WholeTempFile[];  // "inreg.tmp"
// Packs the whole of a longer recording (its samples, markers and where the
// window is) into the archive as a third member (nothing without one).
bool archive_whole_recording(const std::string& archive);
// The whole recording the archive keeps (none when it has no such member).
void unarchive_whole_recording(const std::string& archive);

// The words that say why the archiver's work is missing after a run that
// ended with status (-1: not started).
const char* archiver_failure(int status);
