// SPDX-License-Identifier: GPL-3.0-or-later
// respiro --report LIST.lst [--patient NAME] --out DIR: the PDF of every
// record of a list, or of one patient's, written without a window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/filter.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "records/patient.h"
#include "support/pdf_page.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;

// A lab whose list holds three records of lab/demo.dat with their indices, each archive made by arj.
class ReportCommand : public ::testing::Test {
 protected:
  ScratchDir dir;

  void SetUp() override {
    copy_lab_files(dir.path);
    // lab/demo.dat after the rapid filter (h = 75) and its indices, as "Calcul" stores them.
    std::string raw = read_file(source_dir() + "/lab/demo.dat");
    ASSERT_GE(raw.size(), static_cast<size_t>(SIGNAL_SAMPLES));
    rapid_smooth(reinterpret_cast<const uint8_t*>(raw.data()), AnalysisSignal, 75);
    mark_extremes();
    IndexValues v;
    ASSERT_TRUE(compute_indices(&v));
    std::vector<uint8_t> coded(SIGNAL_SAMPLES);
    difference_encode(AnalysisSignal, coded.data(), SIGNAL_SAMPLES);
    write_file(dir.file("semnal.tmp"), std::string(coded.begin(), coded.end()));
    // Three records in list order Avram, Ionescu, Popescu (record 1 is Popescu).
    struct Entry {
      const char *name, *first, *age, *archive;
      int16_t prev, next;
    };
    const Entry entries[] = {{"Popescu", "Ion", "45", "PI450503.dat", 2, 0},
                             {"Ionescu", "Ana", "30", "IA300503.dat", 3, 1},
                             {"Avram", "Bogdan", "52", "AB520503.dat", 0, 2}};
    std::string list;
    for (const Entry& e : entries) {
      PatientRecord r;
      set_field(r.name, NAME_FIELD, e.name);
      set_field(r.first_name, FIRST_NAME_FIELD, e.first);
      set_field(r.age, AGE_FIELD, e.age);
      set_field(r.archive_name, ARCHIVE_NAME_FIELD, e.archive);
      r.day = 5, r.month = 3, r.year = 1994;
      r.prev = e.prev, r.next = e.next;
      r.filtered_flag = r.indices_flag = 'd';
      r.indices = round_indices(v);
      uint8_t b[PATIENT_RECORD_SIZE];
      record_encode(r, b);
      list.append(reinterpret_cast<const char*>(b), sizeof b);
      std::string cmd = "cd '" + dir.path + "' && arj a " + e.archive + " semnal.tmp >/dev/null 2>&1";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << "arj";
    }
    write_file(dir.file("pacienti.lst"), list);
    std::remove(dir.file("semnal.tmp").c_str());
  }

  // Runs respiro with the arguments in the lab directory; its status and error output.
  struct Ran {
    int status = -1;
    std::string err;
  };
  Ran report(const std::vector<std::string>& args) {
    std::string cmd =
        "cd '" + dir.path + "' && RESPIRO_LAB='" + dir.path + "' timeout 60 '" + RESPIRO_BIN + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " 2>err.txt >/dev/null";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(dir.file("err.txt"))};
  }

  // The PDFs written in the folder, by name.
  std::vector<std::string> pdfs(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ReportCommand, EveryRecordOfTheListGetsItsPage) {
  Ran r = report({"--report", "pacienti.lst", "--out", "teancul"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> made = pdfs(dir.file("teancul"));
  ASSERT_EQ(made, (std::vector<std::string>{"Avram_Bogdan_1994-03-05.pdf", "Ionescu_Ana_1994-03-05.pdf",
                                            "Popescu_Ion_1994-03-05.pdf"}));
  std::string text = pdf_page_text(dir.file("teancul/Ionescu_Ana_1994-03-05.pdf"));
  EXPECT_NE(text.find("Nume       : Ionescu"), std::string::npos) << text;
  EXPECT_NE(text.find("Varsta     : 30"), std::string::npos);
  // The stored indices, as "Calcul" shows them after a load, and their breaths.
  EXPECT_NE(text.find("medie           14.0  (resp/min)"), std::string::npos) << text;
  EXPECT_NE(text.find("semnalul are"), std::string::npos);
  EXPECT_NE(text.find("RESPIRATII"), std::string::npos);
  EXPECT_NE(text.find("Semnal     : filtrat (metoda necunoscuta)"), std::string::npos);
  // A second run never writes over the first one's pages.
  ASSERT_EQ(report({"--report", "pacienti.lst", "--out", "teancul"}).status, 0);
  EXPECT_EQ(pdfs(dir.file("teancul")).size(), 6u);
}

TEST_F(ReportCommand, OnePatientsRecordsOnly) {
  Ran r = report({"--report", dir.file("pacienti.lst"), "--patient", "ionescu", "--out", dir.file("una")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pdfs(dir.file("una")), (std::vector<std::string>{"Ionescu_Ana_1994-03-05.pdf"}));
}

TEST_F(ReportCommand, ARefusalIsOneLineWithStatus2) {
  std::string list = read_file(dir.file("pacienti.lst"));
  write_file(dir.file("rupta.lst"), list + "rest");
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--report", "rupta.lst", "--out", "x"}, "lista deteriorata"},
      {{"--report", "lipsa.lst", "--out", "x"}, "lista nu se poate deschide"},
      {{"--report", "pacienti.lst", "--patient", "Zamfir", "--out", "x"}, "niciun pacient Zamfir"},
      {{"--report", "pacienti.lst"}, "lipseste --out"},
      {{"--report", "pacienti.lst", "--out", "nr.lab"}, "directorul nu se poate face"},
  };
  for (const Case& c : cases) {
    Ran r = report(c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_EQ(r.err.rfind("respiro: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir.file("x")));
}

}  // namespace
