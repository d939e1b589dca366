// SPDX-License-Identifier: GPL-3.0-or-later
// The lab's sample recordings: made by tools/make_recording, and a lab
// subject that breathes like one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/signal.h"
#include "support/run.h"

namespace {

constexpr int RATE = 100;  // samples per second
constexpr double ML_PER_UNIT = 4000.0 / 255.0;

std::string lab(const char* name) { return read_file(source_dir() + "/lab/" + name); }

TEST(Recordings, ToolMakesTheLabFiles) {
  std::string tool = RESPIRO_BIN;
  tool = tool.substr(0, tool.rfind('/')) + "/make_recording";
  ScratchDir dir;
  std::string command = "'" + tool + "' '" + dir.file("demo.sim") + "' '" + dir.file("demo.dat") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::string sim = lab("demo.sim"), dat = lab("demo.dat");
  EXPECT_GE(sim.size(), 180u * RATE);  // three minutes or more
  EXPECT_EQ(dat.size(), static_cast<size_t>(SIGNAL_SAMPLES));
  EXPECT_TRUE(read_file(dir.file("demo.sim")) == sim) << "lab/demo.sim is not what the tool makes";
  EXPECT_TRUE(read_file(dir.file("demo.dat")) == dat) << "lab/demo.dat is not what the tool makes";
}

// One breath found in a signal: trough to next trough, its peak between.
struct FoundBreath {
  double rate_per_min, volume_ml;
};

// The breaths of a signal: troughs and peaks of its one-second-wide moving
// average that are the extremes of two seconds around them.
std::vector<FoundBreath> find_breaths(const std::vector<double>& s) {
  const int n = static_cast<int>(s.size()), w = RATE;
  std::vector<int> troughs, peaks;
  for (int i = w; i < n - w; ++i) {
    bool lowest = true, highest = true;
    for (int j = i - w; j <= i + w && (lowest || highest); ++j) {
      if (s[j] < s[i] || (s[j] == s[i] && j < i)) lowest = false;
      if (s[j] > s[i] || (s[j] == s[i] && j < i)) highest = false;
    }
    if (lowest) troughs.push_back(i);
    if (highest) peaks.push_back(i);
  }
  std::vector<FoundBreath> out;
  for (size_t k = 0; k + 1 < troughs.size(); ++k) {
    for (int p : peaks) {
      if (p > troughs[k] && p < troughs[k + 1]) {
        out.push_back({6000.0 / (troughs[k + 1] - troughs[k]), (s[p] - s[troughs[k]]) * ML_PER_UNIT});
        break;
      }
    }
  }
  return out;
}

TEST(Recordings, DemoSubjectBreathesLikeALabSubject) {
  std::string sim = lab("demo.sim");
  ASSERT_GE(sim.size(), 180u * RATE);
  std::vector<double> raw(sim.size()), smooth(sim.size());
  for (size_t i = 0; i < sim.size(); ++i) raw[i] = static_cast<unsigned char>(sim[i]);
  const int h = RATE / 2;
  double noise = 0, mean = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    size_t from = i < static_cast<size_t>(h) ? 0 : i - h, to = std::min(raw.size() - 1, i + h);
    double sum = 0;
    for (size_t j = from; j <= to; ++j) sum += raw[j];
    smooth[i] = sum / static_cast<double>(to - from + 1);
    noise += std::fabs(raw[i] - smooth[i]);
    mean += raw[i];
  }
  mean /= static_cast<double>(raw.size());
  EXPECT_NEAR(mean, SIGNAL_ZERO, 12.0);  // around the zero line

  std::vector<FoundBreath> breaths = find_breaths(smooth);
  ASSERT_GE(breaths.size(), 180u / 5);  // at least 12 breaths a minute
  double smallest = 1e9, largest = 0, rate_sum = 0, rate_sq = 0;
  for (const FoundBreath& b : breaths) {
    EXPECT_GE(b.rate_per_min, 11.5);
    EXPECT_LE(b.rate_per_min, 20.5);
    smallest = std::min(smallest, b.volume_ml);
    largest = std::max(largest, b.volume_ml);
    rate_sum += b.rate_per_min;
    rate_sq += b.rate_per_min * b.rate_per_min;
  }
  EXPECT_GE(smallest, 400.0);  // the moving average takes a little off the smallest breaths
  EXPECT_LE(smallest, 700.0);  // quiet breathing
  EXPECT_GE(largest, 2500.0);  // a deep breath near the vital capacity
  EXPECT_LE(largest, 3000.0);
  double rate_mean = rate_sum / static_cast<double>(breaths.size());
  double rate_sd = std::sqrt(rate_sq / static_cast<double>(breaths.size()) - rate_mean * rate_mean);
  EXPECT_GT(rate_sd, 0.5);                                  // breaths vary
  EXPECT_GT(noise / static_cast<double>(raw.size()), 0.2);  // sensor noise on the trace
}

}  // namespace
