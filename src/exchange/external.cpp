// SPDX-License-Identifier: GPL-3.0-or-later
// The plain signal file ("Semnal"/"Extern"): its first 8192 bytes become the
// analysed signal; a standard biosignal file is imported instead.
#include "exchange/external.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/calibration.h"
#include "analysis/signal.h"
#include "analysis/stages.h"
#include "exchange/import.h"
#include "platform/safe_file.h"
#include "platform/graphics.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/prompt.h"
#include "ui/state.h"

void cmd_external_signal(void) {
  uint8_t window[SIGNAL_SAMPLES];
  bool percentile = false;
  ImportOutcome imported = import_signal_file(app_state.chosen_path, window, &percentile);
  if (imported == IMPORT_REFUSED) return;
  if (imported == IMPORT_LOADED) {
    std::memcpy(AnalysisSignal, window, SIGNAL_SAMPLES);
    signal_scale = percentile ? SCALE_UNKNOWN : SCALE_FILE_ML;
  } else {
    // A directory (an empty row or an empty typed name) is no signal file.
    FILE* f = open_regular_file(app_state.chosen_path, "rb");
    if (!f) {
      int error = errno;
      log_refusal(app_state.chosen_path.c_str(), std::strerror(error));
      say(MSG_CANNOT_OPEN, error_reason(error));
      return;
    }
    // A shorter file fills only the front; the rest keeps its former samples.
    (void)std::fread(AnalysisSignal, 1, SIGNAL_SAMPLES, f);
    std::fclose(f);
    signal_scale = SCALE_CONVERTER;
  }
  signal_markers = SignalMarkers{};
  whole_recording = WholeRecording{};
  signal_arrived(false, nullptr);
  set_full_viewport();
  setfillstyle(SOLID_FILL, getbkcolor());
  setcolor(getmaxcolor());
  draw_signal_cells();
  if (percentile) show_message(ScaledMessage);
  else say_done("Incarcat din", app_state.chosen_path);
}
