// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic analysis of a breathing signal (100 samples per second,
// 8-bit): the rate seen in the spectrum, the smoothing matched to it and
// the location of one maximum and one minimum per breath. Nothing draws.
#pragma once
#include <complex>
#include <cstdint>
#include <vector>

constexpr double BREATHING_LOW_HZ = 0.05;  // 3 breaths a minute
constexpr double BREATHING_HIGH_HZ = 1.5;  // 90 breaths a minute
constexpr double SMALLEST_SWING = 0.3;     // of the median swing: less is not a breath

// The discrete Fourier transform of a (a power of two long) in place, inverse
// the unscaled inverse; public so that the tests can check it against FFTW.
void breathing_fft(std::vector<std::complex<double>>& a, bool inverse);

// The breathing rate (breaths per minute) seen in the spectrum of n samples:
// the median of the strongest peaks of overlapping 30-s spectra (each
// levelled, its power weighted by frequency, so that a drift or a sigh does
// not decide), refined on the spectrum of the whole signal; 0 when the signal
// holds no rhythm in 0.05..1.5 Hz standing clearly above the rest.
double spectrum_rate(const uint8_t* samples, int n);

// The smoothing of the automatic analysis: a zero-phase Gaussian low-pass
// whose cut-off (half power) lies at four times the breathing rate, at least
// 0.5 Hz, at most 3 Hz; out receives n samples. Returns the rate (breaths a
// minute) it was matched to: the spectrum's, or where the spectrum shows no
// clear rhythm (too few breaths in its 30-s pieces, or too irregular) the
// rate counted in the time domain when its periods are regular enough; 0 when
// the signal holds no breathing, and then out is a copy of samples.
double automatic_smooth(const uint8_t* samples, uint8_t* out, int n);

// Merges the smallest swing between two neighbouring extremes of smooth
// (signed sample indices: +i a maximum, -i a minimum, alternating) while it is
// below SMALLEST_SWING of the median swing: inside, both extremes go and their
// neighbours are taken again over the joined stretch; at either end only the
// outer extreme goes.
void merge_small_swings(const std::vector<double>& smooth, std::vector<int>& e);

// Locates the breaths of a (smoothed) signal whose rate is known: one
// extreme per half-breath, taken between the zero crossings of the signal
// band-passed around the rate, each swing smaller than SMALLEST_SWING of the
// median swing merged into its neighbours; no extreme at sample 0. Fills
// maxima and minima from the start (0 after the last; the last entry takes
// every extreme beyond capacity) and returns the number of complete breaths
// (minimum to minimum); 0, and both lists empty, when rate is 0 or no swing
// is a breath.
int locate_breaths(const uint8_t* samples, int n, double rate, int16_t* maxima, int16_t* minima,
                   int capacity);

// What the unfiltered signal shows, found in the time domain without the
// spectrum (the check's own estimate, independent of every filter).
struct SignalFacts {
  int breaths = 0;           // whole breaths counted (minimum to minimum)
  double rate = 0;           // their mean rate, resp/min; 0 when no breathing is seen
  double period_spread = 0;  // the periods' standard deviation over their mean (pauses left out)
  double swing_median = 0;   // the median half-swing (peak to trough) of the breaths, units
  double swing_mean = 0;     // the mean half-swing, units
  double pause_s = 0;        // the longest stretch held still, seconds
  double saturated_pct = 0;  // % of the samples in runs at 0 or 255
  double crest_dwell = 1;    // the median breath's time near its crest over its time near its troughs
  bool inverted = false;     // the breaths dwell at their crests as breathing dwells at the end of expiration
  bool rate_varies = false;  // the rate of one half of the window differs by more than a third
  double first_rate = 0, second_rate = 0;  // the rate in each half, resp/min (0: too few breaths there)
};
// The facts of n samples: a light smoothing (half power at 2.5 Hz, which
// passes a breath of 120 a minute), turning points with a hysteresis of 40 %
// of the typical swing, stretches held within 15 % of it, runs at the
// converter's ends.
SignalFacts signal_facts(const uint8_t* samples, int n);
