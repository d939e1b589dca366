// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse in whole-program runs: every menu item reached and run by
// clicks alone leaves the screen its walk by keys leaves; a click answers a
// question; a click elsewhere changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/menu.h"
#include "support/run.h"
#include "support/screen.h"
#include "ui/screen.h"

namespace {

// Runs a key script in a copy of the lab (the same for every run: the
// choosers show its path); the screen at its end.
RunResult run_keys(const std::string& keys) {
  static ScratchDir lab;
  static bool copied = false;
  if (!copied) copy_lab_files(lab.path);
  copied = true;
  RunOptions o;
  o.cwd = lab.path;
  o.keys = keys;
  return run_respiro(o);
}

// A click on the middle of a menu's title.
std::string click_title(int menu) {
  return "{click:" + std::to_string(MenuCells[menu].cell_x + MenuCells[menu].cell_width / 2) + ",7}";
}

// A click on an item's row of an open pull-down.
std::string click_item(int menu, int item) {
  return "{click:" + std::to_string(MenuCells[menu].cell_x + 20) + "," + std::to_string(25 + 10 * item) + "}";
}

bool heading(int menu, int item) { return MenuTable[menu][item + 1].text[0] == ' '; }

TEST(Mouse, EveryMenuItemRunByClicksLeavesWhatItsKeysLeave) {
  int items = 0;
  for (int m = 0; m < MENU_COUNT; ++m) {
    int downs = 0;  // the items before this one that Down stops at
    for (int i = 0; i + 1 < MENU_ENTRIES && std::strcmp(MenuTable[m][i + 1].text, "\\") != 0; ++i) {
      if (heading(m, i)) continue;
      std::string keys = "x" + std::string();
      for (int r = 0; r < m; ++r) keys += "{Right}";
      keys += "{Enter}";
      for (int d = 0; d < downs; ++d) keys += "{Down}";
      keys += "{Enter}";
      RunResult by_keys = run_keys(keys);
      RunResult by_mouse = run_keys("x" + click_title(m) + click_item(m, i));
      const char* what = MenuTable[m][i + 1].text;
      EXPECT_EQ(by_mouse.status, by_keys.status) << MENU_TITLES[m] << "/" << what;
      ASSERT_FALSE(by_keys.screen.empty() && by_keys.status != 0) << what;
      EXPECT_EQ(differences(by_mouse.screen, by_keys.screen), 0) << MENU_TITLES[m] << "/" << what;
      ++downs;
      ++items;
    }
  }
  EXPECT_GT(items, 20);
}

TEST(Mouse, AClickOnAnotherTitleOpensItAndOneOutsideClosesThePullDown) {
  EXPECT_EQ(differences(run_keys("x{Enter}" + click_title(2)).screen, run_keys("x{Right}{Right}{Enter}").screen), 0);
  EXPECT_EQ(differences(run_keys("x{Enter}{click:300,300}").screen, run_keys("x{Enter}{Esc}").screen), 0);
  // A click on a heading, or on the bar away from the titles, does nothing.
  EXPECT_EQ(differences(run_keys("x{Enter}" + click_item(0, 0)).screen, run_keys("x{Enter}").screen), 0);
  EXPECT_EQ(differences(run_keys("x{click:600,7}").screen, run_keys("x").screen), 0);
  // A right click is Esc.
  EXPECT_EQ(differences(run_keys("x{Enter}{rclick:300,300}").screen, run_keys("x{Enter}{Esc}").screen), 0);
}

TEST(Mouse, AClickOnAnAnswerAnswersTheQuestion) {
  // "Optiuni"/"Simulare": "Simulare CAN ? (d/n)" at x 20; 'n' is its 19th character.
  std::string open = "x" + click_title(3) + click_item(3, 0);
  std::string on_n = "{click:" + std::to_string(20 + 8 * 18 + 3) + ",463}";
  RunResult clicked = run_keys(open + "{click:30,463}{click:300,300}" + on_n);
  RunResult typed = run_keys("x{Right}{Right}{Right}{Enter}{Enter}n");
  EXPECT_EQ(differences(clicked.screen, typed.screen), 0);
  EXPECT_EQ(read_text(clicked.screen, 639 - 60, 285, 2, WHITE), "Nu");
  // A click on the '/' between the answers, or left of the parenthesis, answers nothing.
  RunResult missed =
      run_keys(open + "{click:" + std::to_string(20 + 8 * 17 + 3) + ",463}{click:" + std::to_string(20 + 8 * 14) + ",463}");
  EXPECT_EQ(missed.status, 3);
  EXPECT_EQ(read_text_over(missed.screen, 20, 460, LIGHTGRAY), "Simulare CAN ? (d/n)");
}

}  // namespace
