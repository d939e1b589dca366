// SPDX-License-Identifier: GPL-3.0-or-later
// Esc in each kind of prompt (integer, real, typed file name) ends the
// command as if its chooser had been cancelled: nothing changes, neither the
// state nor the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/filter.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "network/creation.h"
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

// What a command could change: the network (dimensions, parameters, a
// weight, steps), the signal and its flags, the options.
struct World {
  int16_t defined, inputs, hidden1, hidden2, outputs;
  double alpha, eta, weight;
  int32_t steps;
  std::vector<uint8_t> signal;
  std::string flags;
  bool operator==(const World&) const = default;
};

World world_now(void) {
  World w{network_defined,
          net.n_inputs,
          net.n_hidden1,
          net.n_hidden2,
          net.n_outputs,
          net.alpha,
          net.eta,
          network_defined == 1 ? net.w1[1][2] : 0.0,
          net.steps_done,
          std::vector<uint8_t>(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES),
          ""};
  const AppState& a = app_state;
  w.flags = {a.signal_stored,   a.signal_filtered,     a.signal_segmented, a.indices_calculated,
             a.option_optimize, a.option_simulate_adc, a.option_autosave,  a.option_net_kind};
  return w;
}

class EscInAPrompt : public MainScreenTest {
 protected:
  InScratchDir scratch;
  void SetUp() override {
    MainScreenTest::SetUp();
    copy_lab_files(scratch.dir.path);
    build_current_dir();
    // A trained-looking network of 32-10-8-11 and a stored signal.
    install_keys("32{Enter}10{Enter}8{Enter}11{Enter}0.9{Enter}0.1{Enter}");
    cmd_new_network();
    net.steps_done = 1234;
    draw_network_fields();
    for (int i = 0; i < SIGNAL_SAMPLES; ++i) AnalysisSignal[i] = static_cast<uint8_t>(128 + (i / 50) % 40);
    app_state.signal_stored = true;
    draw_signal_cells();
  }
  void TearDown() override {
    if (network_defined == 1) network_release();
    network_defined = 0;
    MainScreenTest::TearDown();
  }
};

// A command left with Esc in one of its prompts.
struct EscCase {
  int code;
  const char* keys;
  const char* what;
};

const EscCase Cases[] = {
    {12, "{Esc}", "Retea Noua, the first number"},
    {12, "64{Enter}20{Enter}10{Enter}11{Enter}0.5{Esc}", "Retea Noua, Alfa (a real) after every dimension"},
    {12, "64{Enter}20{Enter}10{Enter}11{Enter}0.5{Enter}0.4{Esc}", "Retea Noua, the last answer"},
    {12, "64{Enter}20{Enter}10{Enter}5{Enter}{Esc}", "Retea Noua, outputs asked again"},
    {14, "0.3{Enter}{Esc}", "Parametri, Eta"},
    {13, "500{Esc}", "Antrenare, the steps"},
    {2, "{Esc}", "Demonstratie, the pause"},
    {2, "3{Enter}{Esc}", "Demonstratie, the steps per class"},
    {2, "0{Enter}{Esc}", "Demonstratie, the pause asked again"},
    {10, "{Tab}retea{Esc}", "Retea/Incarcare, the typed name"},
    {11, "{Tab}{Esc}", "Retea/Salvare, the typed name"},
    {23, "{Tab}demo.dat{Esc}", "Semnal/Extern, the typed name"},
    {21, "{Tab}pac.lst{Esc}", "Semnal/Salvare, the typed name"},
    {30, "{Esc}", "Optiuni/Simulare, the toggle"},
    {31, "x{Esc}", "Optiuni/Optimizare, the toggle after a wrong key"},
    {32, "{Esc}", "Optiuni/Auto Salvare, the toggle"},
    {33, "{Esc}", "Optiuni/Fourier, the toggle"},
    {5, "{Down}{Enter}{Esc}{Esc}", "Analiza/Filtrare, the filter question"},
    {5, "{Down}{Enter}x{Esc}{Esc}", "Analiza/Filtrare, the filter question after a wrong key"},
    {5, "{Down}{Down}{Down}{Enter}{Esc}{Esc}", "Analiza/Calcul, the filter question"},
    {5, "{Down}{Down}{Down}{Down}{Enter}{Esc}{Esc}", "Analiza/Retea, the filter question"},
};

TEST_F(EscInAPrompt, LeavesTheStateAndTheScreenAsTheyWere) {
  // The workbench left at once leaves its frame of the lower area: what a
  // question of the workbench leaves is compared with that.
  install_keys("{Esc}");
  dispatch(5);
  for (const EscCase& c : Cases) {
    World before = world_now();
    Screen shown = screen_now();
    install_keys(c.keys);
    dispatch(c.code);
    EXPECT_FALSE(script_kbhit()) << c.what;
    EXPECT_TRUE(world_now() == before) << c.what;
    EXPECT_EQ(differences(screen_now(), shown), 0) << c.what;
  }
  // Nothing was written either.
  for (const char* name : {"pac.lst", "retea.rez"})
    EXPECT_FALSE(std::filesystem::exists(scratch.dir.file(name))) << name;
}

TEST_F(EscInAPrompt, AtTheFilterQuestionsOfAFilteredSignalChangesNothing) {
  app_state.signal_filtered = true;
  draw_signal_cells();
  // "Semnal filtrat. Insistati? (d/n)", then the choice of filter after 'd'.
  for (const char* keys : {"{Esc}", "d{Esc}"}) {
    World before = world_now();
    Screen shown = screen_now();
    install_keys(keys);
    EXPECT_FALSE(filter_dialog()) << keys;
    EXPECT_FALSE(script_kbhit()) << keys;
    EXPECT_TRUE(world_now() == before) << keys;
    EXPECT_EQ(differences(screen_now(), shown), 0) << keys;
  }
}

TEST_F(EscInAPrompt, TheFilterQuestionNamesEveryAnswer) {
  // The question stays on the line until an answer (or Esc) comes: read it off the dump of the wait.
  install_keys("x{dump:q.pgm}{Esc}");
  filter_dialog();
  Screen asked = read_pgm(scratch.dir.file("q.pgm"));
  EXPECT_EQ(read_text_over(asked, 20, getmaxy() - 19, LIGHTGRAY), "Filtrare precisa/rapida/automata ? (p/r/a)");
}

TEST_F(EscInAPrompt, AtTheRapidFilterHalfWidthChangesNothing) {
  std::vector<uint8_t> signal(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES);
  // Esc at the half-width, first time and after a trial answered 'n'.
  for (const char* keys : {"r{Esc}", "r40{Enter}nr{Esc}", "r40{Enter}n{Esc}"}) {
    app_state.signal_filtered = false;
    app_state.signal_segmented = true;
    app_state.indices_calculated = true;
    respiratory_indices.volume_max_ml = 2500;
    draw_signal_cells();
    install_keys(keys);
    filter_dialog();
    EXPECT_FALSE(script_kbhit()) << keys;
    EXPECT_EQ(std::vector<uint8_t>(AnalysisSignal, AnalysisSignal + SIGNAL_SAMPLES), signal) << keys;
    // Every flag, the indices and the panel as they were; the lower area cleared, the prompt line clear.
    EXPECT_FALSE(app_state.signal_filtered) << keys;
    EXPECT_TRUE(app_state.signal_segmented) << keys;
    EXPECT_TRUE(app_state.indices_calculated) << keys;
    EXPECT_EQ(respiratory_indices.volume_max_ml, 2500) << keys;
    EXPECT_TRUE(text_shown(getmaxx() - 60, 205, "Nu")) << keys;
    EXPECT_TRUE(text_shown(getmaxx() - 60, 225, "Da")) << keys;
    EXPECT_EQ(read_text_over(20, getmaxy() - 19, LIGHTGRAY), "") << keys;
    WorkArea l = lower_work_area();
    EXPECT_TRUE(all_of_colour(screen_now(), {l.left, l.top, l.right, l.bottom}, BLACK)) << keys;
  }
}

}  // namespace
