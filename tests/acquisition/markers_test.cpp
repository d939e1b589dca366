// SPDX-License-Identifier: GPL-3.0-or-later
// Event markers: the keys 1 to 9 while recording mark their samples, which
// stay with the signal through the plot, the record's archive and the export.
#include "analysis/markers.h"

#include <biosig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "analysis/signal.h"
#include "support/run.h"
#include "support/screen.h"

namespace {

// Two tests call the marker functions directly, covering the label list and the text form. The
// other two run the whole program from key scripts and read back the files it leaves. The marker
// column of the first CSV is the reference: the CSV exported after saving and reloading must equal
// it, and the EDF+ annotations and the report's line are checked against it. Labels are shared by
// the process, so a test that loads its own list has to put the defaults back.
TEST(MarkerLabels, ComeFromTheLabsListOrTheDefaults) {
  InScratchDir scratch;
  marker_labels_load();
  EXPECT_EQ(marker_label(1), "respiratie profunda");
  EXPECT_EQ(marker_label(2), "tuse");
  EXPECT_EQ(marker_label(0), "");
  // One case a line: a plain replacement, an empty label, a label with a comma, a line without a
  // digit, and a CR LF ending whose CR must not end up in the label.
  write_file(scratch.dir.file(MARKER_LABELS_FILE), "2 tuse seaca\n3 \n4 a,b\nx nimic\n9 final\r\n");
  marker_labels_load();
  EXPECT_EQ(marker_label(2), "tuse seaca");
  EXPECT_EQ(marker_label(3), "inceput efort") << "an empty label keeps the default";
  EXPECT_EQ(marker_label(4), "sfarsit efort") << "a comma would break the CSV";
  EXPECT_EQ(marker_label(9), "final");
  // With the list gone, loading again brings back the defaults for the tests that follow.
  std::remove(MARKER_LABELS_FILE);
  marker_labels_load();
}

TEST(MarkerText, ComesBackAsKeptAndRefusesAnythingElse) {
  SignalMarkers m, back;
  ASSERT_TRUE(markers_add(&m, 0, 1));
  // 8191 is the last valid index of the 8192 samples. The two refused adds below must leave the
  // list as it was, hence the count of 2 after the round trip.
  ASSERT_TRUE(markers_add(&m, 8191, 9));
  EXPECT_FALSE(markers_add(&m, 8192, 1)) << "outside the signal";
  EXPECT_FALSE(markers_add(&m, 10, 0)) << "no key 0";
  ASSERT_TRUE(markers_parse(markers_text(m), &back));
  ASSERT_EQ(back.count, 2);
  EXPECT_EQ(back.at[1].sample, 8191);
  EXPECT_EQ(back.at[1].digit, 9);
  // In order: no digit, a third field, a sample past the end, a negative sample, a digit above 9.
  for (const char* bad : {"12\n", "12 3 4\n", "9000 1\n", "-1 2\n", "5 10\n"})
    EXPECT_FALSE(markers_parse(bad, &back)) << bad;
}

// The samples and labels of the marker column of an exported CSV.
std::vector<std::pair<int, std::string>> csv_markers(const std::string& csv) {
  std::vector<std::pair<int, std::string>> out;
  size_t head = csv.find("timp (s),esantion,ml,respiratie,marcaj\n");
  if (head == std::string::npos) return out;
  std::stringstream in(csv.substr(head));
  std::string line;
  std::getline(in, line);
  // Row i after the heading is sample i, so the row count alone gives the marker's position.
  for (int i = 0; std::getline(in, line); ++i) {
    // The text after the last comma is the whole label, since labels cannot contain commas.
    // Unmarked rows end in the comma and are skipped.
    size_t last = line.rfind(',');
    if (last + 1 < line.size()) out.push_back({i, line.substr(last + 1)});
  }
  return out;
}

// The markers' annotations of an EDF+ read through libbiosig: sample and text.
std::vector<std::pair<int, std::string>> edf_markers(const std::string& path) {
  std::vector<std::pair<int, std::string>> out;
  HDRTYPE* hdr = sopen(path.c_str(), "r", nullptr);
  // EXPECT rather than ASSERT, because gtest's fatal checks need a function returning void.
  EXPECT_EQ(biosig_check_error(hdr), 0);
  double fs = biosig_get_eventtable_samplerate(hdr);
  for (size_t e = 0; e < biosig_get_number_of_events(hdr); ++e) {
    uint16_t typ = 0, chn = 0;
    uint32_t pos = 0, dur = 0;
    gdf_time t = 0;
    const char* desc = nullptr;
    biosig_get_nth_event(hdr, e, &typ, &pos, &chn, &dur, &t, &desc);
    // Only texts beginning with "Marcaj" count. Positions are in ticks of the event table's rate,
    // so pos * 100 / fs turns them into samples at 100 a second: 512 ticks at 256 Hz give sample
    // 200.
    if (desc && std::string(desc).rfind("Marcaj", 0) == 0)
      out.push_back({static_cast<int>(std::lround(pos * 100.0 / fs)), desc});
  }
  sclose(hdr);
  destructHDR(hdr);
  return out;
}

TEST(Markers, StayAtTheirSamplesThroughSaveLoadAndExport) {
  ScratchDir lab;
  copy_lab_files(lab.path);
  RunOptions o;
  o.cwd = lab.path;
  o.env = {{"RESPIRO_ARCHIVER", "arj"}, {"RESPIRO_PRINTER", "file:" + lab.file("p.out")}};
  std::string live = lab.file("live.pgm");
  // "Urmarire" of demo.sim: Space, then 1 and 3 while recording, a 5 after it; Esc.
  // Then "Export" as intai, and "Salvare" of the record from memory.
  o.keys = "x{Enter}{Down}{Down}{Enter}{Tab}demo.sim{Enter}{poll:300}{Space}{poll:1000}1{poll:2000}3{dump:" +
           live +
           "}{poll:9500}5{Esc}{Right}{Right}{Enter}{Down}{Down}{Down}{Down}{Enter}{Tab}intai{Enter}"
           "{Enter}{Down}{Enter}{Tab}pacienti.lst{Enter}Avram{Enter}Bogdan{Enter}45{Enter}mn"
           "{Right}{Right}{Right}{Enter}{Down}{Enter}";
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::pair<int, std::string>> first = csv_markers(read_file(lab.file("intai.csv")));
  // The 5 comes 1000 + 2000 + 9500 = 12500 polls after Space, well past the 8192 samples of a
  // recording.
  ASSERT_EQ(first.size(), 2u) << "the 5 after the recording marks nothing";
  EXPECT_EQ(first[0].second, "1 respiratie profunda");
  EXPECT_EQ(first[1].second, "3 inceput efort");
  EXPECT_NEAR(first[1].first - first[0].first, 2000, 20);
  // Shown on the live trace: the digit's mark in yellow at the view's top.
  Screen s = read_pgm(live);
  ASSERT_FALSE(s.empty());
  int yellow = 0;
  for (int y = 27; y < 36; ++y)
    for (int x = 12; x < 480; ++x) yellow += s.at(x, y) == YELLOW;
  EXPECT_GT(yellow, 10);
  EXPECT_NE(r.log.find("marcaje.tmp"), std::string::npos) << "the archive gets the markers' member\n"
                                                          << r.log;

  // A new run: "Incarcare" of the record, then "Export" again.
  o.keys =
      "x{Right}{Right}{Enter}{Enter}{Tab}pacienti.lst{Enter}{Enter}{Enter}{Down}{Down}{Down}{Down}{Enter}{"
      "Tab}"
      "apoi{Enter}{Right}{Right}{Right}{Enter}{Down}{Enter}";
  // The directory and environment are kept from the first run, so this new process finds the
  // record saved there.
  r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(csv_markers(read_file(lab.file("apoi.csv"))), first);
  std::vector<std::pair<int, std::string>> edf = edf_markers(lab.file("apoi.edf"));
  ASSERT_EQ(edf.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    // One sample of slack for the conversion through the event table's rate.
    EXPECT_NEAR(edf[k].first, first[k].first, 1) << k;
    // "1 respiratie profunda" in the CSV becomes "Marcaj 1: respiratie profunda" here.
    EXPECT_EQ(edf[k].second, "Marcaj " + first[k].second.substr(0, 1) + ": " + first[k].second.substr(2));
  }

  // The record's report lists them (respiro --report, the page read back by pdftotext).
  std::string cmd = "cd '" + lab.path + "' && RESPIRO_LAB='" + lab.path + "' RESPIRO_ARCHIVER=arj '" +
                    RESPIRO_BIN +
                    "' --report pacienti.lst --out rapoarte >/dev/null 2>&1 && pdftotext -layout "
                    "rapoarte/*.pdf - >text.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string page = read_file(lab.file("text.txt"));
  char listed[96];
  // Samples are hundredths of a second, so index 1000 is listed as 10.00 s.
  std::snprintf(listed, sizeof listed, "Marcaje: 1 respiratie profunda la %.2f s; 3 inceput efort la %.2f s",
                first[0].first / 100.0, first[1].first / 100.0);
  EXPECT_NE(page.find(listed), std::string::npos) << listed << "\n" << page;
}

TEST(Markers, ASignalWithoutMarkersExportsAsBefore) {
  ScratchDir lab;
  copy_lab_files(lab.path);
  RunOptions o;
  o.cwd = lab.path;
  o.keys =
      "x{Right}{Right}{Enter}{Down}{Down}{Down}{Enter}{Tab}demo.dat{Enter}{Enter}{Down}{Down}{Down}{Down}{"
      "Enter}{Tab}"
      "fara{Enter}{Right}{Right}{Right}{Enter}{Down}{Enter}";
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string csv = read_file(lab.file("fara.csv"));
  // After the filter's line, the columns as before.
  EXPECT_EQ(csv.rfind("filtru,nefiltrat\ntimp (s),esantion,ml,respiratie\n0.00,", 0), 0u)
      << csv.substr(0, 80);
  // Other events may be present; only marker annotations must be absent.
  EXPECT_TRUE(edf_markers(lab.file("fara.edf")).empty());
}

}  // namespace
