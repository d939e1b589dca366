// SPDX-License-Identifier: GPL-3.0-or-later
// The precise filter: any signal goes through its spectrum, "fourier.tmp"
// and back without a memory error, and leaves a signal behind.
#include <cstring>

#include "analysis/fourier.h"
#include "analysis/signal.h"
#include "analysis/transform.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start();
  if (size < 1) return 0;
  // The input, repeated, is the signal.
  for (size_t at = 0; at < SIGNAL_SAMPLES; at += size)
    std::memcpy(AnalysisSignal + at, data, at + size <= SIGNAL_SAMPLES ? size : SIGNAL_SAMPLES - at);
  precise_filter_failed = 0;
  precise_filter_mode = 1;
  spectrum_transform(AnalysisSignal, SIGNAL_SAMPLES, nullptr);
  precise_filter_mode = 0;
  if (precise_filter_failed) fuzz_fail("the precise filter could not use its scratch file");
  return 0;
}
