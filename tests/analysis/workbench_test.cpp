// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis workbench: its menu, highlight, corner and frame.
#include "analysis/workbench.h"

#include <gtest/gtest.h>

#include <string>

#include "analysis/indices.h"
#include "analysis/signal.h"
#include "platform/graphics.h"
#include "support/analysis_screen.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

// The menu panel's corner of the screen.
WorkArea panel(void) { return {getmaxx() - 153, getmaxy() - 80, getmaxx() - 1, getmaxy()}; }

// The highlighted entries of the menu in a screen (an inverted strip turns
// its dark right end white).
std::vector<int> highlighted(const Screen& s) {
  WorkArea p = panel();
  std::vector<int> lit;
  for (int e = 0; e < WORKBENCH_ENTRIES; ++e)
    if (s.at(p.left + 140, p.top + 15 + 10 * e) == WHITE) lit.push_back(e);
  return lit;
}

class Workbench : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen();
    the_clean_wave();
    app_state.signal_stored = true;
  }
  InScratchDir scratch;
  std::string dump(const std::string& name) { return scratch.dir.file(name + ".pgm"); }
};

TEST_F(Workbench, UpAndDownStopAtTheFirstAndLastEntries) {
  install_keys("{Up}{dump:" + dump("up") + "}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{dump:" +
               dump("down") + "}{Up}{dump:" + dump("back") + "}{Esc}");
  workbench_menu();
  EXPECT_TRUE(keys_used_up());
  Screen up = read_pgm(dump("up"));
  EXPECT_EQ(highlighted(up), std::vector<int>{0});
  EXPECT_EQ(highlighted(read_pgm(dump("down"))), std::vector<int>{6});
  EXPECT_EQ(highlighted(read_pgm(dump("back"))), std::vector<int>{5});
  // The seven labels, the highlighted one inverted.
  WorkArea p = panel();
  const char* labels[] = {"Lupa", "Filtrare", "Fourier", "Calcul", "Retea", "Stop", "Semnal original"};
  EXPECT_EQ(read_text_over(up, p.left + 10, p.top + 12, WHITE), "Lupa");
  for (int e = 1; e < WORKBENCH_ENTRIES; ++e)
    EXPECT_EQ(read_text_over(up, p.left + 10, p.top + 12 + 10 * e, BLACK), labels[e]) << e;
}

TEST_F(Workbench, StopAndEscCloseAndPutTheCornerBack) {
  for (const char* script : {"{Down}{Down}{Down}{Down}{Down}{Enter}", "{Esc}", "{Down}x{Esc}"}) {
    show_message("vechi");
    std::vector<uint8_t> corner = region(panel());
    install_keys(script);
    workbench_menu();
    EXPECT_TRUE(keys_used_up()) << script;
    EXPECT_EQ(region(panel()), corner) << script;
    EXPECT_EQ(region(prompt_area()), prompt_with_message("")) << script;
  }
}

TEST_F(Workbench, AnalysisPlotsFramesAndLeavesTheFrame) {
  WorkArea u = upper_work_area();
  int maxy = getmaxy(), right = getmaxx() * 3 / 4 + 2;
  EXPECT_EQ(pixel(10, 300), BLACK);
  install_keys("{dump:" + dump("open") + "}{Esc}");
  cmd_analysis();
  EXPECT_TRUE(keys_used_up());
  Screen open = read_pgm(dump("open"));
  // While open: the signal in the upper area, the frame around the lower one.
  std::vector<uint8_t> plotted;
  plot_signal(AnalysisSignal, u.left, u.top, u.right, u.bottom);
  draw_plot_scales(u);  // with the scales' numbers inside it
  plotted = region(u);
  std::vector<uint8_t> shown;
  for (int y = u.top; y <= u.bottom; ++y)
    for (int x = u.left; x <= u.right; ++x) shown.push_back(static_cast<uint8_t>(open.at(x, y)));
  EXPECT_EQ(shown, plotted);
  setviewport(u.left, u.top, u.right, u.bottom, 1);
  clearviewport();
  set_full_viewport();
  // Closed: the upper area is cleared, the frame stays.
  install_keys("{Esc}");
  cmd_analysis();
  EXPECT_EQ(lit_pixels(u), 0);
  for (int y : {maxy / 2 + 10, 300, maxy - 30}) {
    EXPECT_EQ(pixel(10, y), LIGHTCYAN) << y;
    EXPECT_EQ(pixel(right, y), LIGHTCYAN) << y;
  }
  EXPECT_EQ(pixel(200, maxy / 2 + 2), LIGHTCYAN);
}

TEST_F(Workbench, ActionsReturnSAndStopOrUnknownEntriesReturnEsc) {
  EXPECT_EQ(workbench_action(5), 27);
  EXPECT_EQ(workbench_action(7), 27);
  EXPECT_EQ(workbench_action(-1), 27);
  install_keys("{Esc}");
  EXPECT_EQ(workbench_action(0), 's');  // the magnifier, left with Esc
  install_keys("r0{Enter}d");
  EXPECT_EQ(workbench_action(1), 's');  // the rapid filter, h = 0
  EXPECT_TRUE(app_state.signal_filtered);
  install_keys("");
  EXPECT_EQ(workbench_action(4), 's');  // no network: the period choice refuses
  EXPECT_TRUE(keys_used_up());
}

TEST_F(Workbench, SecondCalculShowsTheSameValuesWithoutAskingAboutFiltering) {
  install_keys("{Down}{Down}{Down}{Enter}r0{Enter}dd{Enter}{Enter}x{Esc}");
  workbench_menu();
  EXPECT_TRUE(keys_used_up());
  EXPECT_TRUE(app_state.indices_calculated);
  EXPECT_EQ(respiratory_indices.freq_mean_x10, 150);
  EXPECT_EQ(respiratory_indices.volume_max_ml, 3137);
}

}  // namespace
