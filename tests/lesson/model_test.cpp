// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson's breathing model: the truth it gives is what its samples
// show, breath by breath, for every pattern a lesson can ask for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "analysis/signal.h"
#include "lesson/breathing_model.h"
#include "support/run.h"

namespace {

// Samples are bytes, so a full-scale volume spans 255 steps; a volume in millilitres times this
// factor is the height a breath should add to the level it starts from.
constexpr double UNITS_PER_ML = 255.0 / SIGNAL_FULL_SCALE_ML;

struct Pattern {
  const char* name;
  BreathingPattern p;
};
// GoogleTest finds this overload through the argument's namespace and prints the pattern's name in
// failures instead of the struct's raw bytes.
void PrintTo(const Pattern& c, std::ostream* os) { *os << c.name; }

// Captureless lambdas convert to this plain function pointer, so a table row names just the fields
// it changes. The 300 seconds are set before the change runs, so a row could still override them.
BreathingPattern with(void (*change)(BreathingPattern&)) {
  BreathingPattern p;
  p.seconds = 300;
  change(p);
  return p;
}

const Pattern Patterns[] = {
    {"Rest", with([](BreathingPattern&) {})},
    {"Fast", with([](BreathingPattern& p) { p.rate_low = 40, p.rate_high = 55; })},
    {"SlowIrregular", with([](BreathingPattern& p) { p.rate_low = 4, p.rate_high = 9, p.irregular = true; })},
    {"Sigh", with([](BreathingPattern& p) { p.sigh_every = 30; })},
    {"Pause", with([](BreathingPattern& p) { p.pause_length = 15, p.pause_every = 50; })},
    {"Artefact", with([](BreathingPattern& p) { p.artefact_every = 20; })},
    {"Clipping", with([](BreathingPattern& p) { p.clipped_fraction = 0.3; })},
};

class Model : public ::testing::TestWithParam<Pattern> {};

// The end-expiratory level the samples sit at between breaths.
int trough(const std::vector<uint8_t>& s, const BreathingTruth& t) { return s[t.breaths.front().start]; }

TEST_P(Model, EveryBreathOfTheTruthIsInTheSamples) {
  const BreathingPattern& p = GetParam().p;
  std::vector<uint8_t> s;
  BreathingTruth t;
  make_breathing(p, 1234, &s, &t);
  ASSERT_EQ(s.size(), size_t(p.seconds * 100));
  ASSERT_GT(t.breaths.size(), 5u);
  // Taken once, from the first breath, and compared with every later one, so a drifting baseline
  // fails too.
  int level = trough(s, t);
  for (size_t i = 0; i < t.breaths.size(); ++i) {
    const ModelBreath& b = t.breaths[i];
    SCOPED_TRACE(i);
    // The first breath has no predecessor. For the others, end is exclusive: it is the very sample
    // at which the next breath starts.
    if (i > 0) {
      EXPECT_EQ(b.start, t.breaths[i - 1].end) << "breaths follow each other";
    }
    EXPECT_LT(b.start, b.peak);
    EXPECT_LT(b.peak, b.end);
    EXPECT_EQ(s[b.start], level) << "a breath starts at the end-expiratory level";
    // Kept as an unlimited double: a crest above 255 is what marks a breath as clipped, while
    // exactly 255 does not.
    double crest = level + b.volume_ml * UNITS_PER_ML;
    EXPECT_EQ(b.clipped, crest > 255);
    if (b.clipped) {
      EXPECT_EQ(s[b.peak], 255);
    } else {
      EXPECT_NEAR(s[b.peak], crest, 1.0) << "the peak is the breath's volume above the level";
    }
    // Equal neighbours are allowed, since rounding to bytes and the ceiling at 255 both flatten a
    // rise.
    for (long k = b.start + 1; k < b.peak; ++k) EXPECT_GE(s[k], s[k - 1]) << "inspiration rises";
    // The pause is in seconds and closes the breath: 15 s are its last 1500 samples. Without a
    // pause the loop below does not run.
    long pause = std::lround(b.pause * 100);
    for (long k = b.end - pause; k < b.end; ++k) ASSERT_EQ(s[k], level) << "a pause stays at the level";
    if (b.sigh) {
      EXPECT_GE(b.volume_ml, 2.5 * p.volume_low);
    }
    // Sighs and clipped breaths are left out because their volumes may lie above the pattern's
    // ordinary range.
    if (!b.sigh && !b.clipped) {
      EXPECT_GE(b.volume_ml, p.volume_low);
      EXPECT_LE(b.volume_ml, p.volume_high);
    }
  }
  for (long a : t.artefacts) EXPECT_GT(s[a], s[a - 15] + 10) << "a jolt rises out of the expiration at " << a;
  // The checks from here on make sure that the pattern's feature really occurred; without them the
  // loops above could pass with no pause, sigh, jolt or clipped breath to look at.
  if (p.pause_length > 0) {
    EXPECT_GE(window_truth(t, 0, long(s.size())).pause_longest, p.pause_length);
  }
  if (p.sigh_every > 0) {
    EXPECT_GT(window_truth(t, 0, long(s.size())).sighs, 0);
  }
  if (p.artefact_every > 0) {
    EXPECT_FALSE(t.artefacts.empty());
  }
  if (p.clipped_fraction > 0) {
    EXPECT_GT(window_truth(t, 0, long(s.size())).clipped, 0);
  }
}

TEST_P(Model, AWindowsTruthCountsItsWholeBreathsOnly) {
  std::vector<uint8_t> s;
  BreathingTruth t;
  make_breathing(GetParam().p, 99, &s, &t);
  // The window opens 15 s into the recording, so breaths may straddle its edges.
  long start = 1500, length = SIGNAL_SAMPLES;
  WindowTruth w = window_truth(t, start, length);
  int inside = 0;
  double periods = 0, longest = 0, volumes = 0;
  // A breath counts when both ends fit; its end may equal the window's end, being exclusive.
  for (const ModelBreath& b : t.breaths)
    if (b.start >= start && b.end <= start + length) {
      ++inside;
      periods += (b.end - b.start) / 100.0;
      longest = std::max(longest, (b.end - b.start) / 100.0);
      volumes += b.volume_ml;
    }
  // Also guards the divisions below against zero.
  ASSERT_GT(inside, 0);
  EXPECT_EQ(w.breaths, inside);
  // The mean rate comes from the mean period, not from averaging rates: periods of 2 s and 4 s
  // give 60 * 2 / 6 = 20 per minute, not 22.5.
  EXPECT_NEAR(w.freq_mean, 60.0 * inside / periods, 1e-9);
  EXPECT_NEAR(w.period_longest, longest, 1e-9);
  EXPECT_NEAR(w.volume_mean, volumes / inside, 1e-9);
  EXPECT_GE(w.freq_mean, GetParam().p.rate_low * 0.5);
}

INSTANTIATE_TEST_SUITE_P(Patterns, Model, ::testing::ValuesIn(Patterns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelSeed, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers) {
  BreathingPattern p;
  p.noise = 2;
  p.sigh_every = 40;
  std::vector<uint8_t> a, b, c;
  BreathingTruth ta, tb, tc;
  make_breathing(p, 5, &a, &ta);
  make_breathing(p, 5, &b, &tb);
  make_breathing(p, 6, &c, &tc);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // A result file's seed replays its breathing on every later version:
  // the stream of seed 5 is fixed.
  uint64_t h = 1469598103934665603ULL;
  // Multiplying after each xor makes the result depend on the order of the bytes as well as their
  // values; the unsigned product wraps modulo 2^64.
  for (uint8_t v : a) h = (h ^ v) * 1099511628211ULL;
  EXPECT_EQ(h, 5782146373554989527ULL) << "fingerprint of the seed-5 stream";
}

TEST(ModelLocation, ARecordingIsFoundWhereItWasTakenEvenWithHeldSamples) {
  BreathingPattern p;
  p.noise = 1;
  std::vector<uint8_t> s;
  BreathingTruth t;
  make_breathing(p, 3, &s, &t);
  std::vector<uint8_t> rec(s.begin() + 1234, s.begin() + 1234 + SIGNAL_SAMPLES);
  // rec is a copy, so s stays intact and the search has to tolerate samples that no longer match
  // it.
  for (int k : {100, 2000, 5000, 8000}) rec[k] = rec[k - 1];  // samples the clock stepped over
  EXPECT_EQ(locate_recording(rec.data(), SIGNAL_SAMPLES, s), 1234);
  std::string demo = read_file(source_dir() + "/lab/demo.dat");
  // Stops here on a wrong size, since the search is told to read SIGNAL_SAMPLES bytes from this
  // buffer.
  ASSERT_EQ(demo.size(), size_t(SIGNAL_SAMPLES));
  EXPECT_EQ(locate_recording(reinterpret_cast<const uint8_t*>(demo.data()), SIGNAL_SAMPLES, s), -1)
      << "another breathing is not the lesson's";
}

}  // namespace
