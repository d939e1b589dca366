// SPDX-License-Identifier: GPL-3.0-or-later
// The option toggles: one question each, the answer stored and shown in its cell.
#include "shell/options.h"

#include <cmath>
#include <cstdio>

#include "analysis/signal.h"
#include "platform/keys.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

namespace {

// Asks the question, stores the value of the answer and redraws the cell.
void toggle(const char* question, const char* answers, const char* values, char* option, int row) {
  char key = ask_question(question, answers);
  for (int i = 0; answers[i]; ++i)
    if (answers[i] == key) *option = values[i];
  draw_option_cell(row, *option);
  clear_prompt_line();
}

// Asks a yes-or-no question ("d"/"n"), stores the answer and redraws the
// cell; Esc keeps the option as it was.
void toggle_yes_no(const char* question, bool* option, int row) {
  char key = ask_question(question, "dn");
  if (key != KEY_ESC) *option = key == 'd';
  draw_yes_no_cell(row, *option);
  clear_prompt_line();
}

}  // namespace

void cmd_option_simulate(void) {
  toggle_yes_no("Simulare CAN ? (d/n)", &app_state.option_simulate_adc, ROW_SIMULATE);
}

void cmd_option_optimize(void) {
  toggle("Optimizare pentru : viteza/claritate ? (v/c)", "vc", "vc", &app_state.option_optimize,
         ROW_OPTIMIZE);
}

void cmd_option_autosave(void) {
  toggle_yes_no("Salvare Automata ? (d/n)", &app_state.option_autosave, ROW_AUTOSAVE);
}

void cmd_option_net_kind(void) {
  toggle("Tip retea Frecventa/Timp/Combinat ? (f/t/c)", "ftc", "ftc", &app_state.option_net_kind,
         ROW_NET_KIND);
}

void cmd_option_recording_length(void) {
  prompt_question("Lungime inregistrare (s) ? ");
  double seconds = read_real();
  if (seconds == REAL_CANCELLED) {
    clear_prompt_line();
    return;
  }
  long samples = std::lround(seconds * SIGNAL_RATE);
  if (samples > RECORDING_SAMPLES_MAX) {
    refuse(MSG_CANNOT_DO, "cel mult 600 s");
    return;
  }
  app_state.option_recording_samples = samples > SIGNAL_SAMPLES ? samples : 0;
  char text[48];
  std::snprintf(text, sizeof text, "Inregistrare de %.2f s",
                (samples > SIGNAL_SAMPLES ? samples : SIGNAL_SAMPLES) / SIGNAL_RATE);
  show_message(text);
}
