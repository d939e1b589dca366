// SPDX-License-Identifier: GPL-3.0-or-later
// The program-wide state of the shell: options, paths and signal flags.
#pragma once
#include <string>

struct AppState {
  char option_optimize = 'c';      // 'c' clarity ("Claritate"), 'v' speed ("Viteza")
  char option_simulate_adc = 'y';  // 'y' replay a sample file, 'n' read the converter
  char option_autosave = 'y';      // 'y'/'n': automatic saving during training
  char option_net_kind = 't';      // 't' time, 'f' frequency, 'c' combined
  long option_recording_samples = 0;  // a recording's length; 0: the analysed window's
  std::string current_dir;         // "/home/lab/data", or "" at the root
  std::string chosen_path;         // current_dir + "/" + the chosen name
  std::string chooser_name;        // the bare name last picked or typed
  char signal_stored = 'n';        // 'd' once the analysed signal holds a signal
  char signal_filtered = 'n';      // 'd' after a filter has run
  char signal_segmented = 'n';     // 'y' after a confirmed segmentation
  char indices_calculated = 'n';   // 'd' when the indices belong to the signal
};

extern AppState app_state;

// Builds current_dir from the process's working directory.
void build_current_dir(void);
