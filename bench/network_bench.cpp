// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the forward pass and of the 8192-point spectrum transform, each
// beside a library doing the same work (FANN's fann_run in double precision
// on the same layers, FFTW's real transform), with the ratios printed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "analysis/fourier.h"
#include "analysis/signal.h"
#include "analysis/transform.h"
#include "bench_flags.h"
#include "network/creation.h"
#include "network/forward.h"
#include "network/storage.h"
#include "platform/graphics.h"
#include "platform/session.h"

#if __has_include(<doublefann.h>)
#include <doublefann.h>
// Set only when the header is found. It guards both the FANN benchmark and its registration;
// without it main finds no FANN times and prints no forward ratios.
#define BENCH_HAVE_FANN 1
#endif
#if __has_include(<fftw3.h>)
#include <fftw3.h>
#define BENCH_HAVE_FFTW 1
#endif

namespace {

struct Topology {
  int inputs, hidden1, hidden2, outputs;
};
// An index into this table is the benchmark's argument and the suffix of its name, so
// DenseRange(0, 2) and the names in main must match its order and length.
const Topology Topologies[] = {{32, 10, 8, 11}, {64, 20, 10, 11}, {512, 64, 32, 11}};
constexpr int SPECTRUM_POINTS = 8192;

// Defines the program's network with random weights and a random input.
void define_network(const Topology& t) {
  // Google Benchmark may call a benchmark function several times while it settles the iteration
  // count, so the network of an earlier call or topology is released before the sizes change.
  if (network_defined == 1) network_release();
  net.n_inputs = static_cast<int16_t>(t.inputs);
  net.n_hidden1 = static_cast<int16_t>(t.hidden1);
  net.n_hidden2 = static_cast<int16_t>(t.hidden2);
  net.n_outputs = static_cast<int16_t>(t.outputs);
  network_defined = 1;
  std::srand(1);
  if (!network_reserve()) std::abort();
  network_randomize();
  // Fills the input layer that forward_pass starts from, once and outside the timed loop, with
  // values from 0 to 1.
  for (int i = 0; i < t.inputs; ++i) net.act0[i] = std::rand() / static_cast<double>(RAND_MAX);
}

void BM_forward_pass(benchmark::State& state) {
  define_network(Topologies[state.range(0)]);
  for (auto _ : state) {
    forward_pass();
    benchmark::DoNotOptimize(net.act3[0]);
  }
}

#ifdef BENCH_HAVE_FANN
void BM_fann_run(benchmark::State& state) {
  const Topology& t = Topologies[state.range(0)];
  struct fann* ann = fann_create_standard(4, t.inputs, t.hidden1, t.hidden2, t.outputs);
  fann_set_activation_function_hidden(ann, FANN_SIGMOID);
  fann_set_activation_function_output(ann, FANN_SIGMOID);
  fann_set_activation_steepness_hidden(ann, 0.5);  // 1 / (1 + exp(-x)), as the program's
  fann_set_activation_steepness_output(ann, 0.5);
  fann_randomize_weights(ann, -0.5f, 0.5f);
  std::vector<fann_type> input(t.inputs);
  for (auto& v : input) v = std::rand() / static_cast<fann_type>(RAND_MAX);
  for (auto _ : state) {
    // The output array belongs to the FANN network: it is not freed here and must not be used
    // after fann_destroy.
    fann_type* out = fann_run(ann, input.data());
    benchmark::DoNotOptimize(out[0]);
  }
  fann_destroy(ann);
}
#endif

void BM_spectrum_transform(benchmark::State& state) {
  std::vector<double> source(SPECTRUM_POINTS), v(SPECTRUM_POINTS);
  for (auto& x : source) x = std::rand() % 256 - 128.0;
  for (auto _ : state) {
    // The transform works in place, so the samples are restored before each pass; otherwise it
    // would transform its own output. The copy is timed, as it is in the FFTW benchmark.
    v = source;
    spectrum_transform(nullptr, SPECTRUM_POINTS, v.data());
    benchmark::DoNotOptimize(v[1]);
  }
}

#ifdef BENCH_HAVE_FFTW
void BM_fftw_r2c(benchmark::State& state) {
  std::vector<double> source(SPECTRUM_POINTS), in(SPECTRUM_POINTS);
  // The spectrum of a real signal is symmetric, so FFTW returns only 8192 / 2 + 1 = 4097 complex
  // values.
  std::vector<fftw_complex> out(SPECTRUM_POINTS / 2 + 1);
  // Planning with FFTW_MEASURE overwrites both arrays, so the samples are kept in source. The plan
  // holds pointers to in and out, so neither may be reallocated; copying source into in keeps its
  // storage because the sizes match.
  fftw_plan plan = fftw_plan_dft_r2c_1d(SPECTRUM_POINTS, in.data(), out.data(), FFTW_MEASURE);
  for (auto& x : source) x = std::rand() % 256 - 128.0;
  for (auto _ : state) {
    in = source;
    fftw_execute(plan);
    benchmark::DoNotOptimize(out[1][0]);
  }
  fftw_destroy_plan(plan);
}
#endif

// A breathing-like signal of 8192 samples with noise, as the precise filter gets it.
std::vector<uint8_t> filter_signal(void) {
  std::vector<uint8_t> s(SIGNAL_SAMPLES);
  std::srand(7);
  for (int j = 0; j < SIGNAL_SAMPLES; ++j)
    s[j] = static_cast<uint8_t>(128 + 60 * std::sin(2 * M_PI * 0.25 * j / 100) + std::rand() % 21 - 10);
  return s;
}

// The precise filter as "Filtrare precisa" runs it: the transform of the
// signal, the significant band through "fourier.tmp" (in the current
// directory: the bench works in a scratch directory) and back.
void BM_precise_filter(benchmark::State& state) {
  TheSession.headless = true;
  graphics_set_mode_height(480);
  graphics_reset();
  const std::vector<uint8_t> source = filter_signal();
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), AnalysisSignal);
    precise_filter_mode = 1;
    spectrum_transform(AnalysisSignal, SIGNAL_SAMPLES, nullptr);
    precise_filter_mode = 0;
    benchmark::DoNotOptimize(AnalysisSignal[1]);
  }
  if (precise_filter_failed) state.SkipWithError("fourier.tmp failed");
}

#ifdef BENCH_HAVE_FFTW
// The same filter with FFTW: r2c, the bins up to the last one above a
// hundredth of the largest amplitude kept, c2r, the samples rounded back.
void BM_fftw_filter(benchmark::State& state) {
  const int n = SIGNAL_SAMPLES;
  std::vector<double> in(n), back(n);
  std::vector<fftw_complex> spectrum(n / 2 + 1);
  fftw_plan forward = fftw_plan_dft_r2c_1d(n, in.data(), spectrum.data(), FFTW_MEASURE);
  fftw_plan inverse = fftw_plan_dft_c2r_1d(n, spectrum.data(), back.data(), FFTW_MEASURE);
  const std::vector<uint8_t> source = filter_signal();
  std::vector<uint8_t> out(n);
  for (auto _ : state) {
    for (int j = 0; j < n; ++j) in[j] = source[j] - 128.0;
    fftw_execute(forward);
    // Squared amplitudes against the squared threshold: no square root.
    double top = 0;
    for (int k = 0; k < n / 2; ++k)
      top = std::max(top, spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1]);
    int bins = 1;
    for (int k = 0; k < n / 2; ++k)
      if (spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1] > top / 10000) bins = k + 1;
    for (int k = bins; k <= n / 2; ++k) spectrum[k][0] = spectrum[k][1] = 0;
    fftw_execute(inverse);
    for (int j = 0; j < n; ++j) out[j] = static_cast<uint8_t>(std::clamp(back[j] / n + 128.5, 0.0, 255.0));
    benchmark::DoNotOptimize(out[1]);
  }
  fftw_destroy_plan(forward);
  fftw_destroy_plan(inverse);
}
#endif

BENCHMARK(BM_forward_pass)->DenseRange(0, 2);
#ifdef BENCH_HAVE_FANN
BENCHMARK(BM_fann_run)->DenseRange(0, 2);
#endif
BENCHMARK(BM_spectrum_transform);
BENCHMARK(BM_precise_filter);
#ifdef BENCH_HAVE_FFTW
BENCHMARK(BM_fftw_r2c);
BENCHMARK(BM_fftw_filter);
#endif

// The console report, keeping every run's time per iteration by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    // Real time per iteration in the run's unit, nanoseconds here since no benchmark sets another;
    // a repeated name keeps its last time.
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

// Prints ours / theirs for a pair of runs found in the report.
void print_ratio(const RatioReporter& r, const std::string& ours, const std::string& theirs,
                 const char* what) {
  auto a = r.times.find(ours), b = r.times.find(theirs);
  // A filter or an absent library can leave either side without a time; the pair is then skipped.
  if (a == r.times.end() || b == r.times.end()) return;
  std::printf("%-26s %10.1f ns / %10.1f ns = %6.2f\n", what, a->second, b->second, a->second / b->second);
}

}  // namespace

int main(int argc, char** argv) {
  if (benchmark_flags_refused(&argc, argv)) return 2;
  // The precise filter's "fourier.tmp" goes to a scratch directory.
  char scratch[] = "/tmp/respiro-network-bench-XXXXXX";
  if (!mkdtemp(scratch) || chdir(scratch) != 0) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratio (respiro / library), time per call:\n");
  const char* names[] = {"forward 32-10-8-11", "forward 64-20-10-11", "forward 512-64-32-11"};
  for (int i = 0; i < 3; ++i) {
    std::string arg = "/" + std::to_string(i);
    print_ratio(reporter, "BM_forward_pass" + arg, "BM_fann_run" + arg, names[i]);
  }
  print_ratio(reporter, "BM_spectrum_transform", "BM_fftw_r2c", "spectrum 8192 / FFTW r2c");
  print_ratio(reporter, "BM_precise_filter", "BM_fftw_filter", "precise filter / FFTW");
  std::remove((std::string(scratch) + "/" + FOURIER_SCRATCH).c_str());
  rmdir(scratch);
  if (network_defined == 1) network_release();
  benchmark::Shutdown();
  return 0;
}
