// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings longer than the analysed window: "Optiuni"/"Lungime", the whole
// recording kept in memory, in the record's archive and in the export, and
// the window chosen along it.
#include <biosig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "analysis/signal.h"
#include "support/run.h"
#include "support/screen.h"
#include "track_support.h"

namespace {

// The samples of an EDF's first channel, back in converter units (4000 ml = 255 around 128).
std::vector<int> edf_units(const std::string& path) {
  std::vector<int> out;
  HDRTYPE* hdr = sopen(path.c_str(), "r", nullptr);
  if (biosig_check_error(hdr) != 0) {
    // The header is freed on failure too; the empty result then fails the callers' size check.
    destructHDR(hdr);
    return out;
  }
  size_t n = biosig_get_number_of_samples(hdr);
  std::vector<double> ml(n);
  sread(ml.data(), 0, biosig_get_number_of_records(hdr), hdr);
  sclose(hdr);
  destructHDR(hdr);
  // Turns millilitres back into a sample: 1000 ml gives 1000 * 255 / 4000 = 63.75, rounded to 64,
  // and with the zero of 128 that is 192.
  for (double v : ml)
    out.push_back(static_cast<int>(std::lround(v * SIGNAL_TOP / SIGNAL_FULL_SCALE_ML)) + SIGNAL_ZERO);
  return out;
}

// The samples of an exported CSV ("timp (s),esantion,...").
std::vector<int> csv_units(const std::string& csv) {
  std::vector<int> out;
  // Whatever precedes the column titles is skipped by searching for them; without them the result
  // is empty.
  size_t at = csv.find("timp (s),esantion");
  if (at == std::string::npos) return out;
  std::stringstream in(csv.substr(at));
  std::string line;
  // Drops the title row itself; after it, atoi reads the field behind the first comma, so
  // "0.01,131,7" gives 131.
  std::getline(in, line);
  while (std::getline(in, line)) out.push_back(std::atoi(line.c_str() + line.find(',') + 1));
  return out;
}

class LongRecording : public ::testing::Test {
 protected:
  ScratchDir lab;
  // Longer than the longest recording made here, 600 s, so the recording may begin later than the
  // stream's first sample.
  std::string stream = track::pattern(70000, 5);  // 700 s of a replay
  void SetUp() override {
    copy_lab_files(lab.path);
    write_file(lab.file("lung.sim"), stream);
  }
  RunResult run(const std::string& keys) {
    RunOptions o;
    o.cwd = lab.path;
    o.keys = keys;
    o.env = {{"RESPIRO_ARCHIVER", "arj"}, {"RESPIRO_PRINTER", "file:" + lab.file("p.out")}};
    return run_respiro(o);
  }
  // Where a run of samples lies in the stream (-1 when nowhere).
  long where(const std::vector<int>& s, size_t from, size_t n) {
    // s must hold at least from + n samples, which the tests assert before calling; the first
    // match in the stream counts.
    std::string probe;
    for (size_t i = from; i < from + n; ++i) probe.push_back(static_cast<char>(s[i]));
    size_t at = stream.find(probe);
    return at == std::string::npos ? -1 : static_cast<long>(at);
  }
};

// "Optiuni"/"Lungime" from the title screen, then "Folosire"/"Urmarire" of lung.sim.
std::string record_for(const std::string& seconds, const std::string& during) {
  // The 300 polls before Space let the replay advance, so the recording begins some way into the
  // stream and the tests must find the offset with where(). The keys in during are those pressed
  // while it records, and the answer about the window's start.
  return "x{Right}{Right}{Right}{Enter}{Down}{Down}{Down}{Down}{Down}{Enter}" + seconds +
         "{Enter}{Left}{Left}{Left}{Enter}{Down}{Down}{Enter}{Tab}lung.sim{Enter}{poll:300}{Space}" + during;
}
// From "Folosire": "Semnal"/"Export" under a name, the bar left on "Semnal".
std::string export_as(const std::string& name) {
  return "{Right}{Right}{Enter}{Down}{Down}{Down}{Down}{Enter}{Tab}" + name + "{Enter}";
}
const char ExitFromSemnal[] = "{Right}{Right}{Right}{Enter}{Down}{Enter}";

TEST_F(LongRecording, TenMinutesAreKeptWholeAndTheChosenWindowIsTheirSlice) {
  std::string progress = lab.file("progress.pgm");
  // 600 s at 100 samples a second is 60000 samples, fewer than the polls of 30000 and 31000
  // together; the 200 typed after Esc is the second where the window starts.
  RunResult r = run(record_for("600", "{poll:30000}{dump:" + progress + "}2{poll:31000}{Esc}200{Enter}") +
                    export_as("lung") + ExitFromSemnal);
  ASSERT_EQ(r.status, 0) << r.err;
  // The progress counts toward the whole length.
  std::string shown = read_text_over(read_pgm(progress), 50, 480 - 1 - 19, LIGHTGRAY);
  EXPECT_NE(shown.find("/ 600.0 s"), std::string::npos) << shown;

  std::vector<int> whole = edf_units(lab.file("lung-complet.edf"));
  ASSERT_GE(whole.size(), 60000u);
  // A match of 64 samples fixes the offset; the loop then compares sample by sample from there, so
  // a lost or doubled sample shows up at its index.
  long start = where(whole, 0, 64);
  ASSERT_GE(start, 0) << "the whole recording is the replay from where Space came";
  for (size_t i = 0; i < 60000; ++i)
    ASSERT_EQ(whole[i], static_cast<uint8_t>(stream[start + i])) << "every sample kept, sample " << i;
  std::vector<int> window = csv_units(read_file(lab.file("lung.csv")));
  ASSERT_EQ(window.size(), size_t(SIGNAL_SAMPLES));
  for (int i = 0; i < SIGNAL_SAMPLES; ++i)
    ASSERT_EQ(window[i], whole[20000 + i]) << "the window from second 200";
}

TEST_F(LongRecording, TheWholeRecordingComesBackWithItsRecord) {
  RunResult r =
      run(record_for("300", "{poll:31000}{Esc}10{Enter}") +
          "{Right}{Right}{Enter}{Down}{Enter}{Tab}pacienti.lst{Enter}Avram{Enter}Bogdan{Enter}45{Enter}mn" +
          ExitFromSemnal);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.log.find("inreg.tmp"), std::string::npos) << r.log;
  // The second run starts with no signal in memory, so what it exports comes from the record that
  // the first run saved in the same directory.
  r = run("x{Right}{Right}{Enter}{Enter}{Tab}pacienti.lst{Enter}{Enter}" +
          std::string("{Enter}{Down}{Down}{Down}{Down}{Enter}{Tab}inapoi{Enter}") + ExitFromSemnal);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<int> whole = edf_units(lab.file("inapoi-complet.edf"));
  ASSERT_GE(whole.size(), 30000u);
  long start = where(whole, 0, 64);
  ASSERT_GE(start, 0);
  for (size_t i = 0; i < 30000; ++i) ASSERT_EQ(whole[i], static_cast<uint8_t>(stream[start + i])) << i;
  std::vector<int> window = csv_units(read_file(lab.file("inapoi.csv")));
  ASSERT_EQ(window.size(), size_t(SIGNAL_SAMPLES));
  for (int i = 0; i < SIGNAL_SAMPLES; ++i)
    ASSERT_EQ(window[i], whole[1000 + i]) << "the record's window, second 10";
}

TEST_F(LongRecording, AtTheSpecifiedLengthNothingMoreIsKept) {
  // 81.92 s at 100 samples a second is 8192, the analysed window itself, so no window start is
  // typed after Esc and no "-complet" file is expected.
  RunResult r = run(record_for("81.92", "{poll:12500}{Esc}") + export_as("scurt") + ExitFromSemnal);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(lab.file("scurt.csv")));
  EXPECT_FALSE(std::filesystem::exists(lab.file("scurt-complet.edf")));
  EXPECT_EQ(csv_units(read_file(lab.file("scurt.csv"))).size(), size_t(SIGNAL_SAMPLES));
}

TEST_F(LongRecording, ALengthBeyondTenMinutesIsRefused) {
  // 601 is the first whole second over the limit. After the refusal the bar is still on "Optiuni",
  // from where two Rights lead to "Iesire"; the log must hold a single beep.
  RunResult r =
      run("x{Right}{Right}{Right}{Enter}{Down}{Down}{Down}{Down}{Down}{Enter}601{Enter}"
          "{Right}{Right}{Enter}{Down}{Enter}");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.log, "beep\n");
}

}  // namespace
