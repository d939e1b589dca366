// SPDX-License-Identifier: GPL-3.0-or-later
// The signal through "semnal.tmp" and the real archiver, and what a load
// leaves behind; the archiver missing.
#include <sys/stat.h>

#include <cstring>

#include "network/storage.h"
#include "support/records_fixture.h"
#include "ui/prompt.h"

namespace {

// stat follows symbolic links, and every failure, not just a missing file, reads as "does not
// exist".
bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A signal with steps of every size, many larger than 127 either way.
void fill_wild_signal() {
  // The pattern repeats every three samples: 0, 255, then a varying byte. For i = 2 that is 2 * 73
  // + 11 = 157, for i = 5 it is 376 & 0xff = 120, so the steps run +255, -98, -157, +255, -135,
  // -120.
  for (int i = 0; i < SIGNAL_SAMPLES; ++i)
    AnalysisSignal[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : (i * 73 + 11) & 0xff);
}

using Archive = RecordsTest;

// A round trip: save, check the files and the record, spoil the signal in memory, load, compare.
// The last argument of save is false for the first record of a new list and true once the list
// exists.
TEST_F(Archive, SaveAndLoadRestoreEverySampleThroughTheArchiver) {
  fill_wild_signal();
  uint8_t saved[SIGNAL_SAMPLES];
  std::memcpy(saved, AnalysisSignal, sizeof saved);
  save("Avram", "Bogdan", "45", false);

  EXPECT_FALSE(exists(dir.file("semnal.tmp")));
  // The name is the two initials, the 45 typed, then day 05 and month 03, the same date the record
  // holds below.
  EXPECT_TRUE(exists(dir.file("AB450503.dat")));
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_STREQ(all[0].archive_name, "AB450503.dat");
  EXPECT_EQ(all[0].year, 1994);
  EXPECT_EQ(all[0].day, 5);
  EXPECT_EQ(all[0].month, 3);
  // The signal in memory is not changed by the save.
  EXPECT_EQ(std::memcmp(AnalysisSignal, saved, sizeof saved), 0);

  // Flat 128s replace the signal, so the comparison after the load can only succeed if the samples
  // came out of the archive.
  std::memset(AnalysisSignal, 128, sizeof AnalysisSignal);
  // With a first argument of 0 run_record loads, with 1 it enters a new record; Enter alone takes
  // row 0 of the list.
  run_record(0, 0, "{Enter}");
  EXPECT_EQ(std::memcmp(AnalysisSignal, saved, sizeof saved), 0);
  EXPECT_FALSE(exists(dir.file("semnal.tmp")));
  EXPECT_TRUE(app_state.signal_stored);
}

TEST_F(Archive, ALoadSetsTheFlagsAndIndicesOfTheRecord) {
  fill_wild_signal();
  app_state.signal_filtered = true;
  app_state.indices_calculated = true;
  respiratory_indices.volume_max_ml = 3137;
  respiratory_indices.tiffeneau_pct = 50;
  save("Filtrat", "Calculat", "1", false);
  app_state.signal_filtered = false;
  app_state.indices_calculated = false;
  // Memory keeps a leftover 1 while the flag is off; the second record must still hold 0, so a
  // save without calculated indices stores none of the old values.
  respiratory_indices.volume_max_ml = 1;
  save("Brut", "Nimic", "2", true);
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 2u);
  // read_list gives the records in file order, oldest first, while the chooser shows the newest on
  // row 0. Filtrat is therefore all[0] here but needs a Down below.
  EXPECT_EQ(all[0].filtered_flag, 'd');
  EXPECT_EQ(all[0].indices_flag, 'd');
  EXPECT_EQ(all[0].indices.volume_max_ml, 3137);
  EXPECT_EQ(all[1].filtered_flag, 0);
  EXPECT_EQ(all[1].indices_flag, 0);
  EXPECT_EQ(all[1].indices.volume_max_ml, 0);

  // Brut (2) is the head: row 0; Filtrat (1) on row 1.
  app_state.signal_segmented = true;
  run_record(0, 0, "{Down}{Enter}");
  EXPECT_TRUE(app_state.signal_stored);
  EXPECT_TRUE(app_state.signal_filtered);
  // Set just before the load, this flag must be cleared by it, since the record brings in another
  // signal.
  EXPECT_FALSE(app_state.signal_segmented);
  EXPECT_TRUE(app_state.indices_calculated);
  EXPECT_EQ(respiratory_indices.volume_max_ml, 3137);
  EXPECT_EQ(respiratory_indices.tiffeneau_pct, 50);
  // The panel was drawn again with the flags: the same as drawing them now.
  std::vector<uint8_t> shown = screen();
  // Drawing the cells from the current flags must change no pixel; a cell the load had left out of
  // date would differ here.
  draw_signal_cells();
  EXPECT_EQ(screen(), shown);

  run_record(0, 0, "{Enter}");
  EXPECT_FALSE(app_state.signal_filtered);
  EXPECT_FALSE(app_state.indices_calculated);
  EXPECT_EQ(respiratory_indices.volume_max_ml, 0);  // copied whatever the flag says
}

TEST_F(Archive, ALoadDrawsTheMainScreenAgainWithOptionsAndNetwork) {
  save("Avram", "Bogdan", "45", false);
  // Options and network are set after the save and are never drawn by the test, so only the redraw
  // done by the load can put them on the screen.
  app_state.option_optimize = 'v';
  app_state.option_net_kind = 'f';
  network_defined = 1;
  net.n_inputs = 64;
  net.n_hidden1 = 20;
  net.n_hidden2 = 10;
  net.n_outputs = 11;
  net.alpha = 0.5;
  net.eta = 0.25;
  net.steps_done = 1234;
  run_record(0, 0, "{Enter}");
  std::vector<uint8_t> shown = screen();
  // Every cell already shows what drawing it now draws.
  draw_option_cell(ROW_OPTIMIZE, 'v');
  draw_option_cell(ROW_NET_KIND, 'f');
  draw_signal_cells();
  draw_network_fields();
  // The network is global and is put back for the tests that follow; this draws nothing, so the
  // comparison below is not affected.
  network_defined = 0;
  net = Network{};
  EXPECT_EQ(screen(), shown);
}

TEST_F(Archive, AStaleSignalFileIsRemovedBeforeUnpacking) {
  fill_wild_signal();
  uint8_t saved[SIGNAL_SAMPLES];
  std::memcpy(saved, AnalysisSignal, sizeof saved);
  save("Avram", "Bogdan", "45", false);
  // The stale file has the full signal length, so reading it by mistake would not fail but give
  // 0x7f in every sample. Memory is zeroed as well, so neither leftover can pass for the saved
  // signal.
  write_file(dir.file("semnal.tmp"), std::string(SIGNAL_SAMPLES, '\x7f'));
  std::memset(AnalysisSignal, 0, sizeof AnalysisSignal);
  run_record(0, 0, "{Enter}");
  EXPECT_EQ(std::memcmp(AnalysisSignal, saved, sizeof saved), 0);
}

TEST_F(Archive, TwoPatientsWithTheSameArchiveNameKeepBothSignals) {
  std::memset(AnalysisSignal, 10, sizeof AnalysisSignal);
  save("Avram", "Bogdan", "45", false);
  std::memset(AnalysisSignal, 200, sizeof AnalysisSignal);
  // Albu Bob has the same initials, number and date as Avram Bogdan, so both would be
  // AB450503.dat; the last character gives way and the second becomes AB45050A.dat.
  save("Albu", "Bob", "45", true);
  // The second gets the first free other name, and the line says so.
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_STREQ(all[0].archive_name, "AB450503.dat");
  EXPECT_STREQ(all[1].archive_name, "AB45050A.dat");
  EXPECT_TRUE(archive_name_ok(all[1].archive_name));
  EXPECT_EQ(read_text_over(50, getmaxy() - 19, LIGHTGRAY),
            "Salvat: Albu Bob in pacienti.lst, arhiva AB45050A.dat");
  std::memset(AnalysisSignal, 0, sizeof AnalysisSignal);
  run_record(0, 0, "{Down}{Enter}");  // Avram, the older record
  EXPECT_EQ(AnalysisSignal[0], 10);
  // The signal is one constant value, so the first and last samples show that the right archive
  // was unpacked to its full length.
  EXPECT_EQ(AnalysisSignal[SIGNAL_SAMPLES - 1], 10);
  run_record(0, 0, "{Enter}");  // Albu
  EXPECT_EQ(AnalysisSignal[0], 200);
  EXPECT_EQ(read_text_over(50, getmaxy() - 19, LIGHTGRAY), "Incarcat: Albu Bob din pacienti.lst");
}

TEST_F(Archive, AListWhoseRecordsShareAnArchiveIsReportedOnLoad) {
  save("Avram", "Bogdan", "45", false);
  // A list written before: a second record naming the first one's archive.
  std::string bytes = read_file(list_path());
  PatientRecord r;
  record_decode(reinterpret_cast<const uint8_t*>(bytes.data()), &r);
  set_field(r.name, NAME_FIELD, "Albu");
  set_field(r.first_name, FIRST_NAME_FIELD, "Barbu");
  // Links are record numbers counted from 1, with 0 for none: Albu, record 2, has nobody before it
  // and Avram, record 1, after it, which makes Albu the head on row 0.
  r.prev = 0;
  r.next = 1;
  uint8_t b[PATIENT_RECORD_SIZE];
  record_encode(r, b);
  bytes.append(reinterpret_cast<const char*>(b), sizeof b);
  // The encoded record begins with prev, which was 0 for a lone record, so changing its first byte
  // is enough.
  bytes[0] = 2;  // Avram's prev is now Albu
  write_file(list_path(), bytes);
  // Both rows are tried, because the report must come whichever of the two sharing records is
  // loaded.
  for (const char* keys : {"{Enter}", "{Down}{Enter}"}) {
    run_record(0, 0, keys);
    EXPECT_EQ(read_text_over(50, getmaxy() - 19, LIGHTGRAY),
              "arhiva folosita de mai multi pacienti: AB450503.dat")
        << keys;
  }
  // A save beside them still never packs into the shared archive.
  save("Anton", "Barbu", "45", true);
  EXPECT_STREQ(read_list()[2].archive_name, "AB45050A.dat");
}

TEST_F(Archive, TheArchiverMissingIsReportedAndNoRecordIsKept) {
  setenv("RESPIRO_ARCHIVER", "/nonexistent/arj", 1);
  std::memset(AnalysisSignal, 77, sizeof AnalysisSignal);
  testing::internal::CaptureStderr();
  // The entry and the key after the report; no report question follows.
  run_record(1, 0, "Avram{Enter}Bogdan{Enter}45{Enter}m{Space}");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Eroare lansare arj: No such file or directory\n");
  EXPECT_FALSE(exists(list_path()));  // a new list is not even begun
  EXPECT_FALSE(exists(dir.file("semnal.tmp")));
  EXPECT_EQ(AnalysisSignal[100], 77);
  std::vector<uint8_t> shown = screen();
  // Drawing the expected message over the screen must change nothing, which proves it was already
  // showing.
  show_message("Nu se poate realiza: arhivatorul nu porneste");
  EXPECT_EQ(screen(), shown);

  // A load: the report, a key, then the missing signal (a stale semnal.tmp was removed).
  write_list({{"Avram", "Bogdan", 0, 0}});
  std::string list = read_file(list_path());
  PatientRecord r;
  record_decode(reinterpret_cast<const uint8_t*>(list.data()), &r);
  set_field(r.archive_name, ARCHIVE_NAME_FIELD, "AB450503.dat");
  uint8_t b[PATIENT_RECORD_SIZE];
  record_encode(r, b);
  write_file(list_path(), std::string(reinterpret_cast<const char*>(b), sizeof b));
  write_file(dir.file("semnal.tmp"), std::string(SIGNAL_SAMPLES, '\x01'));
  testing::internal::CaptureStderr();
  run_record(0, 0, "{Enter}x");
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Eroare lansare arj: No such file or directory\n");
  EXPECT_FALSE(exists(dir.file("semnal.tmp")));
  // Still 77, not the 1s of the stale file: a failed load leaves the signal in memory as it was.
  EXPECT_EQ(AnalysisSignal[100], 77);
  EXPECT_FALSE(app_state.signal_stored);
  shown = screen();
  show_message("Fisierul nu se poate deschide: arhivatorul nu porneste");
  EXPECT_EQ(screen(), shown);
}

}  // namespace

namespace {

class SignalFromDisk : public RecordsTest {
 protected:
  // The override hides the fixture's own SetUp, so that must be called explicitly, and first. The
  // tests type bare names such as plain.dat, which have to be found in the scratch directory.
  void SetUp() override {
    RecordsTest::SetUp();
    build_current_dir();
  }
};

TEST_F(SignalFromDisk, APlainSignalFileReplacesTheSignalAndIsArchived) {
  std::string plain(SIGNAL_SAMPLES, '\0');
  // 131 is odd, so any 256 consecutive samples take every byte value once: 0, 131, 6, 137 and so
  // on.
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) plain[i] = static_cast<char>((i * 131) & 0xff);
  write_file(dir.file("plain.dat"), plain);
  std::memset(AnalysisSignal, 128, sizeof AnalysisSignal);
  // The file's name is typed in the chooser.
  run_record(1, 0, "Avram{Enter}Bogdan{Enter}45{Enter}d{Tab}plain.dat{Enter}n");
  EXPECT_EQ(std::memcmp(AnalysisSignal, plain.data(), SIGNAL_SAMPLES), 0);
  // The chooser was used for the signal file in between, yet the chosen path must be the list
  // again afterwards.
  EXPECT_EQ(app_state.chosen_path, list_path());
  std::memset(AnalysisSignal, 0, sizeof AnalysisSignal);
  run_record(0, 0, "{Enter}");
  EXPECT_EQ(std::memcmp(AnalysisSignal, plain.data(), SIGNAL_SAMPLES), 0);
}

TEST_F(SignalFromDisk, AShortFileFillsOnlyTheFront) {
  write_file(dir.file("short.dat"), std::string(100, '\x05'));
  std::memset(AnalysisSignal, 200, sizeof AnalysisSignal);
  run_record(1, 0, "Avram{Enter}Bogdan{Enter}45{Enter}d{Tab}short.dat{Enter}n");
  EXPECT_EQ(AnalysisSignal[99], 5);
  // 100 bytes fill samples 0 to 99; sample 100 is the first to keep its old value.
  EXPECT_EQ(AnalysisSignal[100], 200);
}

TEST_F(SignalFromDisk, AFileThatCannotBeOpenedEndsTheEntryButTheRecordIsWritten) {
  // A capital D is accepted like d. No closing n is typed, as the entry ends at the message
  // without the last question.
  run_record(1, 0, "Avram{Enter}Bogdan{Enter}45{Enter}D{Tab}missing.dat{Enter}");
  std::vector<uint8_t> shown = screen();
  show_message("Fisierul nu se poate deschide");
  EXPECT_EQ(screen(), shown);
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_STREQ(all[0].name, "Avram");
  EXPECT_STREQ(all[0].archive_name, "");  // no archive was made
  EXPECT_FALSE(exists(dir.file("AB450503.dat")));
}

}  // namespace
