// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of a training step: the bare update (copy of the example, forward
// pass, back-propagation with momentum), a whole step of the training run in
// speed ('v') and clarity ('c') mode (new random breath, update, training box;
// the step's picture is drawn when the screen is looked at, here once at the
// end of each run of STEPS_PER_RUN steps), and FANN's incremental fann_train
// in double precision (libdoublefann) on the same layers: sigmoid layers of
// steepness 0.5, which is FANN's spelling of the network's 1 / (1 + exp(-x)),
// learning rate 0.1 and momentum 0.9 as the network's Eta and Alfa. Runs on
// the framebuffer only, as in --headless. The whole step also with the
// frequency ('f') and combined ('c') input kinds. After the table, the ratios
// to FANN per topology, and of the kinds 'f' and 'c' to the time kind.
#include <benchmark/benchmark.h>
#include <doublefann.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_flags.h"
#include "breath/views.h"
#include "network/storage.h"
#include "network/training.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/session.h"
#include "ui/panel.h"
#include "ui/state.h"

namespace {

struct Topology {
  int16_t inputs, hidden1, hidden2, outputs;
};
const Topology TOPOLOGIES[] = {{32, 10, 8, 11}, {64, 20, 10, 11}, {512, 64, 32, 11}};
constexpr int EXAMPLE_POOL = 64;         // examples cycled through by the bare step
constexpr int32_t STEPS_PER_RUN = 1000;  // training steps per iteration of a whole-step benchmark (a run)

std::string topology_name(const Topology& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%d-%d-%d", t.inputs, t.hidden1, t.hidden2, t.outputs);
  return text;
}

// A headless main screen and a fresh network with random weights in -0.5 .. 0.5.
void make_network(const Topology& t) {
  TheSession.headless = true;
  graphics_set_mode_height(480);
  graphics_reset();
  cleardevice();
  draw_main_screen();
  if (network_defined == 1) network_release();
  heap_set_budget(9999999);
  net = Network{};
  net.n_inputs = t.inputs;
  net.n_hidden1 = t.hidden1;
  net.n_hidden2 = t.hidden2;
  net.n_outputs = t.outputs;
  net.alpha = 0.9;
  net.eta = 0.1;
  network_defined = 1;
  if (!network_reserve()) std::abort();
  std::srand(1);
  auto value = []() { return static_cast<double>(std::rand()) / 32767 - 0.5; };
  auto fill = [&](Matrix w, Matrix p, int16_t rows, int16_t cols) {
    for (int16_t i = 0; i < rows; ++i)
      for (int16_t j = 0; j < cols; ++j) p[i][j] = w[i][j] = value();
  };
  auto fill_vector = [&](Vector b, Vector p, int16_t n) {
    for (int16_t i = 0; i < n; ++i) p[i] = b[i] = value();
  };
  fill(net.w1, net.w1_prev, t.inputs, t.hidden1);
  fill_vector(net.b1, net.b1_prev, t.hidden1);
  fill(net.w2, net.w2_prev, t.hidden1, t.hidden2);
  fill_vector(net.b2, net.b2_prev, t.hidden2);
  fill(net.w3, net.w3_prev, t.hidden2, t.outputs);
  fill_vector(net.b3, net.b3_prev, t.outputs);
}

void release_network(void) {
  if (network_defined == 1) network_release();
  network_defined = 0;
}

// A pool of random breaths (inputs and targets) made by the example generator.
void make_pool(std::vector<std::vector<double>>* inputs, std::vector<std::vector<double>>* targets) {
  app_state.option_optimize = 'v';
  for (int e = 0; e < EXAMPLE_POOL; ++e) {
    generate_random_example(net.example_input, net.example_target, net.n_inputs, net.n_outputs);
    inputs->emplace_back(net.example_input, net.example_input + net.n_inputs);
    targets->emplace_back(net.example_target, net.example_target + net.n_outputs);
  }
}

// Steps 3 to 10 of a training step: the example is already made.
void BM_BareStep(benchmark::State& state, Topology t) {
  make_network(t);
  std::vector<std::vector<double>> inputs, targets;
  make_pool(&inputs, &targets);
  size_t e = 0;
  for (auto _ : state) {
    std::copy(inputs[e].begin(), inputs[e].end(), net.example_input);
    std::copy(targets[e].begin(), targets[e].end(), net.example_target);
    training_update();
    e = (e + 1) % EXAMPLE_POOL;
  }
  benchmark::DoNotOptimize(net.w1[0][0]);
  release_network();
}

// Whole training steps as the run makes them, STEPS_PER_RUN per iteration.
void BM_WholeStep(benchmark::State& state, Topology t, char optimize, char kind) {
  make_network(t);
  app_state = AppState{};
  app_state.option_optimize = optimize;
  app_state.option_net_kind = kind;
  app_state.option_autosave = false;
  for (auto _ : state) train_network(STEPS_PER_RUN);
  state.SetItemsProcessed(state.iterations() * STEPS_PER_RUN);
  release_network();
}

// FANN's incremental training on the same layers and the same breaths.
void BM_Fann(benchmark::State& state, Topology t) {
  make_network(t);
  std::vector<std::vector<double>> inputs, targets;
  make_pool(&inputs, &targets);
  release_network();
  struct fann* ann = fann_create_standard(4, t.inputs, t.hidden1, t.hidden2, t.outputs);
  fann_set_activation_function_hidden(ann, FANN_SIGMOID);
  fann_set_activation_function_output(ann, FANN_SIGMOID);
  fann_set_activation_steepness_hidden(ann, 0.5);  // 1 / (1 + exp(-x)), as the network's
  fann_set_activation_steepness_output(ann, 0.5);
  fann_set_training_algorithm(ann, FANN_TRAIN_INCREMENTAL);
  fann_set_learning_rate(ann, 0.1);
  fann_set_learning_momentum(ann, 0.9);
  fann_randomize_weights(ann, -0.5f, 0.5f);
  std::vector<std::vector<fann_type>> in, out;
  for (int e = 0; e < EXAMPLE_POOL; ++e) {
    in.emplace_back(inputs[e].begin(), inputs[e].end());
    out.emplace_back(targets[e].begin(), targets[e].end());
  }
  size_t e = 0;
  for (auto _ : state) {
    fann_train(ann, in[e].data(), out[e].data());
    e = (e + 1) % EXAMPLE_POOL;
  }
  fann_destroy(ann);
}

// Prints the table as usual and keeps every benchmark's time per step.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns_per_step;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      std::string name = run.run_name.function_name;
      // CPU time in the run's unit (ns), the least of the repetitions: the
      // steadiest figure on a shared machine.
      double per_step = run.GetAdjustedCPUTime() / (name.rfind("whole", 0) == 0 ? STEPS_PER_RUN : 1);
      if (!ns_per_step.count(name) || per_step < ns_per_step[name]) ns_per_step[name] = per_step;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (const Topology& t : TOPOLOGIES) {
    std::string n = topology_name(t);
    benchmark::RegisterBenchmark(("bare/" + n).c_str(), BM_BareStep, t);
    benchmark::RegisterBenchmark(("fann/" + n).c_str(), BM_Fann, t);
    benchmark::RegisterBenchmark(("whole_speed/" + n).c_str(), BM_WholeStep, t, 'v', 't');
    benchmark::RegisterBenchmark(("whole_clarity/" + n).c_str(), BM_WholeStep, t, 'c', 't');
    for (char kind : {'f', 'c'}) {
      std::string k(1, kind);
      benchmark::RegisterBenchmark(("whole_speed_" + k + "/" + n).c_str(), BM_WholeStep, t, 'v', kind);
      benchmark::RegisterBenchmark(("whole_clarity_" + k + "/" + n).c_str(), BM_WholeStep, t, 'c', kind);
    }
  }
  if (benchmark_flags_refused(&argc, argv)) return 2;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime per step relative to FANN's fann_train (below 1 is faster):\n");
  std::printf("%-18s %12s %12s %12s %12s %8s %8s %8s\n", "topology", "fann ns", "bare ns", "speed ns",
              "clarity ns", "bare", "speed", "clarity");
  for (const Topology& t : TOPOLOGIES) {
    std::string n = topology_name(t);
    auto& r = reporter.ns_per_step;
    if (!r.count("fann/" + n)) continue;
    double fann = r["fann/" + n];
    std::printf("%-18s %12.0f", n.c_str(), fann);
    const char* kinds[3] = {"bare/", "whole_speed/", "whole_clarity/"};
    for (const char* kind : kinds) {
      if (r.count(kind + n)) std::printf(" %12.0f", r[kind + n]);
      else std::printf(" %12s", "-");
    }
    for (const char* kind : kinds) {
      if (r.count(kind + n)) std::printf(" %8.2f", r[kind + n] / fann);
      else std::printf(" %8s", "-");
    }
    std::printf("\n");
  }
  std::printf("\nWhole step of the frequency ('f') and combined ('c') input over the time input's:\n");
  std::printf("%-18s %10s %10s %10s %10s\n", "topology", "speed f", "speed c", "clarity f", "clarity c");
  for (const Topology& t : TOPOLOGIES) {
    std::string n = topology_name(t);
    auto& r = reporter.ns_per_step;
    std::printf("%-18s", n.c_str());
    for (const char* mode : {"whole_speed", "whole_clarity"}) {
      for (const char* kind : {"_f/", "_c/"}) {
        std::string base = std::string(mode) + "/" + n, other = std::string(mode) + kind + n;
        if (r.count(base) && r.count(other)) std::printf(" %10.2f", r[other] / r[base]);
        else std::printf(" %10s", "-");
      }
    }
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
