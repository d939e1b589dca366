// SPDX-License-Identifier: GPL-3.0-or-later
// The four "Optiuni" commands run through the dispatcher from key scripts:
// the question, the value stored and the text of the option's cell; and one
// whole-program run through the menu.
#include <string>

#include "shell/menu.h"
#include "support/dialog.h"
#include "ui/prompt.h"

namespace {

using namespace dialog_test;

struct ToggleCase {
  int code;
  const char* keys;        // ignored keys, then the answer
  char AppState::*option;  // a letter option, or
  bool AppState::*flag;    // a yes-or-no option ('y' or 'n' in value)
  char value;
  const char* cell;
  int row;
  const char* question;
};

const ToggleCase Toggles[] = {
    {30, "n", nullptr, &AppState::option_simulate_adc, 'n', "Nu", ROW_SIMULATE, "Simulare CAN ? (d/n)"},
    {30, "{Enter}{Up}xD", nullptr, &AppState::option_simulate_adc, 'y', "Da", ROW_SIMULATE,
     "Simulare CAN ? (d/n)"},
    {31, "v", &AppState::option_optimize, nullptr, 'v', "Viteza", ROW_OPTIMIZE,
     "Optimizare pentru : viteza/claritate ? (v/c)"},
    {31, "dnC", &AppState::option_optimize, nullptr, 'c', "Claritate", ROW_OPTIMIZE,
     "Optimizare pentru : viteza/claritate ? (v/c)"},
    {32, "N", nullptr, &AppState::option_autosave, 'n', "Nu", ROW_AUTOSAVE, "Salvare Automata ? (d/n)"},
    {32, "{Down}d", nullptr, &AppState::option_autosave, 'y', "Da", ROW_AUTOSAVE, "Salvare Automata ? (d/n)"},
    {33, "F", &AppState::option_net_kind, nullptr, 'f', "Frecventa", ROW_NET_KIND,
     "Tip retea Frecventa/Timp/Combinat ? (f/t/c)"},
    {33, "{Enter}dt", &AppState::option_net_kind, nullptr, 't', "Timp", ROW_NET_KIND,
     "Tip retea Frecventa/Timp/Combinat ? (f/t/c)"},
    {33, "c", &AppState::option_net_kind, nullptr, 'c', "Combinat", ROW_NET_KIND,
     "Tip retea Frecventa/Timp/Combinat ? (f/t/c)"},
};

// The text of an option cell on a screen.
std::string cell_text(const Screen& s, int row) {
  return read_text(s, s.width - 1 - option_value_dx(row), row, 9, WHITE);
}

TEST(Options, EachToggleAsksStoresAndShowsTheAnswer) {
  ScratchDir out;
  for (const ToggleCase& c : Toggles) {
    start_dialog_screen();
    // Start from another value, so that the cell has to change.
    char other = c.row == ROW_OPTIMIZE   ? (c.value == 'c' ? 'v' : 'c')
                 : c.row == ROW_NET_KIND ? (c.value == 't' ? 'f' : 't')
                                         : (c.value == 'y' ? 'n' : 'y');
    if (c.flag) {
      app_state.*c.flag = other == 'y';
      draw_yes_no_cell(c.row, other == 'y');
    } else {
      app_state.*c.option = other;
      draw_option_cell(c.row, other);
    }
    install_keys("{dump:" + out.file("q.pgm") + "}" + c.keys);
    EXPECT_EQ(dispatch(c.code), 's') << c.keys;
    if (c.flag) EXPECT_EQ(app_state.*c.flag, c.value == 'y') << c.code << " " << c.keys;
    else EXPECT_EQ(app_state.*c.option, c.value) << c.code << " " << c.keys;
    Screen asked = read_pgm(out.file("q.pgm"));
    EXPECT_EQ(prompt_text(asked, 20, 50), c.question);
    Screen after = screen_now();
    EXPECT_EQ(cell_text(after, c.row), c.cell) << c.code << " " << c.keys;
    EXPECT_EQ(prompt_text(after, 7, 60), "") << "the prompt line is cleared";
  }
}

TEST(Options, AnsweringTheCurrentValueRedrawsTheSameText) {
  start_dialog_screen();
  Screen before = screen_now();
  install_keys("c");
  dispatch(31);
  EXPECT_EQ(app_state.option_optimize, 'c');
  EXPECT_EQ(screen_now().pixels, before.pixels);
}

TEST(Options, TheMenuReachesEveryToggle) {
  // Optiuni is the fourth title; items 0 to 3 are the four toggles.
  RunOptions o;
  o.keys =
      "x{Right}{Right}{Right}{Enter}{Enter}n"
      "{Enter}{Down}{Enter}v"
      "{Enter}{Down}{Down}{Enter}n"
      "{Enter}{Down}{Down}{Down}{Enter}f"
      "{Right}{Right}{Enter}{Down}{Enter}";
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(cell_text(r.screen, ROW_SIMULATE), "Nu");
  EXPECT_EQ(cell_text(r.screen, ROW_OPTIMIZE), "Viteza");
  EXPECT_EQ(cell_text(r.screen, ROW_AUTOSAVE), "Nu");
  EXPECT_EQ(cell_text(r.screen, ROW_NET_KIND), "Frecventa");
}

}  // namespace
