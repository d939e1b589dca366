// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of the automatic analysis of one 8192-sample window (81.92 s):
// the spectrum rate, the matched smoothing and the breaths located.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/breathing.h"
#include "bench_flags.h"

namespace {

constexpr int N = 8192;

// Breathing at 16 a minute, 40 units deep, with a slow drift and a little
// ripple, as a recorded window looks.
std::vector<uint8_t> breathing_window(void) {
  std::vector<uint8_t> s(N);
  for (int i = 0; i < N; ++i) {
    double phase = 2 * M_PI * i * 16 / 6000.0;
    double v = 128 + 20 * std::sin(phase) + 5 * std::sin(2 * phase + 1) +
               10 * std::sin(2 * M_PI * i / 5000.0) + ((i * 7919) % 5) - 2;
    s[i] = static_cast<uint8_t>(std::lround(v));
  }
  return s;
}

void BM_AutomaticAnalysis(benchmark::State& state) {
  std::vector<uint8_t> s = breathing_window(), out(N);
  int16_t maxima[120], minima[120];
  int breaths = 0;
  for (auto _ : state) {
    double rate = automatic_smooth(s.data(), out.data(), N);
    breaths = locate_breaths(out.data(), N, rate, maxima, minima, 120);
    benchmark::DoNotOptimize(breaths);
  }
  state.counters["breaths"] = breaths;
}
BENCHMARK(BM_AutomaticAnalysis)->Unit(benchmark::kMillisecond);

// What "Calcul" computes after 'a': the analysis and its check (the spectrum
// rate shown, and the facts counted in the unfiltered signal).
void BM_AnalysisAndCheck(benchmark::State& state) {
  std::vector<uint8_t> s = breathing_window(), out(N);
  int16_t maxima[120], minima[120];
  for (auto _ : state) {
    double rate = automatic_smooth(s.data(), out.data(), N);
    benchmark::DoNotOptimize(locate_breaths(out.data(), N, rate, maxima, minima, 120));
    benchmark::DoNotOptimize(spectrum_rate(out.data(), N));
    benchmark::DoNotOptimize(signal_facts(s.data(), N).rate);
  }
}
BENCHMARK(BM_AnalysisAndCheck)->Unit(benchmark::kMillisecond);

void BM_SignalFacts(benchmark::State& state) {
  std::vector<uint8_t> s = breathing_window();
  for (auto _ : state) benchmark::DoNotOptimize(signal_facts(s.data(), N).rate);
}
BENCHMARK(BM_SignalFacts)->Unit(benchmark::kMillisecond);

void BM_SpectrumRate(benchmark::State& state) {
  std::vector<uint8_t> s = breathing_window();
  for (auto _ : state) benchmark::DoNotOptimize(spectrum_rate(s.data(), N));
}
BENCHMARK(BM_SpectrumRate)->Unit(benchmark::kMillisecond);

}  // namespace

RESPIRO_BENCHMARK_MAIN()
