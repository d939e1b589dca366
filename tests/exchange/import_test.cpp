// SPDX-License-Identifier: GPL-3.0-or-later
// "Semnal"/"Extern" on standard biosignal files: a WFDB record, EDF+ files
// made from a real recording at 25 Hz in litres and at 256 Hz in arbitrary
// units, and the files it refuses.
#include "exchange/import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/signal.h"
#include "exchange/external.h"
#include "exchange/scaling.h"
#include "platform/graphics.h"
#include "support/analysis_screen.h"
#include "support/biosignal_files.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

// Drives the "Extern" command with scripted keys and looks at what it leaves behind: the window in
// AnalysisSignal, the state flags and the prompt line. The Import fixture fills the window with 7
// and sets the flags beforehand, so a load that changed nothing can be told from one that did. The
// tests write their input files into the fixture's scratch directory, then load() answers the
// prompts and runs the command. The prompts themselves are checked in the whole program instead,
// with key scripts that stop at a question.
constexpr double PI = 3.14159265358979323846;

// The message on the prompt line.
std::string message(void) { return read_text_over(MESSAGE_X, getmaxy() - 19, LIGHTGRAY); }

// The whole real recording at rest (100 Hz, the workstation's units).
std::vector<uint8_t> rest_recording(void) {
  std::string bytes = read_file(real_recording("rest.sim"));
  // Building from iterators turns each char into 0..255, so a sample of 200 stays 200 even where
  // char is signed.
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The fraction of the window's samples within 2 units of the wanted ones.
double share_within_2(const std::vector<int>& want) {
  // The comparison adds 0 or 1, and a difference of exactly 2 still counts. The wanted vector must
  // hold at least SIGNAL_SAMPLES values, as its size is not checked.
  int close = 0;
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) close += std::abs(AnalysisSignal[i] - want[i]) <= 2;
  return close / static_cast<double>(SIGNAL_SAMPLES);
}

class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen();
    app_state.signal_stored = true;
    app_state.signal_filtered = true;
    app_state.indices_calculated = true;
    for (int i = 0; i < SIGNAL_SAMPLES; ++i) AnalysisSignal[i] = 7;
  }
  // "Extern" on a file of the scratch directory, answering with the keys.
  void load(const std::string& name, const std::string& answers) {
    // The keys go in before the command because it reads them as it asks. The check for used-up
    // keys also pins the number of questions: a key left over means a prompt did not come.
    install_keys(answers);
    app_state.chosen_path = dir.file(name);
    cmd_external_signal();
    EXPECT_TRUE(keys_used_up());
  }
  void expect_unchanged(void) {
    // A failed ASSERT returns from this helper alone, so the calling test goes on to its next
    // statement.
    for (int i = 0; i < SIGNAL_SAMPLES; ++i) ASSERT_EQ(AnalysisSignal[i], 7) << i;
    EXPECT_TRUE(app_state.signal_filtered);
    EXPECT_TRUE(app_state.indices_calculated);
  }
  ScratchDir dir;
};

TEST_F(Import, AWfdbRespirationChannelAt125HzComesInAsWritten) {
  // RESP in litres (1000 adu per litre) beside a 500-Hz ECG; 100 s of 12-bit samples.
  WfdbTestSignal ecg{"ECG", 4, 200, 0, "mV", std::vector<int>(50000, 300)};
  WfdbTestSignal resp{"RESP", 1, 1000, 0, "l", {}};
  auto litres = [](double t) {
    return 0.6 * std::sin(2 * PI * 0.25 * t) + 0.1 * std::sin(2 * PI * 0.07 * t);
  };
  for (int i = 0; i < 12500; ++i)
    resp.digital.push_back(static_cast<int>(std::lround(1000 * litres(i / 125.0))));
  write_wfdb(dir.path, "rsp", 212, 125, {ecg, resp});
  load("rsp.dat", "{Enter}10{Enter}");  // the default channel is RESP
  int worst = 0;
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) {
    // The answer 10 starts the window at second 10, and output samples are 10 ms apart. 4000 ml
    // span 255 units around 128, so a peak of 0.7 l would come to 128 + 700 * 255 / 4000, about
    // 172.6.
    double want = 128 + 1000 * litres(10 + i / 100.0) * 255 / 4000;
    // The error is kept in tenths, so the limit of 10 is one unit; rounding to whole bytes alone
    // can cost half a unit.
    worst = std::max(worst, static_cast<int>(std::lround(std::fabs(AnalysisSignal[i] - want) * 10)));
  }
  EXPECT_LE(worst, 10) << "tenths of a unit";
  EXPECT_TRUE(app_state.signal_stored);
  EXPECT_FALSE(app_state.signal_filtered);
  EXPECT_FALSE(app_state.indices_calculated);
  EXPECT_EQ(message(), "Incarcat din " + dir.file("rsp.dat"));  // volume: no scaling to tell of

  load("rsp.hea", "1{Enter}{Enter}");  // the flat ECG
  // A flat channel has no percentile span to stretch, so it lands on the middle value. The window
  // held the RESP wave until now, so 128 must come from this load.
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) ASSERT_EQ(AnalysisSignal[i], 128) << i;
  EXPECT_EQ(message(), ScaledMessage);
}

TEST(ImportProgram, ThePromptLineListsTheChannelsThenAsksTheStartSecond) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  WfdbTestSignal ecg{"ECG", 4, 200, 0, "mV", std::vector<int>(40000, 300)};
  WfdbTestSignal resp{"RESP", 1, 200, 0, "mV", std::vector<int>(10000, 5)};
  write_wfdb(dir.path, "rsp", 16, 100, {ecg, resp});
  const std::string to_file = "x{Right}{Right}{Enter}{Down}{Down}{Down}{Enter}{Tab}rsp.dat{Enter}";
  struct Case {
    std::string keys, prompt;
  };
  // The refused "3" must bring the same question back, while a bare Enter takes the default
  // channel 2 and moves on to the start second.
  const Case cases[] = {
      {to_file, "Canal [2] 1:ECG 2:RESP"},
      {to_file + "3{Enter}", "Canal [2] 1:ECG 2:RESP"},  // no third channel: asked again
      {to_file + "{Enter}", "Secunda de inceput (0-18) ?"},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.keys = c.keys;
    o.cwd = dir.path;
    RunResult r = run_respiro(o);
    EXPECT_EQ(r.status, 3);  // the script ends at the question
    EXPECT_EQ(text_mismatch(r.screen, PROMPT_X, r.screen.height - 1 - 19, c.prompt, WHITE, LIGHTGRAY), "")
        << c.keys;
  }
}

TEST_F(Import, TheRestRecordingAt25HzInLitresMatchesTheOriginal) {
  std::vector<uint8_t> rest = rest_recording();
  // The iterators below reach past sample 10000, so a shorter file has to stop the test here.
  ASSERT_EQ(rest.size(), 30000u);
  EdfTestSignal s{"Volum", "L", 25, -2.5, 2.5, {}};
  // Every fourth sample turns 100 Hz into 25 Hz, and the formula undoes the volume scaling: byte
  // 255 becomes 127 * 4 / 255 = 1.99 l, inside the physical range of 2.5 l.
  for (size_t i = 0; i < rest.size(); i += 4) s.physical.push_back((rest[i] - 128) * 4.0 / 255);
  write_edf_by_hand(dir.file("rest25.edf"), {s});
  load("rest25.edf", "{Enter}100{Enter}");
  std::vector<int> want(rest.begin() + 10000, rest.begin() + 10000 + SIGNAL_SAMPLES);
  // Three samples in four were dropped and come back by interpolation, so closeness is asked of 95
  // % of them and not equality.
  EXPECT_GE(share_within_2(want), 0.95);
  EXPECT_EQ(message(), "Incarcat din " + dir.file("rest25.edf"));
}

TEST_F(Import, TheRestRecordingAt256HzInArbitraryUnitsMatchesAfterItsScaling) {
  std::vector<uint8_t> rest = rest_recording();
  EdfTestSignal ecg{"ECG", "mV", 256, -5, 5, {}}, s{"Resp belt", "AU", 256, -100, 100, {}};
  // Stopping at 299 s keeps rest[i + 1] inside the 30000 samples: the last k gives position
  // 29899.6, whereas a full 300 s would reach index 30000.
  for (int k = 0; k < 299 * 256; ++k) {  // linear between the 100-Hz samples
    double at = k * 100.0 / 256, f = at - std::floor(at);
    size_t i = static_cast<size_t>(at);
    // The gain 0.37 and offset 3 are arbitrary; scaling by percentiles has to cancel both for the
    // result to match.
    s.physical.push_back(0.37 * ((1 - f) * rest[i] + f * rest[i + 1] - 128) + 3);
    ecg.physical.push_back(std::sin(k * 0.3));
  }
  write_edf_by_hand(dir.file("rest256.edf"), {ecg, s});
  load("rest256.edf", "{Enter}200{Enter}");
  std::vector<double> orig(rest.begin() + 20000, rest.begin() + 20000 + SIGNAL_SAMPLES);
  double lo = percentile(orig.data(), SIGNAL_SAMPLES, 1), hi = percentile(orig.data(), SIGNAL_SAMPLES, 99);
  std::vector<int> want;
  // The 1st percentile goes to 10 and the 99th to 245, so a value half way between them becomes
  // 127.5, rounded to 128.
  for (double v : orig) want.push_back(static_cast<int>(std::lround(10 + (v - lo) * 235 / (hi - lo))));
  EXPECT_GE(share_within_2(want), 0.95);
  EXPECT_EQ(message(), ScaledMessage);
}

TEST_F(Import, FilesThatCannotGiveAWindowAreRefusedAndTheSignalStays) {
  EdfTestSignal minute{"Resp", "ml", 50, -2000, 2000, std::vector<double>(3000, 10.0)};
  write_edf_by_hand(dir.file("minut.edf"), {minute});
  EdfTestSignal longer{"Resp", "ml", 50, -2000, 2000, std::vector<double>(5000, 10.0)};
  write_edf_by_hand(dir.file("lung.edf"), {longer});
  std::string bytes = read_file(dir.file("lung.edf"));
  // The header still announces the full 100 s. With 100 bytes of samples a second, the cut takes
  // away the last 5 s.
  write_file(dir.file("taiat.edf"), bytes.substr(0, bytes.size() - 500));
  write_file(dir.file("semnal.tmp"), std::string(8192, 'A'));
  // The archive gets a .dat name, so its content has to give it away. The test needs the arj
  // program and stops if it cannot run.
  std::string cmd = "cd '" + dir.path + "' && arj a -y arhiva.dat semnal.tmp >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  struct Case {
    const char* file;
    const char* keys;
    const char* message;
  };
  // The keys show how far each file gets: the short one is refused after the channel question, the
  // long one after the start second, and the last two before a question is asked.
  const Case cases[] = {
      {"minut.edf", "{Enter}", "Canal prea scurt de la secunda 0 (60.0 s)"},
      {"lung.edf", "{Enter}20{Enter}", "Canal prea scurt de la secunda 20 (100.0 s)"},
      {"taiat.edf", "", "Fisier deteriorat: date incomplete"},
      {"arhiva.dat", "", "Fisierul este o arhiva arj, nu un semnal"},
  };
  for (const Case& c : cases) {
    load(c.file, c.keys);
    EXPECT_EQ(message(), c.message) << c.file;
    expect_unchanged();
  }
}

TEST_F(Import, AFileOfNoKnownFormatIsStillAPlainSignalFile) {
  std::string text = "timp,valoare\n0,1\n";
  write_file(dir.file("note.txt"), text);
  load("note.txt", "");
  for (size_t i = 0; i < text.size(); ++i) ASSERT_EQ(AnalysisSignal[i], static_cast<uint8_t>(text[i]));
  // The 17 bytes of text replace the start of the window, and what lies behind them keeps its old
  // content.
  EXPECT_EQ(AnalysisSignal[text.size()], 7);
  EXPECT_FALSE(app_state.signal_filtered);
}

}  // namespace
