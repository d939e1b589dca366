// SPDX-License-Identifier: GPL-3.0-or-later
// Esc in a field of the record form: no record is written, no archive made,
// and a list being modified keeps every link.
#include <filesystem>
#include <string>

#include "records/records.h"
#include "support/records_fixture.h"
#include "support/run.h"

namespace {

using RecordForm = RecordsTest;

TEST_F(RecordForm, EscInAFieldSavesNoRecord) {
  // A new list: the file made for it goes again.
  // Esc in a field, at "Semnal din memorie/disc (m/d) ?:", and in the disc
  // chooser that 'd' opens (also after a move into a directory there).
  std::filesystem::create_directory(dir.file("semnale"));
  for (const char* keys : {"{Esc}", "Avram{Enter}{Esc}", "Avram{Enter}Bogdan{Enter}4{Esc}",
                           "Avram{Enter}Bogdan{Enter}45{Enter}{Esc}", "Avram{Enter}Bogdan{Enter}45{Enter}x{Esc}",
                           "Avram{Enter}Bogdan{Enter}45{Enter}d{Esc}",
                           "Avram{Enter}Bogdan{Enter}45{Enter}D{Down}{Enter}{Esc}"}) {
    std::vector<uint8_t> shown = screen();
    run_record(RECORD_SAVE, 0, keys);
    EXPECT_FALSE(std::filesystem::exists(list_path())) << keys;
    EXPECT_EQ(screen(), shown) << keys;
  }
  // An existing list: its bytes stay as they were.
  save("Avram", "Bogdan", "45", false);
  std::string before = read_file(list_path());
  run_record(RECORD_SAVE, 1, "Popescu{Enter}Ion{Esc}");
  EXPECT_EQ(read_file(list_path()), before);
  run_record(RECORD_SAVE, 1, "Popescu{Enter}Ion{Enter}50{Enter}{Esc}");
  EXPECT_EQ(read_file(list_path()), before);
  // No archive was made for the cancelled entries.
  int archives = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir.path))
    archives += f.path().extension() == ".dat";
  EXPECT_EQ(archives, 1);
}

TEST_F(RecordForm, EscAtTheReportQuestionActsAsNo) {
  run_record(RECORD_SAVE, 0, "Avram{Enter}Bogdan{Enter}45{Enter}m{Esc}");
  // The record is kept, nothing is printed, and the prompt line is clear.
  EXPECT_EQ(names_in_order(), std::vector<std::string>{"Avram"});
  EXPECT_FALSE(std::filesystem::exists(dir.file("printer.out")));
  EXPECT_EQ(read_text_over(20, getmaxy() - 19, LIGHTGRAY), "");
}

TEST_F(RecordForm, EscWhileModifyingKeepsTheListAndItsLinks) {
  save("Avram", "Bogdan", "45", false);
  save("Cosma", "Dan", "50", true);
  save("Enache", "Florin", "30", true);
  std::string before = read_file(list_path());
  std::vector<std::string> order = names_in_order();
  // The middle record picked (row 1), then Esc in its second field.
  run_record(RECORD_MODIFY, 1, "{Down}{Enter}Zeta{Enter}{Esc}");
  EXPECT_EQ(read_file(list_path()), before);
  EXPECT_EQ(names_in_order(), order);
}

}  // namespace
