// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged list files: walks end, nothing is read outside the file, and a
// file that is not whole records is refused.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "exchange/external.h"
#include "support/records_fixture.h"
#include "ui/prompt.h"

namespace {

using DamagedList = RecordsTest;

TEST_F(DamagedList, ACycleInPrevEndsTheHeadSearch) {
  write_list({{"Bravo", "", 2, 2}, {"Alfa", "", 1, 1}});
  ASSERT_TRUE(list_open(list_path(), "rb"));
  int16_t head = find_list_head();
  EXPECT_TRUE(head == 1 || head == 2) << head;
  PatientRecord r;
  set_field(r.name, NAME_FIELD, "Delta");
  find_insert_position(&r);  // a cycle in next as well
  EXPECT_TRUE(list_has(r.prev) || r.prev == 0) << r.prev;
  EXPECT_TRUE(list_has(r.next) || r.next == 0) << r.next;
  list_close();
  // Load and modify still show the browser and leave with Esc.
  run_record(0, 0, "{Esc}");
  run_record(2, 0, "{Esc}");
}

TEST_F(DamagedList, ACycleThroughEveryRecordEndsEachWalk) {
  // 1 <-> 2 <-> 3 <-> 1: no record without prev, no record without next.
  write_list({{"A", "", 3, 2}, {"B", "", 1, 3}, {"C", "", 2, 1}});
  save("D", "", "1", true);
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 4u);
  for (const PatientRecord& r : all) {
    EXPECT_TRUE(r.prev >= 0 && r.prev <= 4) << r.prev;
    EXPECT_TRUE(r.next >= 0 && r.next <= 4) << r.next;
  }
  // The browser pages along the cycle without end.
  ASSERT_TRUE(list_open(list_path(), "rb"));
  install_keys(
      "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Enter}");
  int16_t n = browse_records();
  EXPECT_TRUE(list_has(n)) << n;
}

TEST_F(DamagedList, ALinkPastTheEndEndsTheWalk) {
  // Alfa (1) -> BETA (2) -> record 40, which is not in the file; and a prev before 0.
  write_list({{"Alfa", "", 0, 2}, {"BETA", "", 1, 40}, {"Omega", "", -7, 0}});
  ASSERT_TRUE(list_open(list_path(), "rb"));
  EXPECT_EQ(find_list_head(), 1);
  install_keys("{Down}{Down}{Enter}");  // row 2 is empty: the walk ended at the bad link
  EXPECT_EQ(browse_records(), 0);
  list_close();
  save("Zulu", "", "9", true);
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[3].prev, 2);  // after BETA, the last record reached
  EXPECT_EQ(all[3].next, 0);
  EXPECT_EQ(all[1].next, 4);
}

// A directory where a list was asked for.
const char DirectoryReason[] = "este un director";

// What the prompt line says when the list cannot be had: a load says only
// that, a save or a change says why.
std::string cannot_open(int operation, const char* why) {
  return operation == 0 ? std::string("Fisierul nu se poate deschide")
                        : std::string("Fisierul nu se poate deschide: ") + why;
}

TEST_F(DamagedList, ALengthNotWholeRecordsIsRefused) {
  std::string damaged(2 * PATIENT_RECORD_SIZE + 5, '\0');
  for (int operation : {0, 1, 2}) {
    write_file(list_path(), damaged);
    run_record(operation, 1, "");
    EXPECT_EQ(read_file(list_path()), damaged) << "operation " << operation;
    std::vector<uint8_t> shown = screen();
    show_message(cannot_open(operation, "lista deteriorata").c_str());
    EXPECT_EQ(screen(), shown) << "operation " << operation;
  }
}

TEST_F(DamagedList, AMissingListCannotBeOpened) {
  for (int operation : {0, 1, 2}) {
    run_record(operation, 1, "");
    std::vector<uint8_t> shown = screen();
    show_message(cannot_open(operation, "nu exista").c_str());
    EXPECT_EQ(screen(), shown) << "operation " << operation;
  }
}

TEST_F(DamagedList, ADirectoryIsNoListFile) {
  // The chooser's empty row leaves a path that ends in the separator.
  for (int operation : {0, 1, 2}) {
    install_keys("");
    app_state.chosen_path = dir.path + "/";
    cmd_record(operation, 1);
    std::vector<uint8_t> shown = screen();
    show_message(cannot_open(operation, DirectoryReason).c_str());
    EXPECT_EQ(screen(), shown) << "operation " << operation;
  }
}

TEST_F(DamagedList, AFullListTakesNoMoreRecordsAndKeepsItsLinks) {
  // 32767 records, the most a record number can count; the first one links to the second.
  std::vector<ListEntry> entries(LIST_MAX_RECORDS, ListEntry{"Bravo", "", 0, 0});
  entries[0] = {"Alfa", "", 0, 2};
  entries[1] = {"Bravo", "", 1, 0};
  write_list(entries);
  std::string before = read_file(list_path());
  save("Zulu", "", "9", true);
  EXPECT_EQ(read_file(list_path()), before);
  std::vector<uint8_t> shown = screen();
  show_message("Nu se poate realiza");
  EXPECT_EQ(screen(), shown) << "the refused record is not reported";
}

TEST_F(DamagedList, ATypedNameOfAListThatCannotBeReadIsRefusedNotReplaced) {
  // A list others may write but not read: as another user, saving under its
  // typed name must not take it for a new list and start it anew.
  write_list({{"Alfa", "", 0, 0}});
  std::string before = read_file(list_path());
  ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
  ASSERT_EQ(chmod(list_path().c_str(), 0002), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    install_keys("");
    app_state.chosen_path = list_path();
    cmd_record(1, 0);
    std::vector<uint8_t> shown = screen();
    show_message("Fisierul nu se poate deschide: acces interzis");
    _exit(screen() == shown ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(chmod(list_path().c_str(), 0644), 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot save as another user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "no message that the list cannot be opened";
  EXPECT_EQ(read_file(list_path()), before);
}

TEST_F(DamagedList, ADirectoryIsNoPlainSignalFile) {
  // "Extern" with an empty typed name or an empty row: the path names the directory.
  for (const std::string& path : {dir.path + "/", dir.path}) {
    app_state.signal_stored = false;
    app_state.signal_filtered = true;
    draw_signal_cells();
    std::memset(AnalysisSignal, 7, sizeof AnalysisSignal);
    app_state.chosen_path = path;
    cmd_external_signal();
    EXPECT_FALSE(app_state.signal_stored) << path;
    EXPECT_TRUE(app_state.signal_filtered) << path;
    EXPECT_EQ(AnalysisSignal[0], 7) << path;
    std::vector<uint8_t> shown = screen();
    show_message("Fisierul nu se poate deschide: este un director");
    EXPECT_EQ(screen(), shown) << path;
  }
}

TEST_F(DamagedList, LinksOutsideTheFileAreNotFollowedWhenModifying) {
  write_list({{"Bravo", "", 99, -4}, {"Cyan", "", 0, 0}});
  run_record(2, 0, "{Enter}" + wipe() + "Zeta{Enter}{Enter}{Enter}mn");
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_STREQ(all[0].name, "Zeta");
  for (const PatientRecord& r : all) {
    EXPECT_TRUE(r.prev >= 0 && r.prev <= 2) << r.prev;
    EXPECT_TRUE(r.next >= 0 && r.next <= 2) << r.next;
  }
}

}  // namespace
