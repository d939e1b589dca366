// SPDX-License-Identifier: GPL-3.0-or-later
// The examination report: its bytes, the question, and the printer stream.
#include "records/report.h"

#include <cerrno>
#include <filesystem>

#include "platform/safe_file.h"
#include "support/records_fixture.h"
#include "ui/prompt.h"

namespace {

// The indices of the clean wave: minima 100, 500, 900, 1300 at 28, maxima 300, 700, 1100 at 228.
RespiratoryIndices clean_wave_indices() {
  RespiratoryIndices x;
  // Fields ending in x10 hold tenths. Neighbouring minima are 400 samples apart, which at 15.0
  // breaths a minute is 4 s, hence 150; the breaths are all alike, so maximum, minimum and mean
  // agree.
  x.freq_max_x10 = 150;
  x.freq_min_x10 = 150;
  x.freq_mean_x10 = 150;
  x.volume_max_ml = 3137;
  x.volume_mean_ml = 3137;
  x.volume_min_ml = 3137;
  // Half of the 3137 ml is 1568.5, kept as 1569.
  x.vems_ml_s = 1569;
  x.vims_ml_s = 1569;
  // 15.0 breaths of 3137 ml move 47055 ml a minute, about 47.1 l, so 471 in tenths.
  x.dv_x10 = 471;
  x.dv_max_x10 = 471;
  // 1569 against 3137 is 50 percent.
  x.tiffeneau_pct = 50;
  return x;
}

// Compared byte for byte, so the column spacing counts. The flow is known to a tenth only: 471
// prints as 47.10. The blank line at the end keeps appended reports apart.
const char CleanWaveReport[] =
    "   DATE PERSONALE\n"
    "\n"
    "Nume       : Popescu\n"
    "Prenume    : Ion\n"
    "Varsta     : 45\n"
    "Data test  : 05/03/1994\n"
    "\n"
    "   REZULTATE\n"
    "\n"
    "frecventa maxima                  15.0  (resp/min)\n"
    "frecventa minima                  15.0  (resp/min)\n"
    "frecventa medie                   15.0  (resp/min)\n"
    "Capacitate Vitala (volum maxim)   3137  (ml)\n"
    "Volum Curent (volum mediu)        3137  (ml)\n"
    "Volum minim                       3137  (ml)\n"
    "Volum Expirator Maxim pe Secunda  1569  (ml/s)\n"
    "Volum Inspirator Maxim pe Secunda 1569  (ml/s)\n"
    "Debit ventilator                 47.10  (l/min)\n"
    "Debit ventilator maxim           47.10  (l/min)\n"
    "Indicele Tiffeneau                  50    (%)\n"
    "\n";

// The names and the date also make the PDF's file name, so printing this record twice in one
// directory asks for the same name twice.
PatientRecord popescu() {
  PatientRecord r;
  set_field(r.name, NAME_FIELD, "Popescu");
  set_field(r.first_name, FIRST_NAME_FIELD, "Ion");
  set_field(r.age, AGE_FIELD, "45");
  r.day = 5;
  r.month = 3;
  r.year = 1994;
  return r;
}

TEST(ReportText, CleanWaveIndicesAndTheDateByteForByte) {
  EXPECT_EQ(report_text(popescu(), clean_wave_indices()), CleanWaveReport);
}

TEST(ReportText, TenthsAndZeros) {
  // A record left at its defaults has every index at zero. Volumes are padded to four columns,
  // while a frequency starts at a fixed column, so 0.0 is one character shorter than 15.0.
  RespiratoryIndices x;
  std::string zeros = report_text(popescu(), x);
  EXPECT_NE(zeros.find("frecventa maxima                  0.0  (resp/min)\n"), std::string::npos);
  EXPECT_NE(zeros.find("Capacitate Vitala (volum maxim)      0  (ml)\n"), std::string::npos);
  EXPECT_NE(zeros.find("Debit ventilator                 0.00  (l/min)\n"), std::string::npos);
  EXPECT_NE(zeros.find("Indicele Tiffeneau                   0    (%)\n\n"), std::string::npos);
  x.freq_max_x10 = 185;
  x.dv_x10 = 123;
  std::string tenths = report_text(popescu(), x);
  EXPECT_NE(tenths.find("frecventa maxima                  18.5  (resp/min)\n"), std::string::npos);
  EXPECT_NE(tenths.find("Debit ventilator                 12.30  (l/min)\n"), std::string::npos);
  // Lines end with a line feed alone.
  EXPECT_EQ(tenths.find('\r'), std::string::npos);
}

using Report = RecordsTest;

TEST_F(Report, ASaveAnsweredWithDPrintsTheReportOfTheRecord) {
  app_state.indices_calculated = true;
  respiratory_indices = clean_wave_indices();
  // Operation 1 saves and the 0 starts a new list. After the save the report question passes over
  // x and takes the capital D as d.
  run_record(1, 0, "Popescu{Enter}Ion{Enter}45{Enter}mxD");
  EXPECT_EQ(read_file(dir.file("printer.out")), CleanWaveReport);
  std::vector<PatientRecord> all = read_list();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].indices_flag, 'd');
  EXPECT_EQ(all[0].indices.dv_x10, 471);
}

TEST_F(Report, EachReportIsAppendedToThePrinterFile) {
  respiratory_indices = clean_wave_indices();
  install_keys("d");
  print_report(popescu());
  // Neither q nor Enter answers the question; it waits for the d.
  install_keys("q{Enter}d");
  print_report(popescu());
  EXPECT_EQ(read_file(dir.file("printer.out")), std::string(CleanWaveReport) + CleanWaveReport);
  // No key is left over, so each call asked once and stopped at its answer.
  EXPECT_FALSE(script_kbhit());
  // Each report's PDF is a file of its own in the lab's "rapoarte", the
  // second never over the first; the prompt line says where the last went.
  EXPECT_EQ(read_file(dir.file("rapoarte/Popescu_Ion_1994-03-05.pdf")).substr(0, 5), "%PDF-");
  EXPECT_EQ(read_file(dir.file("rapoarte/Popescu_Ion_1994-03-05_2.pdf")).substr(0, 5), "%PDF-");
  std::string said = read_text_over(MESSAGE_X, getmaxy() - 19, LIGHTGRAY);
  EXPECT_EQ(said, "Tiparit; PDF in rapoarte/Popescu_Ion_1994-03-05_2.pdf") << said;
}

TEST_F(Report, AnsweringNPrintsNothing) {
  // Both answers meet the same printer file, and since reports are appended, output from either
  // would still be there at the end.
  for (const char* answer : {"n", "N"}) {
    install_keys(answer);
    print_report(popescu());
  }
  EXPECT_EQ(read_file(dir.file("printer.out")), "");
}

// A printer that refuses says why and that the record is saved: its list
// holds it already, and the report's PDF is written all the same.
TEST_F(Report, APrinterThatRefusesTheJobSaysWhyAndThatTheRecordIsSaved) {
  // printer is the value given to RESPIRO_PRINTER, said the whole prompt line expected after the
  // save.
  struct Case {
    const char* printer;
    const char* said;
  };
  const Case cases[] = {
      {"file:/nonexistent/dir/printer.out", "Salvat, netiparit: fisierul imprimantei nu se scrie"},
      {"lpt1", "Salvat, netiparit: imprimanta necunoscuta"},
      // No scheduler listens where CUPS is sent.
      {"cups", "Salvat, netiparit: serviciul de tiparire nu raspunde"},
      {"cups:laborator", "Salvat, netiparit: serviciul de tiparire nu raspunde"},
  };
  // Keeps the job away from a scheduler that may be running on the test machine, so the refusal
  // does not depend on where the test runs.
  setenv("CUPS_SERVER", "127.0.0.1:9", 1);
  size_t saved = 0;
  for (const Case& c : cases) {
    setenv("RESPIRO_PRINTER", c.printer, 1);
    // The first save creates the list and the later ones add to it, which is why the second
    // argument turns to 1.
    run_record(1, saved > 0, "Popescu{Enter}Ion{Enter}45{Enter}md");
    EXPECT_EQ(read_text_over(MESSAGE_X, getmaxy() - 19, LIGHTGRAY), c.said) << c.printer;
    // The increment is part of the check: the list must grow by one record for each refused job, 1
    // to 4.
    EXPECT_EQ(read_list().size(), ++saved) << c.printer;
  }
  // The environment belongs to the whole process, so later tests would inherit this server.
  unsetenv("CUPS_SERVER");
  // The first PDF has no suffix and the next are _2, _3 and _4, so the fourth name shows that
  // every refused job still wrote its own.
  EXPECT_EQ(read_file(dir.file("rapoarte/Popescu_Ion_1994-03-05_4.pdf")).substr(0, 5), "%PDF-");
}

}  // namespace

namespace {

// A report's file is made new, never over another, and nothing is left
// beside it either way.
TEST(ReportFile, ANewFileNeverReplacesOneOfThatName) {
  ScratchDir dir;
  std::string path = dir.file("raport.pdf");
  EXPECT_EQ(create_new_file(path, "first", 5), 0);
  // The result is the error code itself, 0 for success; the older content must survive the
  // refusal.
  EXPECT_EQ(create_new_file(path, "second", 6), EEXIST);
  EXPECT_EQ(read_file(path), "first");
  EXPECT_EQ(make_directory(dir.file("rapoarte")), 0);
  EXPECT_EQ(make_directory(dir.file("rapoarte")), 0);  // already there
  // An existing directory counts as success, but a regular file of that name does not.
  EXPECT_EQ(make_directory(path), ENOTDIR);
  // A missing parent directory is reported, not created.
  EXPECT_EQ(create_new_file(dir.file("lipsa/raport.pdf"), "x", 1), ENOENT);
  int entries = 0;
  // Counts what the successful and the refused calls left behind; a forgotten temporary file would
  // make it 3.
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    entries += e.is_regular_file() || e.is_directory();
  EXPECT_EQ(entries, 2);  // raport.pdf and rapoarte, no temporary file
}

}  // namespace
