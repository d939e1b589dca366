// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson's breathing model: raised-cosine inspirations and expirations
// around a constant end-expiratory level, with sighs, pauses, jolts,
// clipping and noise as the pattern asks.
#include "lesson/breathing_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/signal.h"

namespace {

constexpr double PI = 3.14159265358979323846;
// With 4000 ml across the full scale, one ml is 0.06375 units, so a 500 ml breath rises about 32
// units.
constexpr double UNITS_PER_ML = 255.0 / SIGNAL_FULL_SCALE_ML;
constexpr double SIGH_VOLUME = 2.5, SIGH_PERIOD = 1.5;
constexpr double JITTER = 0.04;      // a regular breathing's breath-to-breath spread
constexpr double JOLT_UNITS = 35.0;  // a movement jolt's height
constexpr int JOLT_SAMPLES = 30;     // and its width
constexpr double LOWEST_LEVEL = 10.0;

// A small generator of its own (xorshift64*), so the stream is the same on
// every machine and the program's rand() sequence is left alone.
struct Random {
  uint64_t state;
  explicit Random(uint32_t seed) : state(0x9E3779B97F4A7C15ULL ^ (uint64_t(seed) * 0xD1B54A32D192ED03ULL)) {
    // A zero state would stay zero through every shift and xor, and the generator would return 0
    // forever.
    if (state == 0) state = 1;
  }
  double next() {  // uniform in [0, 1)
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // The top 53 bits of the product over 2^53: each value fits a double exactly and 1.0 is never
    // reached.
    return double((state * 0x2545F4914F6CDD1DULL) >> 11) / 9007199254740992.0;
  }
  double between(double a, double b) { return a + (b - a) * next(); }
};

// Something that happens about every `every` seconds, first at a random phase.
struct Recurring {
  double every = 0, due = 0;
  void start(double e, Random& r) {
    every = e;
    due = e > 0 ? r.between(0.3, 1.0) * e : 0;
  }
  // Asking has a side effect: a true answer sets the next due time, counted from t and not from
  // the missed due time. With every = 60, an event due at 60 but asked for at 61.5 comes due again
  // at 121.5.
  bool now(double t) {
    if (every <= 0 || t < due) return false;
    due = t + every;
    return true;
  }
};

// The end-expiratory level: the usual breath centred on the zero line.
double trough_level(const BreathingPattern& p) {
  double usual = (p.volume_low + p.volume_high) / 2 * UNITS_PER_ML;
  // Volumes of 400 to 600 ml average 31.9 units, so the level is 128 - 15.9 = 112.1; very large
  // breaths stop at LOWEST_LEVEL.
  return std::max(LOWEST_LEVEL, SIGNAL_ZERO - usual / 2);
}

// Draws one breath's period (s) and volume (ml) and its kind.
ModelBreath draw_breath(const BreathingPattern& p, Random& r, double base_rate, double level, bool sigh,
                        double* period) {
  ModelBreath b;
  double rate =
      p.irregular ? r.between(p.rate_low, p.rate_high) : base_rate * (1 + r.between(-JITTER, JITTER));
  *period = 60.0 / rate;
  b.volume_ml = r.between(p.volume_low, p.volume_high);
  if (p.clipped_fraction > 0 && r.next() < p.clipped_fraction) {
    // The volume is worked back from the room above the level, so the peak overshoots 255 by 20 to
    // 60 % of that room. This branch wins over a sigh due at the same breath.
    b.volume_ml = (255 - level) * r.between(1.2, 1.6) / UNITS_PER_ML;
  } else if (sigh) {
    b.volume_ml *= SIGH_VOLUME;
    *period *= SIGH_PERIOD;
    b.sigh = true;
  }
  return b;
}

// Writes a breath's inspiration and expiration from its start.
void draw_wave(std::vector<double>& x, const ModelBreath& b, double level) {
  double amplitude = b.volume_ml * UNITS_PER_ML;
  // The pause is taken off the expiration; its samples keep the level that x was filled with.
  long ti = b.peak - b.start, te = b.end - std::lround(b.pause * SIGNAL_RATE) - b.peak;
  // The rise stops one sample short of the peak; the fall below writes the peak itself at i = 0
  // with full amplitude, so the halves join without a step.
  for (long i = 0; i < ti && b.start + i < long(x.size()); ++i)
    x[b.start + i] = level + amplitude * (1 - std::cos(PI * i / ti)) / 2;
  for (long i = 0; i < te && b.peak + i < long(x.size()); ++i)
    x[b.peak + i] = level + amplitude * (1 + std::cos(PI * i / te)) / 2;
}

// Adds a jolt peaking at sample c.
void add_jolt(std::vector<double>& x, long c) {
  // At i = -15 and 15 the cosine is -1 and the jolt adds nothing, so it blends into the wave at
  // both ends.
  for (int i = -JOLT_SAMPLES / 2; i <= JOLT_SAMPLES / 2; ++i) {
    long k = c + i;
    if (k >= 0 && k < long(x.size())) x[k] += JOLT_UNITS * (1 + std::cos(2 * PI * i / JOLT_SAMPLES)) / 2;
  }
}

}  // namespace

void make_breathing(const BreathingPattern& p, uint32_t seed, std::vector<uint8_t>* samples,
                    BreathingTruth* truth) {
  Random r(seed);
  long total = std::lround(std::clamp(p.seconds, 1.0, 3600.0) * SIGNAL_RATE);
  double level = trough_level(p);
  std::vector<double> x(total, level);
  truth->breaths.clear();
  truth->artefacts.clear();
  double base_rate = r.between(p.rate_low, p.rate_high);
  Recurring sighs, pauses, jolts;
  sighs.start(p.sigh_every, r);
  // A pause length given without an interval recurs about every 60 s.
  pauses.start(p.pause_every > 0 ? p.pause_every : (p.pause_length > 0 ? 60 : 0), r);
  jolts.start(p.artefact_every, r);
  long at = 0;
  while (true) {
    double t = at / SIGNAL_RATE, period = 0;
    ModelBreath b = draw_breath(p, r, base_rate, level, sighs.now(t), &period);
    b.start = at;
    // At least one sample for each half keeps peak and end apart and makes the loop advance.
    b.peak = at + std::max(1L, std::lround(period * p.ti_ratio * SIGNAL_RATE));
    b.end = at + std::max(b.peak - at + 1, std::lround(period * SIGNAL_RATE));
    b.clipped = level + b.volume_ml * UNITS_PER_ML > 255;
    // Taken before a pause lengthens the breath, so the jolt falls on the moving part of the
    // expiration.
    long expiration_middle = (b.peak + b.end) / 2;
    if (p.pause_length > 0 && pauses.now(t)) {
      b.pause = p.pause_length;
      b.end += std::lround(p.pause_length * SIGNAL_RATE);
    }
    // A breath that would not fit whole is neither drawn nor recorded; the tail stays at the
    // level.
    if (b.end > total) break;
    draw_wave(x, b, level);
    if (jolts.now(t)) {
      // Must follow draw_wave, which assigns its samples and would erase the jolt.
      add_jolt(x, expiration_middle);
      truth->artefacts.push_back(expiration_middle);
    }
    truth->breaths.push_back(b);
    at = b.end;
  }
  samples->resize(total);
  for (long i = 0; i < total; ++i) {
    // Noise is drawn after all breaths, so changing its strength leaves the breaths of a seed as
    // they were.
    double v = x[i] + (p.noise > 0 ? r.between(-p.noise, p.noise) : 0.0);
    (*samples)[i] = static_cast<uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
  }
}

WindowTruth window_truth(const BreathingTruth& t, long start, long length) {
  WindowTruth w;
  double period_sum = 0, shortest = 1e9, volume_sum = 0;
  w.volume_min = 1e9;
  for (const ModelBreath& b : t.breaths) {
    // A breath cut by either edge of the window is left out; one ending exactly at its end counts.
    if (b.start < start || b.end > start + length) continue;
    double period = (b.end - b.start) / SIGNAL_RATE;
    ++w.breaths;
    period_sum += period;
    shortest = std::min(shortest, period);
    w.period_longest = std::max(w.period_longest, period);
    volume_sum += b.volume_ml;
    w.volume_max = std::max(w.volume_max, b.volume_ml);
    w.volume_min = std::min(w.volume_min, b.volume_ml);
    w.pause_longest = std::max(w.pause_longest, b.pause);
    w.clipped += b.clipped;
    w.sighs += b.sigh;
  }
  for (long a : t.artefacts) w.artefacts += a >= start && a < start + length;
  // Without a whole breath the 1e9 starting values must not get out, nor the divisions below run.
  if (w.breaths == 0) return WindowTruth{};
  // Breaths over their total time, not the mean of the rates: periods of 3 and 6 s give 13.3 per
  // minute, not 15.
  w.freq_mean = 60.0 * w.breaths / period_sum;
  w.freq_max = 60.0 / shortest;
  w.freq_min = 60.0 / w.period_longest;
  w.volume_mean = volume_sum / w.breaths;
  return w;
}

long locate_recording(const uint8_t* recording, long length, const std::vector<uint8_t>& stream) {
  long n = long(stream.size());
  if (length <= 0 || n < length) return -1;
  constexpr int PROBES = 128;
  // For 8192 samples the step is 64, giving 128 probes; more than 8 mismatches among them drop an
  // offset before the full comparison.
  long step = std::max(1L, length / PROBES);
  long best = -1, best_misses = length + 1;
  for (long s = 0; s + length <= n; ++s) {
    int probe_misses = 0;
    for (long i = 0; i < length && probe_misses <= 8; i += step)
      probe_misses += stream[s + i] != recording[i];
    if (probe_misses > 8) continue;
    long misses = 0;
    // Counting stops once the best so far is equalled, so among equal offsets the earliest stays.
    for (long i = 0; i < length && misses < best_misses; ++i) misses += stream[s + i] != recording[i];
    if (misses < best_misses) best_misses = misses, best = s;
  }
  // Up to 3 % of the samples may differ: 245 of 8192.
  return best >= 0 && best_misses * 100 <= length * 3 ? best : -1;
}
