// SPDX-License-Identifier: GPL-3.0-or-later
// Import of standard biosignal files: one channel, from a start second,
// resampled to 100 Hz and scaled to the workstation's range.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/biosignal.h"

// How the load of a chosen file ended.
enum ImportOutcome {
  IMPORT_PLAIN,    // no standard file: the caller loads it as a plain signal file
  IMPORT_REFUSED,  // refused; the reason is on the prompt line, the signal unchanged
  IMPORT_LOADED,   // window holds the imported signal
};

// The channel offered first (0-based): the first whose label or physical
// dimension says respiration, else the first.
int default_channel(const BiosignalFile& file);

// A channel chosen for import: where it is, its rate and length (checked
// for range), its unit. Its samples are read only where an answer needs them.
struct ImportChannel {
  const BiosignalFile* file = nullptr;
  int channel = 0;
  double rate = 0;
  long long samples = 0;
  std::string unit;
};

// The longest sample file made from a channel: a day at 100 Hz.
constexpr long MAX_STREAM_SAMPLES = 8640000;

// Takes a channel of the file for import; false with a reason when its
// header's numbers are out of range or it holds no sample.
bool open_import_channel(const BiosignalFile& file, int channel, ImportChannel* out, std::string* reason);

// The number of samples at 100 Hz that the channel covers.
long length_at_100hz(const ImportChannel& c);

// Scales count samples in unit to 0..255 (volume units: 4000 ml = 255 around
// 128; anything else: the 1st-99th percentile span to 10-245); returns true
// when the percentile scaling was used.
bool scale_to_units(const double* x, long count, const std::string& unit, uint8_t* out);

// The 8192-sample window from start second start_s, resampled to 100 Hz and
// scaled (only the samples the window reaches are read); false with a
// reason when the channel is shorter than that or cannot be read.
bool window_from(const ImportChannel& c, long start_s, uint8_t* window, bool* percentile,
                 std::string* reason);

// The channel at 100 Hz from start second start_s to its end, scaled as a
// whole (read and resampled piece by piece); false with a reason when it
// ends before that second, is longer than MAX_STREAM_SAMPLES from there or
// cannot be read.
bool stream_from(const ImportChannel& c, long start_s, std::vector<uint8_t>* out, std::string* reason);

// "Semnal"/"Extern" on a chosen file: recognises a standard file, asks for
// the channel and the start second on the prompt line and fills window.
// With *percentile true the window was scaled by its percentiles.
ImportOutcome import_signal_file(const std::string& path, uint8_t* window, bool* percentile);

// The message that says a window was scaled by its percentiles.
extern const char ScaledMessage[];
