// SPDX-License-Identifier: GPL-3.0-or-later
// In-process fixture for the record commands: a scratch directory as the
// current directory, a fresh screen, a fixed calendar, and key scripts.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/indices.h"
#include "analysis/signal.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/script.h"
#include "records/list.h"
#include "records/patient.h"
#include "records/records.h"
#include "shell/redraw.h"
#include "support/headless.h"
#include "support/run.h"
#include "support/screen.h"
#include "ui/panel.h"
#include "ui/state.h"

// One record of a list written by a test: name, first name and links.
struct ListEntry {
  std::string name, first_name;
  int16_t prev, next;
};

// The whole records of a list file, in file order.
inline std::vector<PatientRecord> records_of(const std::string& path) {
  std::string bytes = read_file(path);
  std::vector<PatientRecord> out;
  for (size_t at = 0; at + PATIENT_RECORD_SIZE <= bytes.size(); at += PATIENT_RECORD_SIZE) {
    PatientRecord r;
    record_decode(reinterpret_cast<const uint8_t*>(bytes.data() + at), &r);
    out.push_back(r);
  }
  return out;
}

// The keys that empty a field of the entry form (a change starts it with the record's own text).
inline std::string wipe() {
  std::string k;
  for (int i = 0; i < NAME_FIELD; ++i) k += "{Bksp}";
  return k;
}

class RecordsTest : public ::testing::Test {
 protected:
  InScratchDir scratch;
  const ScratchDir& dir = scratch.dir;

  void SetUp() override {
    ASSERT_TRUE(scratch.cwd.entered);
    app_state = AppState{};
    respiratory_indices = RespiratoryIndices{};
    clock_configure(true, 1994, 3, 5, 10, 0, 0);
    setenv("RESPIRO_ARCHIVER", "arj", 1);
    setenv("RESPIRO_PRINTER", ("file:" + dir.file("printer.out")).c_str(), 1);
    graphics_reset();
    set_main_screen_painter(redraw_main_screen);
    draw_main_screen();
  }

  void TearDown() override { list_close(); }

  std::string list_path() const { return dir.file("pacienti.lst"); }

  // Runs cmd_record on the list with the keys; every key must be used.
  void run_record(int operation, unsigned char existing, const std::string& script) {
    install_keys(script);
    app_state.chosen_path = list_path();
    cmd_record(operation, existing);
    EXPECT_FALSE(script_kbhit()) << "keys left over after: " << script;
  }

  // The keys of one record entry with the signal from memory, no report.
  static std::string entry_keys(const std::string& name, const std::string& first, const std::string& age) {
    return name + "{Enter}" + first + "{Enter}" + age + "{Enter}m" + "n";
  }

  // Saves a record with the signal from memory into the list (new or existing).
  void save(const std::string& name, const std::string& first, const std::string& age, bool existing) {
    run_record(1, existing ? 1 : 0, entry_keys(name, first, age));
  }

  // Writes a list file of the entries, record k = entries[k - 1].
  void write_list(const std::vector<ListEntry>& entries) {
    std::string bytes;
    for (const ListEntry& e : entries) {
      PatientRecord r;
      set_field(r.name, NAME_FIELD, e.name);
      set_field(r.first_name, FIRST_NAME_FIELD, e.first_name);
      r.prev = e.prev;
      r.next = e.next;
      uint8_t b[PATIENT_RECORD_SIZE];
      record_encode(r, b);
      bytes.append(reinterpret_cast<const char*>(b), sizeof b);
    }
    write_file(list_path(), bytes);
  }

  // Reads the whole list file back; fails the test when its length is not whole records.
  std::vector<PatientRecord> read_list() {
    EXPECT_EQ(read_file(list_path()).size() % PATIENT_RECORD_SIZE, 0u);
    return records_of(list_path());
  }

  // The names of the list in list order, walked from the head along next.
  std::vector<std::string> names_in_order() {
    std::vector<PatientRecord> all = read_list();
    std::vector<std::string> out;
    int head = 0;
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].prev == 0) head = static_cast<int>(i) + 1;
    for (int n = head, steps = 0; n != 0 && steps <= static_cast<int>(all.size());
         n = all[n - 1].next, ++steps)
      out.push_back(field_text(all[n - 1].name, NAME_FIELD));
    return out;
  }

  // The screen as it is now.
  static std::vector<uint8_t> screen() { return screen_now().pixels; }
};
