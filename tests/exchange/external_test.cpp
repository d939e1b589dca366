// SPDX-License-Identifier: GPL-3.0-or-later
// The plain signal load ("Semnal"/"Extern").
#include "exchange/external.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/signal.h"
#include "platform/biosignal.h"
#include "platform/graphics.h"
#include "support/analysis_screen.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

// The texts of the four signal cells.
std::vector<std::string> signal_cells(void) {
  std::vector<std::string> out;
  // The order of the rows fixes the order of the result: stored, filtered, segmented, calculated.
  // The expected lists in the tests rely on it.
  for (int y : {ROW_STORED, ROW_FILTERED, ROW_SEGMENTED, ROW_CALCULATED})
    out.push_back(read_text_over(getmaxx() - 60, y, BLACK));
  return out;
}

// Each test starts from a fully analysed signal: all four flags set, their cells drawn, and every
// sample 7. A reset flag, a redrawn cell or an overwritten sample therefore shows up against this
// state.
class ExternalSignal : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen();
    app_state.signal_stored = true;
    app_state.signal_filtered = true;
    app_state.signal_segmented = true;
    app_state.indices_calculated = true;
    // Drawn after the flags are set, so the cells read "Da" before the command runs.
    draw_signal_cells();
    for (int i = 0; i < SIGNAL_SAMPLES; ++i) AnalysisSignal[i] = 7;
  }
  // Returns a copy, so a test can keep the samples from before a command and compare them
  // afterwards.
  std::vector<uint8_t> signal() const {
    return std::vector<uint8_t>(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES);
  }
  ScratchDir dir;
};

TEST_F(ExternalSignal, LoadsTheFirst8192BytesAndResetsTheAnalysisFlags) {
  // Longer than the 8192 samples of the signal, so the last 808 bytes must be ignored.
  std::string data(9000, '\0');
  // The cast keeps the low byte: i = 36 gives 252, i = 37 gives 259, stored as 3. Neighbouring
  // bytes differ, so a load shifted by one byte fails.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  write_file(dir.file("semnal.dat"), data);
  app_state.chosen_path = dir.file("semnal.dat");
  cmd_external_signal();
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) ASSERT_EQ(AnalysisSignal[i], static_cast<uint8_t>(i * 7)) << i;
  EXPECT_TRUE(app_state.signal_stored);
  EXPECT_FALSE(app_state.signal_filtered);
  EXPECT_FALSE(app_state.signal_segmented);
  EXPECT_FALSE(app_state.indices_calculated);
  EXPECT_EQ(signal_cells(), (std::vector<std::string>{"Da", "Nu", "Nu", "Nu"}));
}

TEST_F(ExternalSignal, ShortFileFillsOnlyTheFront) {
  write_file(dir.file("scurt.dat"), std::string(100, '\x50'));
  app_state.chosen_path = dir.file("scurt.dat");
  cmd_external_signal();
  std::vector<uint8_t> s = signal();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(s[i], 0x50) << i;
  // Past the end of the file the earlier samples stay; they are not cleared to zero.
  for (int i = 100; i < SIGNAL_SAMPLES; ++i) ASSERT_EQ(s[i], 7) << i;
  EXPECT_FALSE(app_state.signal_filtered);
}

TEST_F(ExternalSignal, MissingFileSaysSoAndChangesNothing) {
  app_state.chosen_path = dir.file("lipsa.dat");
  std::vector<uint8_t> s = signal();
  cmd_external_signal();
  EXPECT_EQ(signal(), s);
  EXPECT_EQ(read_text_over(MESSAGE_X, getmaxy() - 19, LIGHTGRAY), "Fisierul nu se poate deschide: nu exista");
  EXPECT_TRUE(app_state.signal_filtered);
  EXPECT_TRUE(app_state.indices_calculated);
  EXPECT_EQ(signal_cells(), (std::vector<std::string>{"Da", "Da", "Da", "Da"}));
}

// A format's magic number followed by 512 zero bytes: enough to crash,
// hang or stop libbiosig in its own process; each is refused with the reason
// and the signal in memory stays.
TEST_F(ExternalSignal, ForeignFilesThatStopTheirReaderAreRefusedAndTheSignalStays) {
  struct Stub {
    const char* format;
    std::string magic;
  };
  // The explicit length 6 keeps the zero bytes, which would otherwise end the string at once. With
  // the 10 zeros after them, "SCPECG" starts at offset 16.
  std::string scp = std::string("\0\0\x16\x02\0\0", 6) + std::string(10, '\0') + "SCPECG";
  const Stub stubs[] = {
      {"CFS", "CEDFILE\""},
      {"CTF", std::string("MEG41CP\0", 8)},
      {"Persyst", "[FileInfo]"},
      {"EBS", "EBS\x94\x0a\x13\x1a\x0d"},
      {"ISHNE", "ISHNE1.0"},
      {"MFER", "@  MFER "},
      {"TMS", "POLY SAMPLE FILEversion 2.03\x0d\x0a\x1a"},
      {"ATF", "ATF\t1.0\n"},
      {"SCP", scp},
      {"GDF", "GDF 2.20"},
  };
  for (const Stub& stub : stubs) {
    // All stubs are written under one file name, so a failure needs the format named.
    SCOPED_TRACE(stub.format);
    std::string bytes = stub.magic + std::string(512, '\0');
    if (std::string(stub.format) == "SCP") bytes[175] = ' ';  // not the Micromed mark
    write_file(dir.file("sesiune.dat"), bytes);
    // Opened directly first to get the reason, which the command's message on the same file is
    // then compared with.
    BiosignalFile file;
    BiosignalFailure reason;
    EXPECT_EQ(biosignal_open(dir.file("sesiune.dat"), &file, &reason), BIOSIGNAL_DAMAGED);
    EXPECT_NE(reason.code, BIOSIGNAL_NO_FAILURE);
    app_state.chosen_path = dir.file("sesiune.dat");
    cmd_external_signal();
    // The stub has over 512 bytes, so loading it as plain samples would overwrite some of the 7s.
    EXPECT_EQ(signal(), std::vector<uint8_t>(SIGNAL_SAMPLES, 7));
    EXPECT_EQ(read_text_over(MESSAGE_X, getmaxy() - 19, LIGHTGRAY).substr(0, 10),
              biosignal_failure_text(reason).substr(0, 10));
    EXPECT_TRUE(app_state.signal_filtered);
  }
}

}  // namespace
