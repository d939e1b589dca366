// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the forward pass and of the 8192-point spectrum transform, each
// beside a library doing the same work (FANN's fann_run in double precision
// on the same layers, FFTW's real transform), with the ratios printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "analysis/transform.h"
#include "bench_flags.h"
#include "network/creation.h"
#include "network/forward.h"
#include "network/storage.h"

#if __has_include(<doublefann.h>)
#include <doublefann.h>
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
const Topology Topologies[] = {{32, 10, 8, 11}, {64, 20, 10, 11}, {512, 64, 32, 11}};
constexpr int SPECTRUM_POINTS = 8192;

// Defines the program's network with random weights and a random input.
void define_network(const Topology& t) {
  if (network_defined == 1) network_release();
  net.n_inputs = static_cast<int16_t>(t.inputs);
  net.n_hidden1 = static_cast<int16_t>(t.hidden1);
  net.n_hidden2 = static_cast<int16_t>(t.hidden2);
  net.n_outputs = static_cast<int16_t>(t.outputs);
  network_defined = 1;
  std::srand(1);
  if (!network_reserve()) std::abort();
  network_randomize();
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
    v = source;
    spectrum_transform(nullptr, SPECTRUM_POINTS, v.data());
    benchmark::DoNotOptimize(v[1]);
  }
}

#ifdef BENCH_HAVE_FFTW
void BM_fftw_r2c(benchmark::State& state) {
  std::vector<double> source(SPECTRUM_POINTS), in(SPECTRUM_POINTS);
  std::vector<fftw_complex> out(SPECTRUM_POINTS / 2 + 1);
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

BENCHMARK(BM_forward_pass)->DenseRange(0, 2);
#ifdef BENCH_HAVE_FANN
BENCHMARK(BM_fann_run)->DenseRange(0, 2);
#endif
BENCHMARK(BM_spectrum_transform);
#ifdef BENCH_HAVE_FFTW
BENCHMARK(BM_fftw_r2c);
#endif

// The console report, keeping every run's time per iteration by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

// Prints ours / theirs for a pair of runs found in the report.
void print_ratio(const RatioReporter& r, const std::string& ours, const std::string& theirs,
                 const char* what) {
  auto a = r.times.find(ours), b = r.times.find(theirs);
  if (a == r.times.end() || b == r.times.end()) return;
  std::printf("%-26s %10.1f ns / %10.1f ns = %6.2f\n", what, a->second, b->second, a->second / b->second);
}

}  // namespace

int main(int argc, char** argv) {
  if (benchmark_flags_refused(&argc, argv)) return 2;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratio (respiro / library), time per call:\n");
  const char* names[] = {"forward 32-10-8-11", "forward 64-20-10-11", "forward 512-64-32-11"};
  for (int i = 0; i < 3; ++i) {
    std::string arg = "/" + std::to_string(i);
    print_ratio(reporter, "BM_forward_pass" + arg, "BM_fann_run" + arg, names[i]);
  }
  print_ratio(reporter, "BM_spectrum_transform", "BM_fftw_r2c", "spectrum 8192 / FFTW r2c");
  if (network_defined == 1) network_release();
  benchmark::Shutdown();
  return 0;
}
