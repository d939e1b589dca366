// SPDX-License-Identifier: GPL-3.0-or-later
// Does the network learn? Trains a fresh 64-20-10-11 network on random
// breaths from a fixed seed (time input, speed mode, as "Antrenare" does)
// and reports, on 2,000 fresh random breaths, the share of correctly decoded
// bits per class; writes the trained network with network_save.
//
//   learning_check [--steps N] [--seed S] [--alpha A] [--eta E]
//                  [--every K] [--out FILE]
//
// --every K also reports the shares after every K steps (the learning curve).
// The defaults (3,000,000 steps from seed 1, Alfa 0.9, Eta 0.03) made the
// network shipped as lab/retea.ret: with Eta 0.1 the expiration class stays
// some points lower (about 92% of its bits against 96%), the other classes
// come out the same. Ripple and number of peaks stay at the share of the
// most frequent answer (small ripple, one peak): the network does not learn them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "breath/views.h"
#include "network/creation.h"
#include "network/file.h"
#include "network/forward.h"
#include "network/storage.h"
#include "network/training.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/session.h"
#include "ui/panel.h"
#include "ui/state.h"

namespace {

constexpr int EVALUATION_BREATHS = 2000;
constexpr int CODE_LENGTH = 11;
constexpr unsigned EVALUATION_SEED_OFFSET = 1000003;  // the test breaths come from seed + this

struct Settings {
  long steps = 3000000;
  unsigned seed = 1;
  double alpha = 0.9;
  double eta = 0.03;
  long every = 0;
  std::string out = "retea.ret";
};

// The classes of the code and their bit positions.
struct ClassBits {
  const char* name;
  int first, count;
};
const ClassBits CLASSES[6] = {{"inspiratie", 0, 2}, {"platou", 2, 2}, {"expiratie", 4, 2},
                              {"perioada", 6, 2},   {"riplu", 8, 1},  {"virfuri", 9, 2}};

// The test breaths: inputs and target codes.
struct Evaluation {
  std::vector<std::vector<double>> inputs, targets;
};

const char Usage[] =
    "usage: learning_check [--steps N] [--seed S] [--alpha A] [--eta E] [--every K] [--out FILE]\n"
    "Trains a fresh 64-20-10-11 network on random breaths and reports the share of\n"
    "correct bits per class on 2,000 fresh breaths; writes the network to FILE.\n"
    "  --steps N    training steps (default 3000000)\n"
    "  --seed S     the training seed (default 1)\n"
    "  --alpha A    Alfa, the momentum (default 0.9)\n"
    "  --eta E      Eta, the learning rate (default 0.03)\n"
    "  --every K    also report after every K steps (default 0: at the end only)\n"
    "  --out FILE   the network written (default retea.ret)\n"
    "  --help       this text\n";

// A whole number in [lo, hi] (or a real number when real); false otherwise.
bool read_number(const char* text, bool real, double lo, double hi, double* out) {
  char* end = nullptr;
  double v = real ? std::strtod(text, &end) : static_cast<double>(std::strtol(text, &end, 10));
  if (end == text || *end != '\0' || !(v >= lo && v <= hi)) return false;
  *out = v;
  return true;
}

// Reads the flags; -1 to run, or the exit status (0 after --help, 2 for a
// flag that is unknown, lacks its value or has a wrong one).
int parse(int argc, char** argv, Settings* s) {
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--help") {
      std::fputs(Usage, stdout);
      return 0;
    }
    bool known = flag == "--steps" || flag == "--seed" || flag == "--alpha" || flag == "--eta" ||
                 flag == "--every" || flag == "--out";
    if (!known || i + 1 >= argc) {
      std::fprintf(stderr, "learning_check: %s %s; try --help\n",
                   !known ? (flag[0] == '-' ? "unknown flag" : "stray argument") : "no value after", argv[i]);
      return 2;
    }
    const char* value = argv[++i];
    double v = 0;
    bool ok = true;
    if (flag == "--out") s->out = value;
    else if (flag == "--steps" && (ok = read_number(value, false, 1, 2e9, &v)))
      s->steps = static_cast<long>(v);
    else if (flag == "--seed" && (ok = read_number(value, false, 0, 4294967295.0, &v)))
      s->seed = static_cast<unsigned>(v);
    else if (flag == "--alpha" && (ok = read_number(value, true, 0, 1, &v))) s->alpha = v;
    else if (flag == "--eta" && (ok = read_number(value, true, 0, 10, &v))) s->eta = v;
    else if (flag == "--every" && (ok = read_number(value, false, 0, 2e9, &v)))
      s->every = static_cast<long>(v);
    if (!ok) {
      std::fprintf(stderr, "learning_check: %s does not take %s; try --help\n", flag.c_str(), value);
      return 2;
    }
  }
  return -1;
}

// Makes the test breaths from their own seed, then puts the training seed back.
Evaluation make_evaluation(unsigned seed) {
  Evaluation e;
  std::srand(seed + EVALUATION_SEED_OFFSET);
  for (int b = 0; b < EVALUATION_BREATHS; ++b) {
    generate_random_example(net.example_input, net.example_target, net.n_inputs, net.n_outputs);
    e.inputs.emplace_back(net.example_input, net.example_input + net.n_inputs);
    e.targets.emplace_back(net.example_target, net.example_target + net.n_outputs);
  }
  return e;
}

// Prints the share of correct bits (and of whole classes) per class.
void report(const Evaluation& e, long steps) {
  long bits_right[6] = {}, classes_right[6] = {};
  std::vector<double> code(net.n_outputs);
  for (size_t b = 0; b < e.inputs.size(); ++b) {
    for (int16_t i = 0; i < net.n_inputs; ++i) net.act0[i] = e.inputs[b][i];
    forward_pass();
    decode_outputs(code.data(), net.act3);
    for (int c = 0; c < 6; ++c) {
      bool whole = true;
      for (int k = CLASSES[c].first; k < CLASSES[c].first + CLASSES[c].count; ++k) {
        bool right = code[k] == (e.targets[b][k] > 0.5 ? 1.0 : 0.0);
        bits_right[c] += right;
        whole = whole && right;
      }
      classes_right[c] += whole;
    }
  }
  std::printf("%9ld steps  bits:", steps);
  for (int c = 0; c < 6; ++c) {
    std::printf(" %s %5.1f%%", CLASSES[c].name,
                100.0 * bits_right[c] / (EVALUATION_BREATHS * CLASSES[c].count));
  }
  std::printf("\n                 classes:");
  for (int c = 0; c < 6; ++c)
    std::printf(" %s %5.1f%%", CLASSES[c].name, 100.0 * classes_right[c] / EVALUATION_BREATHS);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  int status = parse(argc, argv, &s);
  if (status >= 0) return status;
  TheSession.headless = true;
  graphics_set_mode_height(480);
  graphics_reset();
  cleardevice();
  draw_main_screen();
  heap_set_budget(9999999);
  app_state = AppState{};
  app_state.option_optimize = 'v';
  app_state.option_autosave = false;
  net.n_inputs = 64;
  net.n_hidden1 = 20;
  net.n_hidden2 = 10;
  net.n_outputs = CODE_LENGTH;
  net.alpha = s.alpha;
  net.eta = s.eta;
  network_defined = 1;
  if (!network_reserve()) return 1;
  Evaluation e = make_evaluation(s.seed);
  std::srand(s.seed);
  network_randomize();
  net.steps_done = 0;
  std::printf("64-20-10-11, Alfa %.3f, Eta %.3f, seed %u, %ld steps, %d test breaths\n", s.alpha, s.eta,
              s.seed, s.steps, EVALUATION_BREATHS);
  report(e, 0);
  long done = 0;
  while (done < s.steps) {
    long chunk = s.every > 0 ? std::min(s.every, s.steps - done) : s.steps - done;
    train_network(static_cast<int32_t>(chunk));
    done += chunk;
    if (s.every > 0 || done == s.steps) report(e, done);
  }
  network_save(s.out);
  std::printf("saved %s (%ld steps)\n", s.out.c_str(), static_cast<long>(net.steps_done));
  network_release();
  return 0;
}
