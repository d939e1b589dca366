// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-program runs of "Semnal": save into a new list and an existing
// one, load, modify, through the menus, the chooser, the archiver and the printer.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics.h"
#include "platform/text.h"
#include "records/patient.h"
#include "support/records_fixture.h"
#include "support/run.h"

namespace {

// From the title screen to "Semnal" and its item.
std::string semnal(int item) {
  std::string k = "{Right}{Right}{Enter}";
  for (int i = 0; i < item; ++i) k += "{Down}";
  return k + "{Enter}";
}
// From "Semnal" to "Iesire"/"Da".
const char ExitFromSemnal[] = "{Right}{Right}{Right}{Enter}{Down}{Enter}";
// In the chooser: type the list's name.
const char TypedList[] = "{Tab}pacienti.lst{Enter}";
// In the chooser of a scratch directory (".." first): pick the list and confirm it.
const char PickedList[] = "{Down}{Enter}d";

// True when the status panel's signal cell at row y shows the text.
bool cell_shows(const Screen& s, int y, const char* text) {
  graphics_reset();
  setcolor(WHITE);
  outtextxy(getmaxx() - 60, y, text);
  for (int yy = y; yy < y + 8; ++yy)
    for (int x = getmaxx() - 60; x < getmaxx() - 7; ++x)
      if ((framebuffer_pixels()[yy * SCREEN_WIDTH + x] == WHITE) != (s.at(x, yy) == WHITE)) return false;
  return true;
}

class SemnalProgram : public ::testing::Test {
 protected:
  ScratchDir dir;
  void SetUp() override { copy_lab_files(dir.path); }

  RunResult run(const std::string& keys) {
    RunOptions o;
    o.keys = "x" + keys + ExitFromSemnal;
    o.cwd = dir.path;
    o.extra_args = {"--date", "1994-03-05"};
    o.env = {{"RESPIRO_PRINTER", "file:printer.out"}, {"RESPIRO_ARCHIVER", "arj"}};
    return run_respiro(o);
  }
};

TEST_F(SemnalProgram, SaveIntoANewListArchivesTheSignalAndPrintsTheReport) {
  RunResult r = run(semnal(1) + TypedList + "Avram{Enter}Bogdan{Enter}45{Enter}md");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<PatientRecord> all = records_of(dir.file("pacienti.lst"));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_STREQ(all[0].name, "Avram");
  EXPECT_STREQ(all[0].archive_name, "AB450503.dat");
  EXPECT_EQ(all[0].year, 1994);
  EXPECT_FALSE(read_file(dir.file("AB450503.dat")).empty());
  EXPECT_TRUE(read_file(dir.file("semnal.tmp")).empty());
  EXPECT_NE(r.log.find("spawn a a AB450503.dat semnal.tmp\n"), std::string::npos) << r.log;
  std::string printed = read_file(dir.file("printer.out"));
  EXPECT_EQ(printed.rfind("   DATE PERSONALE\n\nNume       : Avram\nPrenume    : Bogdan\nVarsta     : 45\n"
                          "Data test  : 05/03/1994\n\n",
                          0),
            0u)
      << printed;
  EXPECT_NE(r.log.find("print " + std::to_string(printed.size()) + "\n"), std::string::npos) << r.log;
}

TEST_F(SemnalProgram, SaveIntoAnExistingListThenLoadAndModify) {
  ASSERT_EQ(run(semnal(1) + TypedList + "delta{Enter}d{Enter}30{Enter}mn").status, 0);
  RunResult r = run(semnal(1) + PickedList + "Alfa{Enter}a{Enter}31{Enter}mn");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<PatientRecord> all = records_of(dir.file("pacienti.lst"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].prev, 0);
  EXPECT_EQ(all[1].next, 1);
  EXPECT_EQ(all[0].prev, 2);

  // Load delta (row 1): the archiver unpacks and the panel says the signal is stored.
  r = run(semnal(0) + "{Down}{Enter}{Down}{Enter}");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.log.find("spawn e e dd300503.dat semnal.tmp\n"), std::string::npos) << r.log;
  EXPECT_TRUE(cell_shows(r.screen, 195, "Da"));
  EXPECT_FALSE(cell_shows(r.screen, 195, "Nu"));
  EXPECT_TRUE(cell_shows(r.screen, 215, "Nu"));

  // Modify Alfa (row 0) into Zeta: it keeps record number 2 and moves to the end.
  // The form starts with Alfa's own data: each field is emptied first.
  std::string wipe;
  for (int i = 0; i < 20; ++i) wipe += "{Bksp}";
  r = run(semnal(2) + "{Down}{Enter}{Enter}" + wipe + "Zeta{Enter}" + wipe + "z{Enter}" + wipe +
          "32{Enter}mn");
  ASSERT_EQ(r.status, 0) << r.err;
  all = records_of(dir.file("pacienti.lst"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_STREQ(all[1].name, "Zeta");
  EXPECT_EQ(all[0].prev, 0);
  EXPECT_EQ(all[0].next, 2);
  EXPECT_EQ(all[1].prev, 1);
  EXPECT_EQ(all[1].next, 0);
}

}  // namespace
