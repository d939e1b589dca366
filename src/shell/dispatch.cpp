// The command dispatcher: a command code (menu * 10 + item) runs its command.
#include <string>

#include "acquisition/tracking.h"
#include "analysis/workbench.h"
#include "network/creation.h"
#include "network/file.h"
#include "network/storage.h"
#include "network/training.h"
#include "network/use.h"
#include "platform/graphics.h"
#include "platform/speaker.h"
#include "records/export.h"
#include "records/external.h"
#include "records/records.h"
#include "shell/chooser.h"
#include "shell/help.h"
#include "shell/menu.h"
#include "shell/options.h"
#include "shell/prompt.h"
#include "shell/state.h"

namespace {

// Opens the chooser; true unless it was cancelled with Esc.
bool chosen(const char* mask, int mode, unsigned char* existing) {
  return choose_file(mask, mode, existing) != 27;
}

// Shows a help file in the upper work area.
void help(int which) { show_help(which, 12, 27, getmaxx() * 3 / 4, getmaxy() / 2 - 4); }

}  // namespace

char dispatch(int code) {
  char result = 's';
  unsigned char existing = 0;
  switch (code) {
    case 1: cmd_use(); break;
    case 2: cmd_demonstration(); break;
    case 4:
      if (app_state.option_simulate_adc == 'y' && !chosen("*.sim", CHOOSE_OPEN, &existing)) break;
      cmd_track(app_state.option_simulate_adc, 12, 27, getmaxx() * 3 / 4, getmaxy() / 2 - 4);
      break;
    case 5:
      if (app_state.signal_stored == 'd') cmd_analysis();
      break;
    case 10:
      if (chosen("*.ret", CHOOSE_OPEN, &existing)) cmd_load_network();
      break;
    case 11:
      // Nothing to save: said before the chooser opens.
      if (network_defined != 1) {
        error_beep();
        show_message("Definiti mai intai o retea !!");
      } else if (chosen("*.ret", CHOOSE_SAVE, &existing)) {
        network_save(app_state.chosen_path);
      }
      break;
    case 12: cmd_new_network(); break;
    case 13: cmd_train(); break;
    case 14:
      cmd_parameters();
      draw_network_fields();
      break;
    case 20:
    case 21:
    case 22:
      if (chosen("*.lst", code == 21 ? CHOOSE_SAVE : CHOOSE_OPEN, &existing)) cmd_record(code - 20, existing);
      break;
    case 23:
      if (chosen("*.dat", CHOOSE_OPEN, &existing)) cmd_external_signal();
      break;
    case 24:
      // No signal to export: said before the chooser opens.
      if (app_state.signal_stored != 'd') {
        error_beep();
        show_message("Nu exista semnal in memorie");
      } else if (chosen("*.csv", CHOOSE_SAVE, &existing)) {
        cmd_export_signal();
      }
      break;
    case 30: cmd_option_simulate(); break;
    case 31: cmd_option_optimize(); break;
    case 32: cmd_option_autosave(); break;
    case 33: cmd_option_net_kind(); break;
    case 40: help(0); break;
    case 41: help(1); break;
    case 50: result = ' '; break;
    case 51: result = 27; break;
    default: break;
  }
  return result;
}
