// SPDX-License-Identifier: GPL-3.0-or-later
// The program-wide state of the shell: options, paths and signal flags.
#pragma once
#include <string>

struct AppState {
  char option_optimize = 'c';         // 'c' clarity ("Claritate"), 'v' speed ("Viteza")
  bool option_simulate_adc = true;    // replay a sample file, or read the converter
  bool option_autosave = true;        // automatic saving during training
  char option_net_kind = 't';         // 't' time, 'f' frequency, 'c' combined
  long option_recording_samples = 0;  // a recording's length; 0: the analysed window's
  std::string current_dir;            // "/home/lab/data", or "" at the root
  std::string chosen_path;            // current_dir + "/" + the chosen name
  std::string chooser_name;           // the bare name last picked or typed
  bool signal_stored = false;         // once the analysed signal holds a signal
  bool signal_filtered = false;       // after a filter has run
  bool signal_segmented = false;      // after a confirmed segmentation
  bool indices_calculated = false;    // when the indices belong to the signal
  char filter_method = 0;             // what filtered the signal: 'a', 'p', 'r', '?' before its load, 0 none
  int filter_half_width = 0;          // the rapid filter's half-width, with 'r'
  std::string patient_name;           // the patient whose signal is in memory ("" for none)
  std::string patient_first_name;
};

extern AppState app_state;

// Builds current_dir from the process's working directory.
void build_current_dir(void);
