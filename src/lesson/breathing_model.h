// SPDX-License-Identifier: GPL-3.0-or-later
// The breathing of a lesson: a stream of samples made from a pattern and a
// seed, and the truth of every breath in it, known from the model's phases.
#pragma once
#include <cstdint>
#include <vector>

// What a lesson's breathing is like. Rates in resp/min, volumes in ml,
// times in seconds.
struct BreathingPattern {
  double rate_low = 12, rate_high = 16;
  double volume_low = 500, volume_high = 700;
  double ti_ratio = 0.4;        // inspiration over the whole breath
  bool irregular = false;       // every breath its own rate across the range
  double sigh_every = 0;        // a sigh (a breath of 2.5 times the volume) about this often
  double pause_length = 0;      // a pause after an expiration, of this length,
  double pause_every = 0;       // about this often
  double artefact_every = 0;    // a movement jolt inside an expiration, about this often
  double clipped_fraction = 0;  // the share of breaths too deep for the converter (cut at 255)
  double noise = 0;             // random noise, peak, in converter units
  double seconds = 600;         // the stream's length
};

// One breath of the model, in samples of the stream: it starts at the end of
// the previous expiration (or pause), peaks at the end of its inspiration and
// ends where the next begins. A pause after it belongs to its period.
struct ModelBreath {
  long start = 0, peak = 0, end = 0;
  double volume_ml = 0;  // the true volume, clipped or not
  bool sigh = false;
  bool clipped = false;  // its crest was cut at the converter's top
  double pause = 0;      // seconds of pause at its end (0: none)
};

struct BreathingTruth {
  std::vector<ModelBreath> breaths;
  std::vector<long> artefacts;  // the samples where a jolt peaks
};

// Makes the stream (100 samples a second, 0..255) and its truth. The same
// pattern and seed give the same bytes on every machine.
void make_breathing(const BreathingPattern& p, uint32_t seed, std::vector<uint8_t>* samples,
                    BreathingTruth* truth);

// What the model says of the whole breaths inside a window of the stream.
struct WindowTruth {
  int breaths = 0;
  double freq_mean = 0, freq_max = 0, freq_min = 0;        // resp/min
  double period_longest = 0;                               // s
  double volume_mean = 0, volume_max = 0, volume_min = 0;  // ml
  double pause_longest = 0;                                // s
  int clipped = 0, sighs = 0, artefacts = 0;
};
WindowTruth window_truth(const BreathingTruth& t, long start, long length);

// Where a recording of length samples lies in the stream: the start whose
// samples differ least from it (a recording may hold a few samples the
// clock stepped over); -1 when none is within a few percent of the samples.
long locate_recording(const uint8_t* recording, long length, const std::vector<uint8_t>& stream);
