// SPDX-License-Identifier: GPL-3.0-or-later
// Synthetic breathing windows with their truth.
#include "support/breathing_cases.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr int N = 8192;
constexpr double ML_PER_UNIT = 4000.0 / 255.0;
constexpr double DEPTH = 80;              // units, trough to crest
constexpr double EXPIRATION_FALL = 0.75;  // of the expiration; the rest dwells at the trough

// One breath: its start, length, the level it rises from, its rise and the level it falls to.
struct Breath {
  double start, period, base, rise, next_base;
  double hold = 0;  // samples held at the trough after the breath's own dwell (within period)
};

// The value of a breath at t samples from its start: a half-cosine rise
// over Ti, a half-cosine fall over most of the expiration, then a dwell.
double breath_value(const Breath& b, double t, double ti) {
  double shape = b.period - b.hold, rise = ti * shape, fall = EXPIRATION_FALL * (shape - rise);
  if (t < rise) return b.base + b.rise * 0.5 * (1 - std::cos(M_PI * t / rise));
  double top = b.base + b.rise;
  if (t < rise + fall)
    return b.next_base + (top - b.next_base) * 0.5 * (1 + std::cos(M_PI * (t - rise) / fall));
  return b.next_base;
}

// The periods and depths of the breaths of a case, from a breath before sample 0 to beyond the end.
std::vector<Breath> breaths_of(const BreathingCase& c) {
  std::vector<Breath> v;
  double period = 6000.0 / c.rate;
  std::mt19937 random(static_cast<unsigned>(c.rate * 100 + c.ti * 10));
  std::uniform_real_distribution<double> jitter(0.75, 1.25), depth_jitter(0.8, 1.2);
  double t = -0.37 * period;
  int middle = static_cast<int>(N / period / 2);
  bool paused = false;
  for (int k = 0; t < N; ++k) {
    Breath b{t, period, 0, DEPTH, 0};
    switch (c.variant) {
      case VARIANT_SHORT_BETWEEN_LONG: b.period = (k % 3 == 2 ? 0.6 : 1.2) * period; break;
      case VARIANT_SIGH:
        if (k == middle) b.period *= 1.5, b.rise *= 2.5;
        break;
      case VARIANT_RATE_STEP:
        if (t >= N / 2) b.period = c.rate > 30 ? period * 1.5 : period / 1.5;
        break;
      case VARIANT_SMALL: b.rise = DEPTH / 10; break;
      case VARIANT_IRREGULAR:
        b.period *= jitter(random);
        b.rise *= depth_jitter(random);
        break;
      default: break;
    }
    if (c.variant == VARIANT_PAUSE && !paused && t + b.period >= 2500) {
      b.period += 2000;  // the dwell at the end of this breath lasts 20 s longer
      b.hold = 2000;
      paused = true;
    }
    v.push_back(b);
    t += b.period;
  }
  // The levels: centred on 128; clipped crests reach 15 units beyond 255.
  for (size_t k = 0; k < v.size(); ++k) {
    if (c.variant == VARIANT_CLIPPED) {
      v[k].rise = 100;
      v[k].base = k % 10 == 1 || k % 10 == 4 || k % 10 == 7 ? 170 : 140;
    } else {
      v[k].base = 128 - v[k].rise / 2;
    }
  }
  for (size_t k = 0; k < v.size(); ++k) v[k].next_base = k + 1 < v.size() ? v[k + 1].base : v[k].base;
  return v;
}

}  // namespace

const char* const BreathingVariantNames[VARIANT_COUNT] = {
    "Clean", "ShortBetweenLong", "Sigh",     "RateStep", "Pause", "Clipped", "Mains",
    "Small", "UpsideDown",       "Irregular"};

void PrintTo(const BreathingCase& c, std::ostream* os) {
  *os << c.rate << "/min Ti/Ttot " << c.ti << " " << BreathingVariantNames[c.variant];
}

std::string breathing_case_name(const BreathingCase& c) {
  return "Rate" + std::to_string(static_cast<int>(c.rate)) + "Ti" + std::to_string(std::lround(c.ti * 10)) +
         BreathingVariantNames[c.variant];
}

std::vector<BreathingCase> breathing_table(void) {
  std::vector<BreathingCase> v;
  for (double rate : {3.0, 6.0, 10.0, 15.0, 20.0, 30.0, 45.0, 60.0})
    for (double ti : {0.3, 0.4, 0.5})
      for (int variant = 0; variant < VARIANT_COUNT; ++variant)
        v.push_back({rate, ti, static_cast<BreathingVariant>(variant)});
  return v;
}

PlacedBreathing place_breathing(const BreathingCase& c) {
  PlacedBreathing p;
  std::vector<Breath> v = breaths_of(c);
  std::mt19937 random(11);
  std::normal_distribution<double> gauss(0, 0.7);
  p.samples.resize(N);
  size_t k = 0;
  for (int i = 0; i < N; ++i) {
    while (k + 1 < v.size() && v[k + 1].start <= i) ++k;
    double x = breath_value(v[k], i - v[k].start, c.ti) + gauss(random);
    if (c.variant == VARIANT_MAINS) x += 6 * std::sin(2 * M_PI * 49.8 * i / 100.0 + 0.3);
    long s = std::clamp(std::lround(x), 0L, 255L);
    p.samples[i] = static_cast<uint8_t>(c.variant == VARIANT_UPSIDE_DOWN ? 255 - s : s);
  }
  double period_sum = 0, swing_sum = 0;
  // Upside down the troughs are the crests, and a breath runs from crest to crest.
  bool flip = c.variant == VARIANT_UPSIDE_DOWN;
  auto crest = [&](size_t j) { return v[j].start + c.ti * (v[j].period - v[j].hold); };
  for (size_t j = 0; j + 1 < v.size(); ++j) {
    const Breath& b = v[j];
    // Every trough whose whole neighbourhood lies inside is placed.
    double dwell =
        j > 0 ? v[j - 1].start + (c.ti + EXPIRATION_FALL * (1 - c.ti)) * (v[j - 1].period - v[j - 1].hold)
              : b.start;
    double at = flip ? crest(j) : b.start;
    double from = flip ? at - 0.12 * b.period : dwell - 0.1 * b.period,
           to = at + (flip ? 0.12 : 0.15) * b.period;
    if (from > 0 && to < N - 1) {
      p.troughs.push_back(at);
      p.dwells.push_back(from);
      p.ends.push_back(to);
    }
    double end = flip ? crest(j + 1) : b.start + b.period;
    if (at < 1 || end > N - 1) continue;
    period_sum += end - at;
    swing_sum += (b.rise + (b.base + b.rise - b.next_base)) / 2;
    ++p.breaths;
  }
  p.rate = p.breaths * 6000.0 / period_sum;
  p.volume_ml = swing_sum / p.breaths * ML_PER_UNIT;
  return p;
}

BreathMatch match_breaths(const PlacedBreathing& p, const int16_t* minima, int capacity) {
  BreathMatch m;
  std::vector<int> located;
  for (int i = 0; i < capacity && minima[i] != 0; ++i) located.push_back(minima[i]);
  std::vector<bool> used(located.size(), false);
  m.placed = static_cast<int>(p.troughs.size());
  for (size_t k = 0; k < p.troughs.size(); ++k) {
    for (size_t j = 0; j < located.size(); ++j) {
      if (used[j] || located[j] < p.dwells[k] || located[j] > p.ends[k]) continue;
      used[j] = true;
      ++m.found;
      break;
    }
  }
  // A minimum unmatched between the first and the last placed trough is invented (beyond them lie
  // the troughs cut by the edges, which are not judged).
  for (size_t j = 0; j < located.size(); ++j)
    m.invented += !used[j] && located[j] > p.dwells.front() && located[j] < p.ends.back();
  return m;
}
