// SPDX-License-Identifier: GPL-3.0-or-later
// The record command: load, save and modify a patient record in a list file.
#include "records/records.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "analysis/calibration.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "analysis/stages.h"
#include "platform/graphics.h"
#include "platform/safe_file.h"
#include "records/entry.h"
#include "records/list.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

// A link as a neighbour of record self: 0 when it leads outside the file or back to self.
int16_t neighbour(int16_t link, int16_t self) { return list_has(link) && link != self ? link : 0; }

// Points the neighbours of the record, number n, back at it.
void link_neighbours(const PatientRecord& record, int16_t n) {
  PatientRecord other;
  if (neighbour(record.prev, n) && list_read(record.prev, &other)) {
    other.next = n;
    list_write(record.prev, other);
  }
  if (neighbour(record.next, n) && list_read(record.next, &other)) {
    other.prev = n;
    list_write(record.next, other);
  }
}

// Why the list could not be had, in a few words.
const char* list_failure_reason(void) {
  int error = list_open_error();
  return error == EINVAL ? "lista deteriorata" : error_reason(error);
}

// Opens the list in the mode and lets the user pick a record; 0 when the
// list cannot be opened (said on the prompt line) or the browser was left.
int16_t open_and_pick(const char* mode) {
  if (!list_open(app_state.chosen_path, mode)) {
    // A change ("Modificare") says why the list could not be had.
    bool change = std::strchr(mode, '+') != nullptr;
    say(MSG_CANNOT_OPEN, change ? list_failure_reason() : nullptr);
    return 0;
  }
  int16_t n = browse_records();
  if (n == 0) list_close();
  return n;
}

// True when the entry's record is to be written (not when Esc left the form
// or the signal could not be archived).
bool entry_kept(EntryResult result) { return result == ENTRY_ARCHIVED || result == ENTRY_ENDED_EARLY; }

// Writes the changed list over the old one; on failure the old list stays,
// the user is told why and false is returned.
bool commit_list() {
  int error = list_commit();
  if (error == 0) return true;
  log_refusal(app_state.chosen_path.c_str(), std::strerror(error));
  refuse(MSG_CANNOT_DO, error_reason(error));
  return false;
}

// True when something of that name is already on disk (readable or not).
bool file_exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error)) && !error;
}

// Says what was done with whose record in which list, "Salvat: Ionescu Dan
// in grupa1.lst", then the tail; the patient's names are cut to fit the line.
void say_record_done(const char* what, const char* where, const PatientRecord& r, const std::string& tail) {
  constexpr size_t room = 54;  // the message position to the line's end
  std::string list = std::filesystem::path(app_state.chosen_path).filename().string();
  std::string patient = field_text(r.name, NAME_FIELD) + " " + field_text(r.first_name, FIRST_NAME_FIELD);
  std::string rest = std::string(" ") + where + " " + list + tail;
  size_t fixed = std::strlen(what) + 2 + rest.size();
  if (fixed + patient.size() > room) patient.resize(fixed < room ? room - fixed : 0);
  show_message((std::string(what) + ": " + patient + rest).c_str());
}

// Ends a save or a change once the entry is done and the record is in the
// list in memory: the list written whole, then the archive the record named
// before removed; the new archive goes again when the list cannot be written,
// so no archive is left that no record names without saying so.
void finish_entry(const PatientRecord& record, EntryResult result, const EntryNotes& notes) {
  if (!commit_list()) {
    if (!notes.new_archive.empty()) std::remove(notes.new_archive.c_str());
    return;
  }
  std::string tail;
  const std::string& old = notes.retired_archive;
  if (!old.empty() && file_exists(old) && std::remove(old.c_str()) != 0) {
    log_refusal(old.c_str(), std::strerror(errno));
    tail = "; ramane " + old;
  } else if (notes.other_name) {
    tail = ", arhiva " + notes.new_archive;
  }
  // A failure said during the entry (the signal file, the printer) stays on the line.
  if (result != ENTRY_ARCHIVED || notes.report_refused) return;
  // A report made says where its page is.
  if (!notes.report_pdf.empty()) say_done("Salvat; PDF in", notes.report_pdf);
  else say_record_done("Salvat", "in", record, tail);
}

// Loads the signal of a record picked in the browser. A stored archive name
// not of the program's own shape is refused and nothing is run; the signal
// in memory stays unless the archiver made "semnal.tmp".
void load_record() {
  int16_t n = open_and_pick("rb");
  if (n == 0) return;
  PatientRecord record;
  list_read(n, &record);
  std::string archive = field_text(record.archive_name, ARCHIVE_NAME_FIELD);
  bool shared = list_names_archive(archive, n);
  list_close();
  if (!archive_name_ok(archive)) {
    say(MSG_CANNOT_OPEN);
    return;
  }
  cleardevice();
  int status = 0;
  RecordLoad result = load_record_signal(record, false, &status, nullptr);
  repaint_main_screen();
  if (result == LOAD_NO_SIGNAL) say(MSG_CANNOT_OPEN);
  else if (result == LOAD_ARCHIVER_FAILED) refuse(MSG_CANNOT_OPEN, archiver_failure(status));
  else if (result == LOAD_DAMAGED) refuse(MSG_CANNOT_OPEN, "arhiva deteriorata");
  if (result != LOAD_DONE) return;
  draw_signal_cells();
  // An archive that other records name too may hold another patient's signal.
  if (shared) refuse(MSG_SHARED_ARCHIVE, archive.c_str());
  else say_record_done("Incarcat", "din", record, "");
}

// Saves a new record: appended to an existing list, or as the first record of
// a new one. A typed name of a list already on disk joins that list rather
// than starting it anew, so its records are never lost. The list is written
// whole only when the signal is in its archive.
void save_record(unsigned char existing_flag) {
  bool existing = existing_flag == 1 || file_exists(app_state.chosen_path);
  if (!list_open(app_state.chosen_path, existing ? "r+b" : "wb")) {
    say(MSG_CANNOT_OPEN, list_failure_reason());
    return;
  }
  PatientRecord record;
  EntryNotes notes;
  EntryResult result = enter_record(&record, 0, &notes);
  if (!entry_kept(result)) {
    // Nothing was written: the list (or a new one) stays as it was on disk.
    list_close();
    return;
  }
  find_insert_position(&record);
  int16_t m = static_cast<int16_t>(list_file.count + 1);
  // A record that cannot be added (a full list of 32767 records) is never
  // linked: the list stays as it was, and the user is told.
  if (!list_write(m, record)) {
    list_close();
    if (!notes.new_archive.empty()) std::remove(notes.new_archive.c_str());
    say(MSG_CANNOT_DO);
    return;
  }
  link_neighbours(record, m);
  finish_entry(record, result, notes);
}

// Enters a record picked in the browser again and moves it to its new
// place in list order; its record number stays. Nothing changes on disk
// unless the new signal is in its archive.
void modify_record() {
  int16_t n = open_and_pick("r+b");
  if (n == 0) return;
  PatientRecord record;
  list_read(n, &record);
  int16_t p = neighbour(record.prev, n), q = neighbour(record.next, n);
  PatientRecord other;
  if (p && list_read(p, &other)) {
    other.next = q;
    list_write(p, other);
  }
  if (q && list_read(q, &other)) {
    other.prev = p;
    list_write(q, other);
  }
  EntryNotes notes;
  EntryResult result = enter_record(&record, n, &notes);
  if (!entry_kept(result)) {
    // The unlinking was only in memory: the list stays as it was on disk.
    list_close();
    return;
  }
  find_insert_position(&record, n);
  list_write(n, record);
  link_neighbours(record, n);
  finish_entry(record, result, notes);
}

}  // namespace

RecordLoad load_record_signal(const PatientRecord& record, bool quietly, int* status, std::string* reason) {
  std::string archive = field_text(record.archive_name, ARCHIVE_NAME_FIELD);
  if (!archive_name_ok(archive)) return LOAD_BAD_NAME;
  std::remove(SignalTempFile);  // otherwise the archiver would ask before replacing it
  std::string why;
  *status = quietly ? run_archiver_quietly("e", archive, &why) : run_archiver("e", archive);
  if (reason) *reason = why;
  FILE* f = *status == 0 ? open_regular_file(SignalTempFile, "rb", false) : nullptr;
  if (!f) {
    std::remove(SignalTempFile);
    return *status == 0 ? LOAD_NO_SIGNAL : LOAD_ARCHIVER_FAILED;
  }
  // Only a whole signal replaces the one in memory: an unpack that left
  // other than 8192 bytes comes from a damaged archive.
  uint8_t unpacked[SIGNAL_SAMPLES + 1];
  size_t got = std::fread(unpacked, 1, sizeof unpacked, f);
  std::fclose(f);
  std::remove(SignalTempFile);
  if (got != SIGNAL_SAMPLES) return LOAD_DAMAGED;
  std::memcpy(AnalysisSignal, unpacked, SIGNAL_SAMPLES);
  difference_decode(AnalysisSignal, SIGNAL_SAMPLES);
  signal_scale = SCALE_CONVERTER;
  unarchive_markers(archive);
  unarchive_whole_recording(archive);
  // The record's indices only when it says they were computed: other
  // numbers it holds belong to no signal.
  signal_arrived(record.filtered_flag == 'd', record.indices_flag == 'd' ? &record.indices : nullptr);
  signal_of_patient(field_text(record.name, NAME_FIELD), field_text(record.first_name, FIRST_NAME_FIELD));
  return LOAD_DONE;
}

void cmd_record(int operation, unsigned char existing_flag) {
  switch (operation) {
    case RECORD_LOAD: load_record(); break;
    case RECORD_SAVE: save_record(existing_flag); break;
    case RECORD_MODIFY: modify_record(); break;
    default: break;
  }
}
