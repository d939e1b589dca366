// SPDX-License-Identifier: GPL-3.0-or-later
// The plain signal load ("Semnal"/"Extern").
#include "exchange/external.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/signal.h"
#include "platform/graphics.h"
#include "support/analysis_screen.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

// The texts of the four signal cells.
std::vector<std::string> signal_cells(void) {
  std::vector<std::string> out;
  for (int y : {ROW_STORED, ROW_FILTERED, ROW_SEGMENTED, ROW_CALCULATED})
    out.push_back(read_text_over(getmaxx() - 60, y, BLACK));
  return out;
}

class ExternalSignal : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen();
    app_state.signal_stored = 'd';
    app_state.signal_filtered = 'd';
    app_state.signal_segmented = 'y';
    app_state.indices_calculated = 'd';
    draw_signal_cells();
    for (int i = 0; i < SIGNAL_SAMPLES; ++i) AnalysisSignal[i] = 7;
  }
  std::vector<uint8_t> signal() const {
    return std::vector<uint8_t>(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES);
  }
  ScratchDir dir;
};

TEST_F(ExternalSignal, LoadsTheFirst8192BytesAndResetsTheAnalysisFlags) {
  std::string data(9000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  write_file(dir.file("semnal.dat"), data);
  app_state.chosen_path = dir.file("semnal.dat");
  cmd_external_signal();
  for (int i = 0; i < SIGNAL_SAMPLES; ++i) ASSERT_EQ(AnalysisSignal[i], static_cast<uint8_t>(i * 7)) << i;
  EXPECT_EQ(app_state.signal_stored, 'd');
  EXPECT_EQ(app_state.signal_filtered, 'n');
  EXPECT_EQ(app_state.signal_segmented, 'n');
  EXPECT_EQ(app_state.indices_calculated, 'n');
  EXPECT_EQ(signal_cells(), (std::vector<std::string>{"Da", "Nu", "Nu", "Nu"}));
}

TEST_F(ExternalSignal, ShortFileFillsOnlyTheFront) {
  write_file(dir.file("scurt.dat"), std::string(100, '\x50'));
  app_state.chosen_path = dir.file("scurt.dat");
  cmd_external_signal();
  std::vector<uint8_t> s = signal();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(s[i], 0x50) << i;
  for (int i = 100; i < SIGNAL_SAMPLES; ++i) ASSERT_EQ(s[i], 7) << i;
  EXPECT_EQ(app_state.signal_filtered, 'n');
}

TEST_F(ExternalSignal, MissingFileSaysSoAndChangesNothing) {
  app_state.chosen_path = dir.file("lipsa.dat");
  std::vector<uint8_t> s = signal();
  cmd_external_signal();
  EXPECT_EQ(signal(), s);
  EXPECT_EQ(read_text_over(MESSAGE_X, getmaxy() - 19, LIGHTGRAY), "Fisierul nu se poate deschide: nu exista");
  EXPECT_EQ(app_state.signal_filtered, 'd');
  EXPECT_EQ(app_state.indices_calculated, 'd');
  EXPECT_EQ(signal_cells(), (std::vector<std::string>{"Da", "Da", "Da", "Da"}));
}

}  // namespace
