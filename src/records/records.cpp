// The record command: load, save and modify a patient record in a list file.
#include "records/records.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "analysis/indices.h"
#include "analysis/signal.h"
#include "platform/graphics.h"
#include "records/entry.h"
#include "records/list.h"
#include "shell/messages.h"
#include "shell/panel.h"
#include "shell/prompt.h"
#include "shell/redraw.h"
#include "shell/state.h"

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

// Opens the list in the mode and lets the user pick a record; 0 when the
// list cannot be opened (said on the prompt line) or the browser was left.
int16_t open_and_pick(const char* mode) {
  if (!list_open(app_state.chosen_path, mode)) {
    say(MSG_CANNOT_OPEN);
    return 0;
  }
  int16_t n = browse_records();
  if (n == 0) list_close();
  return n;
}

// Loads the signal of a record picked in the browser.
void load_record() {
  int16_t n = open_and_pick("rb");
  if (n == 0) return;
  PatientRecord record;
  list_read(n, &record);
  cleardevice();
  std::remove(SignalTempFile);  // otherwise the archiver would ask before replacing it
  run_archiver("e", field_text(record.archive_name, ARCHIVE_NAME_FIELD));
  redraw_main_screen();
  FILE* f = std::fopen(SignalTempFile, "rb");
  if (!f) {
    say(MSG_CANNOT_OPEN);
    list_close();
    return;
  }
  size_t got = std::fread(AnalysisSignal, 1, SIGNAL_SAMPLES, f);
  (void)got;  // a shorter file fills only the front of the signal
  std::fclose(f);
  std::remove(SignalTempFile);
  difference_decode(AnalysisSignal, SIGNAL_SAMPLES);

  app_state.signal_stored = 'd';
  app_state.signal_filtered = record.filtered_flag == 'd' ? 'd' : 'n';
  app_state.signal_segmented = 'n';
  app_state.indices_calculated = record.indices_flag == 'd' ? 'd' : 'n';
  draw_signal_cells();
  respiratory_indices = record.indices;
  list_close();
}

// True when something of that name is already on disk (readable or not).
bool file_exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// Saves a new record: appended to an existing list, or as the first record of
// a new one. A typed name of a list already on disk joins that list rather
// than starting it anew, so its records are never lost.
void save_record(unsigned char existing_flag) {
  bool existing = existing_flag == 1 || file_exists(app_state.chosen_path);
  if (!list_open(app_state.chosen_path, existing ? "r+b" : "wb")) {
    say(MSG_CANNOT_OPEN);
    return;
  }
  PatientRecord record;
  if (!enter_record(&record)) {
    // Esc in the form: no record; a list made for it goes again.
    list_close();
    if (!existing) std::remove(app_state.chosen_path.c_str());
    return;
  }
  find_insert_position(&record);
  int16_t m = static_cast<int16_t>(list_file.count + 1);
  // A record that could not be written (a full list of 32767 records) is
  // never linked: its neighbours keep their links, and the user is told.
  if (list_write(m, record)) link_neighbours(record, m);
  else say(MSG_CANNOT_DO);
  list_close();
}

// Enters a record picked in the browser again and moves it to its new
// place in list order; its record number stays.
void modify_record() {
  int16_t n = open_and_pick("r+b");
  if (n == 0) return;
  PatientRecord record;
  list_read(n, &record);
  int16_t p = neighbour(record.prev, n), q = neighbour(record.next, n);
  PatientRecord other, p_before, q_before;
  bool p_read = p && list_read(p, &p_before), q_read = q && list_read(q, &q_before);
  if (p && list_read(p, &other)) {
    other.next = q;
    list_write(p, other);
  }
  if (q && list_read(q, &other)) {
    other.prev = p;
    list_write(q, other);
  }
  if (!enter_record(&record)) {
    // Esc in the form: the neighbours get their links back, the list is as it was.
    if (p_read) list_write(p, p_before);
    if (q_read) list_write(q, q_before);
    list_close();
    return;
  }
  find_insert_position(&record, n);
  list_write(n, record);
  link_neighbours(record, n);
  list_close();
}

}  // namespace

void cmd_record(int operation, unsigned char existing_flag) {
  switch (operation) {
    case RECORD_LOAD: load_record(); break;
    case RECORD_SAVE: save_record(existing_flag); break;
    case RECORD_MODIFY: modify_record(); break;
    default: break;
  }
}
