// SPDX-License-Identifier: GPL-3.0-or-later
// The signal path: any signal gives extremes inside the signal, indices that
// stay within their stored bounds, and the rapid filter runs over it at any
// half-width. (The precise filter, a hundred times slower, has a target of
// its own: precise_filter_fuzz.cpp.)
#include <cmath>
#include <cstring>

#include "analysis/filter.h"
#include "analysis/indices.h"
#include "analysis/signal.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start();
  if (size < 3) return 0;
  // Bytes 0 and 1: the rapid filter's half-width (0..4096); the rest,
  // repeated, is the signal.
  int half_width = ((data[0] << 8) | data[1]) % (RAPID_HALF_WIDTH_MAX + 1);
  const uint8_t* samples = data + 2;
  size_t n = size - 2;
  // The repeats are made by doubling what is filled already, a few copies
  // however short the input.
  size_t filled = n < SIGNAL_SAMPLES ? n : SIGNAL_SAMPLES;
  std::memcpy(AnalysisSignal, samples, filled);
  for (; filled < SIGNAL_SAMPLES; filled *= 2)
    std::memcpy(AnalysisSignal + filled, AnalysisSignal,
                2 * filled <= SIGNAL_SAMPLES ? filled : SIGNAL_SAMPLES - filled);

  mark_extremes();
  for (int e = 0; e < EXTREMES_MAX; ++e)
    if (MaximaList[e] < 0 || MaximaList[e] >= SIGNAL_SAMPLES || MinimaList[e] < 0 ||
        MinimaList[e] >= SIGNAL_SAMPLES)
      fuzz_fail("an extreme outside the signal");
  IndexValues v;
  if (compute_indices(&v)) {
    RespiratoryIndices r = round_indices(v);
    IndexValues back = stored_index_values(r);
    if (indices_storable(v) && std::fabs(back.volume_max - v.volume_max) > 1.0)
      fuzz_fail("a storable index was not kept");
  }

  static uint8_t smoothed[SIGNAL_SAMPLES];
  rapid_smooth(AnalysisSignal, smoothed, half_width);
  return 0;
}
