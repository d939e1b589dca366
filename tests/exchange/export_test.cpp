// SPDX-License-Identifier: GPL-3.0-or-later
// "Semnal"/"Export": NAME.csv and NAME.edf, the EDF+ read back through
// libbiosig (the file is written through libedf), the round trip through
// "Extern" and --import, and the refusals.
#include "exchange/export.h"

#include <biosig.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/indices.h"
#include "analysis/signal.h"
#include "support/run.h"
#include "support/screen.h"
#include "support/small_disk.h"
#include "ui/messages.h"
#include "ui/state.h"

namespace {

constexpr double ML_PER_UNIT = 4000.0 / 255;

// The lab's demonstration signal.
std::string demo_signal(void) { return read_file(source_dir() + "/lab/demo.dat"); }

// A signal in memory: demo.dat, segmented at three minima, with indices.
void segmented_demo(void) {
  std::string demo = demo_signal();
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) AnalysisSignal[i] = static_cast<uint8_t>(demo[i]);
  for (int e = 0; e < EXTREMES_MAX; ++e) MinimaList[e] = MaximaList[e] = 0;
  MinimaList[0] = 120;
  MinimaList[1] = 530;
  MinimaList[2] = 1000;
  app_state = AppState();
  app_state.signal_stored = true;
  app_state.signal_segmented = true;
  app_state.indices_calculated = true;
  respiratory_indices = RespiratoryIndices();
  respiratory_indices.freq_max_x10 = 152;
  respiratory_indices.volume_max_ml = 640;
  respiratory_indices.tiffeneau_pct = 78;
}

// The lines of a text.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(Export, TheEdfReadsBackThroughLibbiosigWithItsSamplesAndBreaths) {
  ScratchDir dir;
  segmented_demo();
  std::string reason;
  ASSERT_TRUE(export_signal(dir.file("proba"), &reason)) << reason;
  HDRTYPE* hdr = sopen(dir.file("proba.edf").c_str(), "r", nullptr);
  ASSERT_EQ(biosig_check_error(hdr), 0) << biosig_get_errormsg(hdr);
  EXPECT_STREQ(GetFileTypeString(biosig_get_filetype(hdr)), "EDF");
  ASSERT_EQ(biosig_get_number_of_channels(hdr), 1);
  EXPECT_DOUBLE_EQ(biosig_get_samplerate(hdr), 100.0);
  ASSERT_EQ(biosig_get_number_of_samples(hdr), static_cast<size_t>(SIGNAL_SAMPLES));
  EXPECT_STREQ(biosig_channel_get_physdim(biosig_get_channel(hdr, 0)), "ml");
  std::vector<double> ml(SIGNAL_SAMPLES);
  ASSERT_EQ(sread(ml.data(), 0, biosig_get_number_of_records(hdr), hdr), biosig_get_number_of_records(hdr));
  for (int i = 0; i < SIGNAL_SAMPLES; ++i)
    ASSERT_NEAR(ml[i], (AnalysisSignal[i] - 128) * ML_PER_UNIT, 0.1) << i;
  // Two breaths: onsets and durations in samples at the event table's rate.
  double fs = biosig_get_eventtable_samplerate(hdr);
  std::vector<std::string> texts;
  std::vector<std::pair<double, double>> spans;
  for (size_t e = 0; e < biosig_get_number_of_events(hdr); ++e) {
    uint16_t typ = 0, chn = 0;
    uint32_t pos = 0, dur = 0;
    gdf_time t = 0;
    const char* desc = nullptr;
    biosig_get_nth_event(hdr, e, &typ, &pos, &chn, &dur, &t, &desc);
    if (!desc || std::string(desc).rfind("Respiratie", 0) != 0) continue;
    texts.push_back(desc);
    spans.push_back({pos * 100.0 / fs, dur * 100.0 / fs});
  }
  sclose(hdr);
  destructHDR(hdr);
  EXPECT_EQ(texts, (std::vector<std::string>{"Respiratie 1", "Respiratie 2"}));
  // libbiosig truncates "4.1" s at its event rate: within one sample.
  ASSERT_EQ(spans.size(), 2u);
  const double want[2][2] = {{120, 410}, {530, 470}};
  for (int b = 0; b < 2; ++b) {
    EXPECT_NEAR(spans[b].first, want[b][0], 1.0) << b;
    EXPECT_NEAR(spans[b].second, want[b][1], 1.0) << b;
  }
}

TEST(Export, TheCsvHasTheIndicesThenOneRowPerSampleWithTheBreathMarks) {
  ScratchDir dir;
  segmented_demo();
  std::string reason;
  ASSERT_TRUE(export_signal(dir.file("proba"), &reason)) << reason;
  std::vector<std::string> lines = lines_of(read_file(dir.file("proba.csv")));
  ASSERT_EQ(lines.size(), 1u + 1 + 11 + 1 + 1 + SIGNAL_SAMPLES);
  lines.erase(lines.begin());  // the filter's line
  EXPECT_EQ(lines[0], "indice,valoare");
  EXPECT_EQ(lines[1], "Frecventa maxima (resp/min),15.2");
  EXPECT_EQ(lines[4], "Volum maxim CV (ml),640");
  EXPECT_EQ(lines[11], "K tiff (%),78");
  EXPECT_EQ(lines[13], "timp (s),esantion,ml,respiratie");
  std::string demo = demo_signal();
  char want[64];
  std::snprintf(want, sizeof want, "1.20,%d,%.1f,inceput", static_cast<uint8_t>(demo[120]),
                (static_cast<uint8_t>(demo[120]) - 128) * ML_PER_UNIT);
  EXPECT_EQ(lines[14 + 120], want);
  EXPECT_NE(lines[14 + 530].find(",sfarsit+inceput"), std::string::npos);
  EXPECT_NE(lines[14 + 1000].find(",sfarsit"), std::string::npos);
  EXPECT_EQ(lines[14 + 1001].back(), ',');  // no mark
  EXPECT_EQ(lines.back().rfind("81.91,", 0), 0u);

  // Not segmented, no indices: the filter's line, then only the samples.
  app_state.signal_segmented = false;
  app_state.indices_calculated = false;
  ASSERT_TRUE(export_signal(dir.file("simplu"), &reason)) << reason;
  lines = lines_of(read_file(dir.file("simplu.csv")));
  ASSERT_EQ(lines.size(), 2u + SIGNAL_SAMPLES);
  EXPECT_EQ(lines[2 + 120].back(), ',');
}

TEST(Export, AWriteErrorIsReportedAndLeavesNoFile) {
  ScratchDir dir;
  segmented_demo();
  std::string reason;
  EXPECT_FALSE(export_signal(dir.file("lipsa/proba"), &reason));
  EXPECT_EQ(reason, "Eroare la scrierea fisierului proba.csv: nu exista");
  // The CSV's place taken by a directory: neither file is written.
  std::filesystem::create_directory(dir.file("ocupat.csv"));
  EXPECT_FALSE(export_signal(dir.file("ocupat"), &reason));
  EXPECT_EQ(reason, "Eroare la scrierea fisierului ocupat.csv: este un director");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

// The files in a directory, the filler of a small disk left out.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename() != "filler") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Export, OnAFullDiskBothOldFilesStayAndTheFailedOneIsNamed) {
  segmented_demo();
  std::string reason;
  {
    // No room for either: the CSV fails first.
    SmallDisk disk(16);
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs may be mounted here";
    write_file(disk.file("proba.csv"), "OLD CSV");
    write_file(disk.file("proba.edf"), "OLD EDF");
    disk.fill();
    EXPECT_FALSE(export_signal(disk.file("proba"), &reason));
    EXPECT_EQ(reason, std::string("Eroare la scrierea fisierului proba.csv: ") + error_reason(ENOSPC));
    EXPECT_EQ(read_file(disk.file("proba.csv")), "OLD CSV");
    EXPECT_EQ(read_file(disk.file("proba.edf")), "OLD EDF");
    EXPECT_EQ(files_in(disk.dir.path), (std::vector<std::string>{"proba.csv", "proba.edf"}));
  }
  {
    // Room for the CSV only: libedf's writes fail where it sees none, the
    // EDF read back is not whole, and neither old file is replaced.
    SmallDisk disk(512);
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs may be mounted here";
    write_file(disk.file("proba.csv"), "OLD CSV");
    write_file(disk.file("proba.edf"), "OLD EDF");
    struct statvfs fs;
    ASSERT_EQ(statvfs(disk.dir.path.c_str(), &fs), 0);
    long long room = static_cast<long long>(fs.f_bavail) * fs.f_frsize;
    long long csv = static_cast<long long>(export_csv_text().size());
    write_file(disk.file("filler"), std::string(static_cast<size_t>(room - csv - 8192), 'x'));
    EXPECT_FALSE(export_signal(disk.file("proba"), &reason));
    EXPECT_EQ(reason, std::string("Eroare la scrierea fisierului proba.edf: ") + error_reason(ENOSPC));
    EXPECT_EQ(read_file(disk.file("proba.csv")), "OLD CSV");
    EXPECT_EQ(read_file(disk.file("proba.edf")), "OLD EDF");
    EXPECT_EQ(files_in(disk.dir.path), (std::vector<std::string>{"proba.csv", "proba.edf"}));
  }
}

TEST(Export, APlantedLinkNeverTakesTheExportElsewhere) {
  ScratchDir dir;
  segmented_demo();
  write_file(dir.file("altul.txt"), "ALTCUIVA");
  // The old temporary name and the targets themselves as links to another's file.
  std::filesystem::create_symlink(dir.file("altul.txt"), dir.file("proba.edf.tmp"));
  std::filesystem::create_symlink(dir.file("altul.txt"), dir.file("proba.edf"));
  std::string reason;
  ASSERT_TRUE(export_signal(dir.file("proba"), &reason)) << reason;
  EXPECT_EQ(read_file(dir.file("altul.txt")), "ALTCUIVA");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.file("proba.edf")));
  EXPECT_EQ(read_file(dir.file("proba.edf")).substr(0, 8), "0       ");
}

// From the title screen to an item of "Semnal".
std::string semnal(int item) {
  std::string k = "x{Right}{Right}{Enter}";
  for (int i = 0; i < item; ++i) k += "{Down}";
  return k + "{Enter}";
}
// From "Semnal" to "Iesire"/"Da".
const char ExitFromSemnal[] = "{Right}{Right}{Right}{Enter}{Down}{Enter}";

// A whole-program run in dir on the 5th of March 1994.
RunResult run_in(const ScratchDir& dir, const std::string& keys) {
  RunOptions o;
  o.keys = keys;
  o.cwd = dir.path;
  o.extra_args = {"--date", "1994-03-05", "--time", "10:20:30"};
  return run_respiro(o);
}

TEST(ExportProgram, WithNoSignalItBeepsAndSaysSo) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  RunResult r = run_in(dir, semnal(4));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.log, "beep\n");
  EXPECT_EQ(
      text_mismatch(r.screen, 50, r.screen.height - 1 - 19, "Nu exista semnal in memorie", WHITE, LIGHTGRAY),
      "");
}

TEST(ExportProgram, DemoDatGoesOutAndComesBackTheSame) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  // Extern demo.dat, then Export under a typed name; the bar stays on "Semnal".
  RunResult r =
      run_in(dir, semnal(3) + "{Tab}demo.dat{Enter}{Enter}{Down}{Down}{Down}{Down}{Enter}{Tab}proba{Enter}" +
                      ExitFromSemnal);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(text_mismatch(r.screen, 50, r.screen.height - 1 - 19, "Exportat: proba.csv, proba.edf", WHITE,
                          LIGHTGRAY),
            "");
  ASSERT_TRUE(std::filesystem::exists(dir.file("proba.csv")));
  std::string demo = demo_signal();
  // The recording starts when the program's clock says.
  HDRTYPE* hdr = sopen(dir.file("proba.edf").c_str(), "r", nullptr);
  struct tm start = {};
  ASSERT_EQ(biosig_check_error(hdr), 0);
  biosig_get_startdatetime(hdr, &start);
  sclose(hdr);
  destructHDR(hdr);
  EXPECT_EQ(start.tm_year + 1900, 1994);
  EXPECT_EQ(start.tm_mon + 1, 3);
  EXPECT_EQ(start.tm_mday, 5);
  EXPECT_EQ(start.tm_hour, 10);

  // Back through "Extern" (channel and start second by Enter), then exported again.
  r = run_in(
      dir, semnal(3) +
               "{Tab}proba.edf{Enter}{Enter}{Enter}{Enter}{Down}{Down}{Down}{Down}{Enter}{Tab}inapoi{Enter}" +
               ExitFromSemnal);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> rows = lines_of(read_file(dir.file("inapoi.csv")));
  ASSERT_EQ(rows.size(), 2u + SIGNAL_SAMPLES);
  EXPECT_EQ(rows[0], "filtru,nefiltrat");
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) {
    int sample = std::atoi(rows[2 + i].substr(rows[2 + i].find(',') + 1).c_str());
    ASSERT_LE(std::abs(sample - static_cast<uint8_t>(demo[i])), 1) << i;
  }

  // And through the command line.
  std::string cmd =
      std::string("cd '") + dir.path + "' && '" + RESPIRO_BIN + "' --import proba.edf --out inapoi.dat";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string back = read_file(dir.file("inapoi.dat"));
  ASSERT_EQ(back.size(), static_cast<size_t>(SIGNAL_SAMPLES));
  for (int i = 0; i < SIGNAL_SAMPLES; ++i)
    ASSERT_LE(std::abs(static_cast<uint8_t>(back[i]) - static_cast<uint8_t>(demo[i])), 1) << i;
}

TEST(ExportProgram, AfterCalculTheCsvAndTheEdfCarryTheIndicesAndTheBreaths) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  // Extern demo.dat; Analiza, Calcul with the rapid filter (75), confirmed; then Export.
  RunResult r = run_in(dir, semnal(3) +
                                "{Tab}demo.dat{Enter}{Left}{Left}{Enter}{Down}{Down}{Down}{Enter}"
                                "{Down}{Down}{Down}{Enter}r75{Enter}dd{Enter}{Esc}"
                                "{Right}{Right}{Enter}{Down}{Down}{Down}{Down}{Enter}{Tab}calcul{Enter}" +
                                ExitFromSemnal);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = lines_of(read_file(dir.file("calcul.csv")));
  ASSERT_GT(lines.size(), 15u);
  // The first line says which filter made the signal.
  EXPECT_EQ(lines[0], "filtru,filtru rapid, 75 esantioane");
  EXPECT_EQ(lines[1], "indice,valoare");
  EXPECT_EQ(lines[4].rfind("Frecventa medie (resp/min),", 0), 0u) << lines[4];
  // The breaths the indices come from, a block of their own: their mean
  // period and mean volume are the mean frequency and volume of the indices.
  ASSERT_EQ(
      lines[14],
      "respiratie,inceput (s),Ti (s),Te (s),perioada (s),Vi (ml),Ve (ml),debit insp (ml/s),debit exp (ml/s)");
  size_t row = 15;
  double period_sum = 0, volume_sum = 0;
  int rows = 0;
  for (; row < lines.size() && !lines[row].empty(); ++row, ++rows) {
    double start, ti, te, period, vi, ve, fi, fe;
    int n;
    ASSERT_EQ(std::sscanf(lines[row].c_str(), "%d,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &n, &start, &ti, &te,
                          &period, &vi, &ve, &fi, &fe),
              9)
        << lines[row];
    EXPECT_EQ(n, rows + 1);
    period_sum += period;
    volume_sum += vi + ve;
  }
  ASSERT_GT(rows, 5);
  double freq_mean = std::atof(lines[4].substr(lines[4].find(',') + 1).c_str());
  double volume_mean = std::atof(lines[6].substr(lines[6].find(',') + 1).c_str());
  EXPECT_NEAR(60.0 / (period_sum / rows), freq_mean, 0.05);
  EXPECT_NEAR(volume_sum / 2 / rows, volume_mean, 0.5);
  ASSERT_LT(row + 1, lines.size());
  EXPECT_EQ(lines[row + 1], "timp (s),esantion,ml,respiratie");
  int starts = 0, ends = 0;
  for (size_t i = row + 2; i < lines.size(); ++i) {
    starts += lines[i].find("inceput") != std::string::npos;
    ends += lines[i].find("sfarsit") != std::string::npos;
  }
  EXPECT_EQ(starts, rows);
  EXPECT_GT(starts, 5);
  EXPECT_EQ(starts, ends);
  HDRTYPE* hdr = sopen(dir.file("calcul.edf").c_str(), "r", nullptr);
  ASSERT_EQ(biosig_check_error(hdr), 0);
  int breaths = 0;
  std::string filter;
  for (size_t e = 0; e < biosig_get_number_of_events(hdr); ++e) {
    uint16_t typ = 0, chn = 0;
    uint32_t pos = 0, dur = 0;
    gdf_time t = 0;
    const char* desc = nullptr;
    biosig_get_nth_event(hdr, e, &typ, &pos, &chn, &dur, &t, &desc);
    breaths += desc && std::string(desc).rfind("Respiratie ", 0) == 0;
    if (desc && std::string(desc).rfind("Filtru: ", 0) == 0) filter = desc;
  }
  sclose(hdr);
  destructHDR(hdr);
  EXPECT_EQ(breaths, starts);
  EXPECT_EQ(filter, "Filtru: filtru rapid, 75 esantioane");
}

}  // namespace
