// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted walk through every menu item: after each command every state
// flag agrees with its cell of the status panel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "network/storage.h"
#include "platform/graphics.h"
#include "platform/script.h"
#include "shell/menu.h"
#include "support/headless.h"
#include "support/run.h"
#include "support/screen.h"
#include "ui/panel.h"
#include "ui/state.h"

namespace {

// The text an option cell shows for a value.
const char* option_shown(int row, char v) {
  switch (row) {
    case ROW_OPTIMIZE: return v == 'v' ? "Viteza" : "Claritate";
    case ROW_NET_KIND: return v == 'f' ? "Frecventa" : v == 'c' ? "Combinat" : "Timp";
    default: return v == 'y' ? "Da" : "Nu";
  }
}

// A cell's text: the value as the panel forms it.
std::string formatted(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Checks every flag of AppState and the network against its cell; note names the command.
void expect_panel_tells_the_truth(const std::string& note) {
  Screen s = screen_now();
  int maxx = s.width - 1;
  const struct {
    int row;
    bool flag;
  } signal[] = {{ROW_STORED, app_state.signal_stored},
                {ROW_FILTERED, app_state.signal_filtered},
                {ROW_SEGMENTED, app_state.signal_segmented},
                {ROW_CALCULATED, app_state.indices_calculated}};
  for (const auto& c : signal) {
    const char* text = c.flag ? "Da" : "Nu";
    EXPECT_TRUE(text_shown(s, maxx - SIGNAL_VALUE_DX, c.row, text))
        << "row " << c.row << " not " << text << " " << note;
  }
  const struct {
    int row;
    char value;
  } options[] = {{ROW_OPTIMIZE, app_state.option_optimize},
                 {ROW_SIMULATE, app_state.option_simulate_adc ? 'y' : 'n'},
                 {ROW_AUTOSAVE, app_state.option_autosave ? 'y' : 'n'},
                 {ROW_NET_KIND, app_state.option_net_kind}};
  for (const auto& c : options) {
    const char* text = option_shown(c.row, c.value);
    EXPECT_TRUE(text_shown(s, maxx - option_value_dx(c.row), c.row, text))
        << "row " << c.row << " not " << text << " " << note;
  }
  if (network_defined == 1) {
    expect_network_cells(s,
                         {.inputs = formatted("%4.0f", net.n_inputs),
                          .hidden1 = formatted("%4.0f", net.n_hidden1),
                          .hidden2 = formatted("%4.0f", net.n_hidden2),
                          .outputs = formatted("%4.0f", net.n_outputs),
                          .alfa = formatted("%3.2f", net.alpha),
                          .eta = formatted("%3.2f", net.eta),
                          .steps = formatted("%6.0f", static_cast<double>(net.steps_done))},
                         note);
  } else {
    // No network: its dimensions and step count are empty (Alfa and Eta may show the parameters).
    EXPECT_TRUE(all_of_colour(s, {maxx - 50, 74, maxx - 7, 114}, BLACK)) << "network cells " << note;
    EXPECT_TRUE(all_of_colour(s, {maxx - 148, 144, maxx - 7, 154}, BLACK)) << "steps cell " << note;
  }
}

// One command of the walk: its code (menu * 10 + item) and the keys it reads.
struct Step {
  int code;
  const char* keys;
  const char* what;
};

// Every item of every menu, in an order in which each has something to work on.
const Step Walk[] = {
    {11, "", "Retea/Salvare without a network"},
    {1, "", "Folosire/Simulare without a network"},
    {12, "0{Enter}10{Enter}8{Enter}11{Enter}0.9{Enter}0.1{Enter}", "Retea Noua that fails"},
    {12, "32{Enter}10{Enter}8{Enter}11{Enter}0.9{Enter}0.1{Enter}", "Retea Noua"},
    {14, "0.5{Enter}0.2{Enter}", "Parametri"},
    {13, "30{Enter}{Tab}antren.ret{Enter}", "Antrenare"},
    {11, "{Tab}salvat.ret{Enter}", "Retea/Salvare"},
    {10, "{Tab}salvat.ret{Enter}", "Retea/Incarcare"},
    {12, "16{Enter}{Esc}", "Retea Noua left with Esc"},
    {12, "0{Enter}10{Enter}8{Enter}11{Enter}0.9{Enter}0.1{Enter}", "Retea Noua that fails over a network"},
    {10, "{Tab}salvat.ret{Enter}", "Retea/Incarcare again"},
    {1, "x{Esc}", "Folosire/Simulare"},
    {2, "1{Enter}2{Enter}{Esc}", "Demonstratie"},
    {4, "{Tab}demo.sim{Enter}{Space}{poll:12100}{Esc}", "Urmarire with a recording"},
    {5, "{Down}{Enter}r50{Enter}d{Down}{Down}{Enter}nd{Enter}{Esc}", "Analiza: Filtrare, Calcul"},
    {21, "{Tab}pacienti.lst{Enter}Avram{Enter}Bogdan{Enter}45{Enter}mn", "Semnal/Salvare"},
    {23, "{Tab}demo.dat{Enter}", "Semnal/Extern"},
    {24, "{Tab}export{Enter}", "Semnal/Export"},
    {5, "{Down}{Enter}a{Down}{Down}{Enter}nd{Enter}{Esc}", "Analiza: Filtrare, Calcul"},
    {25, "", "Semnal/Inversare"},
    {20, "{Tab}pacienti.lst{Enter}{Enter}", "Semnal/Incarcare"},
    {22, "{Tab}pacienti.lst{Enter}{Enter}Zeta{Enter}z{Enter}32{Enter}mn", "Semnal/Modificare"},
    {30, "n", "Optiuni/Simulare"},
    {31, "v", "Optiuni/Optimizare"},
    {32, "n", "Optiuni/Auto Salvare"},
    {33, "c", "Optiuni/Fourier"},
    {34, "{Esc}", "Optiuni/Calibrare"},
    {35, "{Esc}", "Optiuni/Lungime"},
    {40, "{Esc}", "Indicatii/Aplicatii"},
    {41, "{Esc}", "Indicatii/Comenzi"},
    {42, "{Esc}", "Indicatii/Lectie"},
    {50, "", "Iesire/Nu"},
};

class PanelWalk : public MainScreenTest {
 protected:
  InScratchDir scratch;
  void SetUp() override {
    MainScreenTest::SetUp();
    copy_lab_files(scratch.dir.path);
    build_current_dir();
    setenv("RESPIRO_ARCHIVER", "arj", 1);
    setenv("RESPIRO_PRINTER", ("file:" + scratch.dir.file("printer.out")).c_str(), 1);
  }
  void TearDown() override {
    if (network_defined == 1) network_release();
    network_defined = 0;
    unsetenv("RESPIRO_ARCHIVER");
    unsetenv("RESPIRO_PRINTER");
    MainScreenTest::TearDown();
  }
};

TEST_F(PanelWalk, EveryFlagAgreesWithItsCellAfterEveryMenuItem) {
  expect_panel_tells_the_truth("at start-up");
  bool items[MENU_COUNT][MENU_ENTRIES] = {};
  for (const Step& step : Walk) {
    install_keys(step.keys);
    dispatch(step.code);
    EXPECT_FALSE(script_kbhit()) << "keys left after " << step.what;
    expect_panel_tells_the_truth(std::string("after ") + step.what);
    items[step.code / 10][step.code % 10 + 1] = true;
  }
  // The walk reaches every item that runs a command.
  for (int m = 0; m < MENU_COUNT; ++m) {
    for (int e = 1; e < MENU_ENTRIES && MenuTable[m][e].text[0] != '\\'; ++e) {
      if (MenuTable[m][e].command) {
        EXPECT_TRUE(items[m][e]) << MenuTable[m][e].text << " not walked";
      }
    }
  }
  // What the walk did: a recording and a loaded network are left.
  EXPECT_TRUE(app_state.signal_stored);
  EXPECT_EQ(network_defined, 1);
}

}  // namespace
