// SPDX-License-Identifier: GPL-3.0-or-later
// Record entry: the dialog, the signal through "semnal.tmp" into its
// archive, the flags and indices of the record.
#include "records/entry.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "analysis/calibration.h"
#include "analysis/indices.h"
#include "analysis/markers.h"
#include "analysis/signal.h"
#include "analysis/stages.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/safe_file.h"
#include "platform/session.h"
#include "platform/spawn.h"
#include "records/list.h"
#include "records/report.h"
#include "ui/chooser.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

const char SignalTempFile[] = "semnal.tmp";
const char MarkersTempFile[] = "marcaje.tmp";
const char WholeTempFile[] = "inreg.tmp";

namespace {

const char ArchiverSetting[] = "RESPIRO_ARCHIVER";
const char DefaultArchiver[] = "arj";

// Seconds an archiver runs before the prompt line says so and Esc may stop it.
constexpr double ARCHIVER_PATIENCE = 2.0;
constexpr int ESC_KEY = 27;

// While the archiver runs: past ARCHIVER_PATIENCE the notice (once), then
// Esc stops it; keys before that stay for what comes after.
bool archiver_keep_going(double seconds, void* context) {
  bool* shown = static_cast<bool*>(context);
  if (seconds < ARCHIVER_PATIENCE) return true;
  if (!*shown) {
    say(MSG_ARCHIVER_WORKING);
    *shown = true;
  }
  while (kbhit())
    if (getch() == ESC_KEY) return false;
  return true;
}

// Asks one field of the record on the prompt line, the editor starting with
// what the field holds (empty in a new record; Enter keeps it); false (the
// field as it was) when Esc left it.
bool ask_field(const char* label, char* field, int size, int echo_x) {
  prompt_question(label);
  std::string text = field_text(field, size);
  if (!edit_file_name(&text, size - 1, echo_x)) return false;
  set_field(field, size, text);
  return true;
}

// Asks where the signal comes from: 'm' or 'd' in either case, returned in
// lower case, or KEY_ESC when Esc left the question.
char ask_signal_source() { return ask_question("Semnal din memorie/disc (m/d) ?:", "md"); }

// How the signal of a plain signal file came in.
enum DiskSignal { DISK_READ, DISK_UNREADABLE, DISK_CANCELLED };

// Reads the signal from a plain signal file chosen with "*.dat";
// chosen_path and the current directory are the list's again afterwards, so
// the archive goes beside the list, where its loads look for it.
// DISK_CANCELLED when Esc left the chooser, DISK_UNREADABLE when the file
// cannot be opened.
DiskSignal load_signal_from_disk() {
  std::string kept = app_state.chosen_path, here;
  bool know_here = getcurdir(0, &here) == 0;
  unsigned char existing = 0;
  bool picked = choose_file("*.dat", CHOOSE_OPEN, &existing) != CHOSEN_CANCELLED;
  FILE* f = picked ? open_regular_file(app_state.chosen_path, "rb") : nullptr;
  app_state.chosen_path = kept;
  if (know_here && dos_chdir(("/" + here).c_str()) == 0) build_current_dir();
  if (!picked) return DISK_CANCELLED;
  if (!f) return DISK_UNREADABLE;
  size_t got = std::fread(AnalysisSignal, 1, SIGNAL_SAMPLES, f);
  (void)got;  // a shorter file fills only the front of the signal
  std::fclose(f);
  signal_scale = SCALE_CONVERTER;
  signal_markers = SignalMarkers{};  // a plain signal file has no markers
  whole_recording = WholeRecording{};
  return DISK_READ;
}

// True when something of that name is on disk (readable or not).
bool on_disk(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error)) && !error;
}

// True when an archive name cannot be used for a new archive: a file of
// that name is on disk, or another record of the list names it.
bool archive_taken(const std::string& name, int16_t self) {
  return on_disk(name) || list_names_archive(name, self);
}

// The name the new archive gets: the usual one when it is free, else the
// first free other name ("" when none is left). The record's own old
// archive is never packed over: it stays until the list names the new one.
std::string archive_target(const std::string& usual, int16_t self) {
  if (!archive_taken(usual, self)) return usual;
  for (int k = 0;; ++k) {
    std::string other = other_archive_name(usual, k);
    if (other.empty() || !archive_taken(other, self)) return other;
  }
}

// Writes the signal to "semnal.tmp" in the difference code, the file made
// afresh; 0, or the error number when it cannot be made or written whole.
int write_signal_file() {
  uint8_t coded[SIGNAL_SAMPLES];
  difference_encode(AnalysisSignal, coded, SIGNAL_SAMPLES);
  FILE* f = create_scratch_file(SignalTempFile);
  if (!f) return errno ? errno : EIO;
  errno = 0;
  size_t n = std::fwrite(coded, 1, sizeof coded, f);
  int error = n == sizeof coded ? 0 : (errno ? errno : EIO);
  if (std::fclose(f) != 0 && error == 0) error = errno ? errno : EIO;
  if (error != 0) std::remove(SignalTempFile);
  return error;
}

// Unpacks the archive just made and compares its "semnal.tmp" with the
// signal's difference code: true only when every byte came back.
bool archive_holds_signal(const std::string& archive) {
  uint8_t coded[SIGNAL_SAMPLES];
  difference_encode(AnalysisSignal, coded, SIGNAL_SAMPLES);
  std::remove(SignalTempFile);
  if (run_archiver("e", archive) != 0) return false;
  FILE* f = open_regular_file(SignalTempFile, "rb", false);
  if (!f) return false;
  uint8_t back[SIGNAL_SAMPLES + 1];
  size_t got = std::fread(back, 1, sizeof back, f);
  std::fclose(f);
  std::remove(SignalTempFile);
  return got == SIGNAL_SAMPLES && std::memcmp(back, coded, SIGNAL_SAMPLES) == 0;
}

// Packs the signal (and its markers) into the archive and checks it: the archiver's status,
// the archive new on disk, its contents unpacked again. The main screen is
// drawn again; false (said on the prompt line, nothing of it left) on failure.
bool pack_signal(const std::string& archive) {
  FileStamp before = file_stamp(archive);
  cleardevice();
  int status = run_archiver("a", archive);
  std::remove(SignalTempFile);
  if (status == 0 && !(archive_markers(archive) && archive_whole_recording(archive))) status = 1;
  bool made = status == 0 && file_renewed(archive, before);
  // The archiver's own test, then the signal unpacked again and compared.
  int tested = made ? run_archiver_on("t", archive, "") : 0;
  bool verified = made && tested == 0 && archive_holds_signal(archive);
  repaint_main_screen();
  if (verified) return true;
  // The name was free before the pack: what is there now is only a bad archive.
  if (made) std::remove(archive.c_str());
  const char* why = !made                     ? archiver_failure(status)
                    : tested == SPAWN_STOPPED ? archiver_failure(tested)
                    : tested != 0             ? "arhiva deteriorata"
                                              : "arhiva nu se verifica";
  refuse(MSG_CANNOT_DO, why);
  return false;
}

}  // namespace

int run_archiver(const char* command, const std::string& archive) {
  return run_archiver_on(command, archive, SignalTempFile);
}

int run_archiver_quietly(const char* command, const std::string& archive, std::string* reason) {
  // A name that begins with '-' would reach the archiver as a switch.
  std::string name = !archive.empty() && archive[0] == '-' ? "./" + archive : archive;
  std::string program = session_setting(ArchiverSetting, DefaultArchiver);
  int status = spawn_wait(program, {command, command, name, SignalTempFile}, reason);
  if (status > 0) session_log("archiver %s %s: status %d", command, name.c_str(), status);
  return status;
}

int run_archiver_on(const char* command, const std::string& archive, const char* member) {
  // A name that begins with '-' would reach the archiver as a switch.
  std::string name = !archive.empty() && archive[0] == '-' ? "./" + archive : archive;
  std::string program = session_setting(ArchiverSetting, DefaultArchiver);
  std::string reason;
  std::vector<std::string> args{command, command, name};
  if (*member) args.push_back(member);
  bool shown = false;
  int status = spawn_wait_watched(program, args, &reason, archiver_keep_going, &shown);
  if (status == SPAWN_STOPPED) {
    session_log("archiver %s %s: stopped", command, name.c_str());
    return status;
  }
  if (status >= 0) {
    if (status != 0) session_log("archiver %s %s: status %d", command, name.c_str(), status);
    return status;
  }
  std::fprintf(stderr, "%s: %s\n", "Eroare lansare arj", reason.c_str());
  std::fflush(stderr);
  wait_key();
  return -1;
}

namespace {

// Writes a member's text as a scratch file and packs it into the archive.
bool archive_member(const std::string& archive, const char* member, const std::string& text) {
  FILE* f = create_scratch_file(member);
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  ok = ok && run_archiver_on("a", archive, member) == 0;
  std::remove(member);
  return ok;
}

// A member's text, unpacked from the archive; false when the archive does
// not list it (arj keeps member names as written) or it cannot be had.
bool unarchive_member(const std::string& archive, const char* member, size_t largest, std::string* text) {
  FILE* a = open_regular_file(archive, "rb");
  if (!a) return false;
  std::string bytes(1 << 18, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), a));
  std::fclose(a);
  if (bytes.find(member) == std::string::npos) return false;
  std::remove(member);
  if (run_archiver_on("e", archive, member) != 0) return false;
  FILE* f = open_regular_file(member, "rb", false);
  if (f) {
    text->assign(largest + 1, '\0');
    text->resize(std::fread(text->data(), 1, text->size(), f));
    std::fclose(f);
  }
  std::remove(member);
  return f && text->size() <= largest;
}

const char WholeHeader[] = "respiro inregistrare 1";

}  // namespace

bool archive_markers(const std::string& archive) {
  return signal_markers.count == 0 || archive_member(archive, MarkersTempFile, markers_text(signal_markers));
}

void unarchive_markers(const std::string& archive) {
  signal_markers = SignalMarkers{};
  std::string text;
  if (unarchive_member(archive, MarkersTempFile, 4096, &text)) markers_parse(text, &signal_markers);
}

bool archive_whole_recording(const std::string& archive) {
  const WholeRecording& w = whole_recording;
  if (w.samples.empty()) return true;
  std::string text = std::string(WholeHeader) + "\nfereastra " + std::to_string(w.window_start) +
                     "\nmarcaje " + std::to_string(w.markers.size()) + "\n";
  for (const SignalMarker& m : w.markers)
    text += std::to_string(m.sample) + " " + std::to_string(m.digit) + "\n";
  text += "esantioane " + std::to_string(w.samples.size()) + "\n";
  text.append(w.samples.begin(), w.samples.end());
  return archive_member(archive, WholeTempFile, text);
}

void unarchive_whole_recording(const std::string& archive) {
  whole_recording = WholeRecording{};
  std::string text;
  if (!unarchive_member(archive, WholeTempFile, RECORDING_SAMPLES_MAX + 4096, &text)) return;
  std::stringstream in(text);
  std::string header, word;
  long start = -1, count = -1, samples = -1;
  if (!std::getline(in, header) || header != WholeHeader || !(in >> word >> start) || word != "fereastra" ||
      !(in >> word >> count) || word != "marcaje" || count < 0 || count > RECORDING_SAMPLES_MAX)
    return;
  WholeRecording w;
  for (long k = 0; k < count; ++k) {
    SignalMarker m{};
    if (!(in >> m.sample >> m.digit) || m.digit < 1 || m.digit > 9) return;
    w.markers.push_back(m);
  }
  if (!(in >> word >> samples) || word != "esantioane" || samples <= SIGNAL_SAMPLES ||
      samples > RECORDING_SAMPLES_MAX || in.get() != '\n')
    return;
  std::streampos at = in.tellg();
  if (at < 0 || text.size() - static_cast<size_t>(at) != static_cast<size_t>(samples)) return;
  if (start < 0 || start + SIGNAL_SAMPLES > samples) return;
  w.samples.assign(text.begin() + at, text.end());
  w.window_start = start;
  whole_recording = w;
}

const char* archiver_failure(int status) {
  if (status == SPAWN_STOPPED) return "arhivatorul a fost oprit";
  if (status < 0) return "arhivatorul nu porneste";
  if (status != 0) return "arhivatorul a esuat";
  return "arhiva lipseste";
}

EntryResult enter_record(PatientRecord* record, int16_t self, EntryNotes* notes) {
  *notes = EntryNotes();
  // Esc in a field ends the entry before anything is archived or written.
  PatientRecord typed = *record;
  bool answered = ask_field("Nume :", typed.name, NAME_FIELD, 67) &&
                  ask_field("Prenume :", typed.first_name, FIRST_NAME_FIELD, 90) &&
                  ask_field("Virsta :", typed.age, AGE_FIELD, 80);
  if (!answered) {
    clear_prompt_line();
    return ENTRY_CANCELLED;
  }
  std::string old_archive = field_text(typed.archive_name, ARCHIVE_NAME_FIELD);

  struct date today;
  getdate(&today);
  typed.year = static_cast<int16_t>(today.da_year);
  typed.day = static_cast<uint8_t>(today.da_day);
  typed.month = static_cast<uint8_t>(today.da_mon);

  // Esc at the source question or in the disc chooser ends the form as Esc in a field does.
  char source = ask_signal_source();
  DiskSignal disk = source == 'd' ? load_signal_from_disk() : DISK_READ;
  if (source == KEY_ESC || disk == DISK_CANCELLED) return ENTRY_CANCELLED;
  *record = typed;
  if (source == 'd') {
    if (disk == DISK_UNREADABLE) {
      say(MSG_CANNOT_OPEN);
      return ENTRY_ENDED_EARLY;
    }
    // The disc's signal is now the one in memory, with nothing of it analysed.
    signal_arrived(false, nullptr);
  }
  make_archive_name(record);
  std::string usual = field_text(record->archive_name, ARCHIVE_NAME_FIELD);
  std::string archive = archive_target(usual, self);
  if (archive.empty()) {
    refuse(MSG_CANNOT_DO, "nici un nume liber de arhiva");
    return ENTRY_NOT_ARCHIVED;
  }
  if (int error = write_signal_file(); error != 0) {
    // Without "semnal.tmp" no archive can be made: the record is not kept.
    log_refusal(SignalTempFile, std::strerror(error));
    say(MSG_CANNOT_OPEN, error_reason(error));
    return ENTRY_NOT_ARCHIVED;
  }
  if (!pack_signal(archive)) return ENTRY_NOT_ARCHIVED;
  set_field(record->archive_name, ARCHIVE_NAME_FIELD, archive);
  notes->new_archive = archive;
  notes->other_name = archive != usual;
  if (!old_archive.empty() && old_archive != archive && !list_names_archive(old_archive, self))
    notes->retired_archive = old_archive;

  // The flags and indices are those of the archived signal, whatever the record held before.
  record->filtered_flag = app_state.signal_filtered ? 'd' : 0;
  bool calculated = app_state.indices_calculated;
  record->indices_flag = calculated ? 'd' : 0;
  record->indices = calculated ? respiratory_indices : RespiratoryIndices{};
  signal_of_patient(field_text(record->name, NAME_FIELD), field_text(record->first_name, FIRST_NAME_FIELD));
  draw_patient_cells();
  notes->report_refused = !print_report(*record, &notes->report_pdf);
  return ENTRY_ARCHIVED;
}
