// SPDX-License-Identifier: GPL-3.0-or-later
// The menus' items with their commands, and the dispatcher: a command code
// (menu * 10 + item) runs the command of that item.
#include <string>

#include "acquisition/calibrate.h"
#include "acquisition/tracking.h"
#include "analysis/signal.h"
#include "analysis/stages.h"
#include "analysis/workbench.h"
#include "exchange/export.h"
#include "exchange/external.h"
#include "lesson/lesson.h"
#include "network/creation.h"
#include "network/file.h"
#include "network/storage.h"
#include "network/training.h"
#include "network/use.h"
#include "records/records.h"
#include "shell/help.h"
#include "shell/menu.h"
#include "shell/options.h"
#include "ui/chooser.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/state.h"

namespace {

// Opens the chooser; true unless it was cancelled with Esc.
bool chosen(const char* mask, int mode, unsigned char* existing) {
  return choose_file(mask, mode, existing) != CHOSEN_CANCELLED;
}

// Shows a help file in the upper work area.
void help(int which) {
  WorkArea u = upper_work_area();
  show_help(which, u.left, u.top, u.right, u.bottom);
}

// Follows the signal in the upper work area, from the converter or a chosen ".sim" file.
void track_signal(void) {
  unsigned char existing = 0;
  if (app_state.option_simulate_adc && !chosen("*.sim", CHOOSE_OPEN, &existing)) return;
  WorkArea u = upper_work_area();
  cmd_track(app_state.option_simulate_adc, u.left, u.top, u.right, u.bottom);
}

// The workbench, once a signal is stored; without one it says so.
void analyse_signal(void) {
  if (app_state.signal_stored) cmd_analysis();
  else refuse(MSG_NO_SIGNAL);
}

// Loads a chosen ".ret" network.
void load_network(void) {
  unsigned char existing = 0;
  if (chosen("*.ret", CHOOSE_OPEN, &existing)) cmd_load_network();
}

// Saves the network under a chosen name; with no network it says so before the chooser opens.
void save_network(void) {
  unsigned char existing = 0;
  if (network_defined != 1) refuse(MSG_NO_NETWORK);
  else if (chosen("*.ret", CHOOSE_SAVE, &existing) && network_save(app_state.chosen_path))
    say_done("Salvat in", app_state.chosen_path);
}

// Asks the learning parameters and shows them in the panel.
void set_parameters(void) {
  cmd_parameters();
  draw_network_fields();
}

// Runs a record operation on a chosen ".lst" list (saving may name a new one).
void record_operation(int operation) {
  unsigned char existing = 0;
  if (chosen("*.lst", operation == RECORD_SAVE ? CHOOSE_SAVE : CHOOSE_OPEN, &existing))
    cmd_record(operation, existing);
}

void load_record(void) { record_operation(RECORD_LOAD); }
void save_record(void) { record_operation(RECORD_SAVE); }
void modify_record(void) { record_operation(RECORD_MODIFY); }

// Loads a chosen ".dat" file as the signal.
void external_signal(void) {
  unsigned char existing = 0;
  if (chosen("*.dat", CHOOSE_OPEN, &existing)) cmd_external_signal();
}

// Exports the signal under a chosen name; with no signal it says so before the chooser opens.
void export_signal(void) {
  unsigned char existing = 0;
  if (!app_state.signal_stored) refuse(MSG_NO_SIGNAL);
  else if (chosen("*.csv", CHOOSE_SAVE, &existing)) cmd_export_signal();
}

void help_applications(void) { help(0); }
void help_commands(void) { help(1); }

}  // namespace

const MenuItem MenuTable[MENU_COUNT][MENU_ENTRIES] = {
    {{MENU_TITLES[0]},
     {" Retea"},
     {"Simulare", cmd_use},
     {"Demonstratie", cmd_demonstration},
     {" Semnal"},
     {"Urmarire", track_signal},
     {"Analiza", analyse_signal},
     {"\\"}},
    {{MENU_TITLES[1]},
     {"Incarcare", load_network},
     {"Salvare", save_network},
     {"Retea Noua", cmd_new_network},
     {"Antrenare", cmd_train},
     {"Parametri", set_parameters},
     {"\\"}},
    {{MENU_TITLES[2]},
     {"Incarcare", load_record},
     {"Salvare", save_record},
     {"Modificare", modify_record},
     {"Extern", external_signal},
     {"Export", export_signal},
     {"Inversare", cmd_invert_signal},
     {"\\"}},
    {{MENU_TITLES[3]},
     {"Simulare", cmd_option_simulate},
     {"Optimizare", cmd_option_optimize},
     {"Auto Salvare", cmd_option_autosave},
     {"Fourier", cmd_option_net_kind},
     {"Calibrare", cmd_calibrate},
     {"Lungime", cmd_option_recording_length},
     {"\\"}},
    {{MENU_TITLES[4]},
     {"Aplicatii", help_applications},
     {"Comenzi", help_commands},
     {"Lectie", cmd_lesson},
     {"\\"}},
    {{MENU_TITLES[5]}, {"Nu", nullptr, DISPATCH_STAY}, {"Da", nullptr, DISPATCH_EXIT}, {"\\"}},
};

char dispatch(int code) {
  int menu = code / 10, entry = code % 10 + 1;
  if (code < 0 || menu >= MENU_COUNT || entry >= MENU_ENTRIES) return DISPATCH_DONE;
  const MenuItem& item = MenuTable[menu][entry];
  if (item.command) item.command();
  return item.result;
}
