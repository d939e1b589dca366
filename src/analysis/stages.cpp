// SPDX-License-Identifier: GPL-3.0-or-later
// The working copy of the signal, the recording beside it, and the stage
// flags that follow the working copy.
#include "analysis/stages.h"

#include <cstdio>
#include <cstring>

#include "analysis/automatic.h"
#include "analysis/signal.h"
#include "platform/graphics.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/state.h"

namespace {

// What the recording came with, given back with it by restore_recording.
struct Arrival {
  bool filtered = false;
  char method = FILTER_NONE;
  bool calculated = false;
  RespiratoryIndices indices;
};
// Set when a signal arrives, reset when it is inverted, and left alone by filtering, so
// restore_recording can return to it.
Arrival arrival;

}  // namespace

void signal_arrived(bool filtered, const RespiratoryIndices* indices) {
  // The copy, the arrival record and signal_stored must all be in place before restore_recording,
  // which reads them and refuses while signal_stored is false. The names are cleared here, so
  // signal_of_patient has to be called afterwards.
  std::memcpy(OriginalSignal, AnalysisSignal, SIGNAL_SAMPLES);
  arrival = Arrival();
  arrival.filtered = filtered;
  arrival.method = filtered ? FILTER_UNKNOWN : FILTER_NONE;
  if (indices) {
    arrival.calculated = true;
    arrival.indices = *indices;
  }
  app_state.patient_name.clear();
  app_state.patient_first_name.clear();
  app_state.signal_stored = true;
  restore_recording();
}

void signal_of_patient(const std::string& name, const std::string& first_name) {
  app_state.patient_name = name;
  app_state.patient_first_name = first_name;
}

void working_copy_filtered(char method, int half_width) {
  app_state.signal_filtered = true;
  app_state.signal_segmented = false;
  app_state.indices_calculated = false;
  app_state.filter_method = method;
  // Only the rapid filter has a half width to report; for other methods the argument is dropped.
  app_state.filter_half_width = method == FILTER_RAPID ? half_width : 0;
  respiratory_indices = RespiratoryIndices{};
}

void signal_inverted(void) {
  invert_samples(AnalysisSignal, SIGNAL_SAMPLES);
  // The recording is turned too, and its arrival record emptied; otherwise restore_recording would
  // bring back the old orientation, or flags and indices that belong to it.
  invert_samples(OriginalSignal, SIGNAL_SAMPLES);
  Arrival turned;
  arrival = turned;
  app_state.signal_filtered = false;
  app_state.signal_segmented = false;
  app_state.indices_calculated = false;
  app_state.filter_method = FILTER_NONE;
  app_state.filter_half_width = 0;
  respiratory_indices = RespiratoryIndices{};
}

bool restore_recording(void) {
  if (!app_state.signal_stored) return false;
  std::memcpy(AnalysisSignal, OriginalSignal, SIGNAL_SAMPLES);
  forget_automatic_filter();
  app_state.signal_filtered = arrival.filtered;
  // Arrival keeps no segmentation, so this stage has to be done again after a restore.
  app_state.signal_segmented = false;
  app_state.indices_calculated = arrival.calculated;
  app_state.filter_method = arrival.method;
  app_state.filter_half_width = 0;
  respiratory_indices = arrival.indices;
  return true;
}

std::string filter_description(void) {
  if (!app_state.signal_filtered) return "nefiltrat";
  switch (app_state.filter_method) {
    case FILTER_AUTOMATIC: return "filtru automat";
    case FILTER_PRECISE: return "filtru precis";
    case FILTER_RAPID: {
      // The longest result, with an 11-character int, takes 14 + 11 + 11 characters and the
      // terminator, 37 bytes.
      char text[48];
      std::snprintf(text, sizeof text, "filtru rapid, %d esantioane", app_state.filter_half_width);
      return text;
    }
    default: return "filtrat (metoda necunoscuta)";
  }
}

void cmd_invert_signal(void) {
  // Tested here because signal_inverted itself turns the buffers without asking whether a signal
  // is stored.
  if (!app_state.signal_stored) {
    refuse(MSG_NO_SIGNAL);
    return;
  }
  signal_inverted();
  set_full_viewport();
  setfillstyle(SOLID_FILL, getbkcolor());
  setcolor(getmaxcolor());
  draw_signal_cells();
  say(MSG_SIGNAL_INVERTED);
}
