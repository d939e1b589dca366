// SPDX-License-Identifier: GPL-3.0-or-later
// Training: the back-propagation update, the errors of clarity mode, the
// ".rez" log, the automatic saves and the ways a run ends.
#include "network/training.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "breath/generator.h"
#include "breath/views.h"
#include "net_fixture.h"
#include "network/file.h"
#include "network/forward.h"
#include "network/storage.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "ui/state.h"

namespace {

// Deterministic weights in -0.5 .. 0.5 for every weight and bias, the previous
// values equal to the current ones (as after creation).
void fill_weights(void) {
  Network& n = net;
  int counter = 0;
  auto next = [&counter]() { return std::fmod(std::sin(++counter * 12.9898) * 43758.5453, 1.0) / 2; };
  auto fill_matrix = [&](Matrix w, Matrix p, int16_t rows, int16_t cols) {
    for (int16_t i = 0; i < rows; ++i) {
      for (int16_t j = 0; j < cols; ++j) p[i][j] = w[i][j] = next();
    }
  };
  auto fill_vector = [&](Vector b, Vector p, int16_t size) {
    for (int16_t i = 0; i < size; ++i) p[i] = b[i] = next();
  };
  fill_matrix(n.w1, n.w1_prev, n.n_inputs, n.n_hidden1);
  fill_vector(n.b1, n.b1_prev, n.n_hidden1);
  fill_matrix(n.w2, n.w2_prev, n.n_hidden1, n.n_hidden2);
  fill_vector(n.b2, n.b2_prev, n.n_hidden2);
  fill_matrix(n.w3, n.w3_prev, n.n_hidden2, n.n_outputs);
  fill_vector(n.b3, n.b3_prev, n.n_outputs);
}

// A copy of one layer's weights, biases and previous values.
struct LayerCopy {
  std::vector<std::vector<double>> w, w_prev;
  std::vector<double> b, b_prev;
};

LayerCopy copy_layer(Matrix w, Matrix wp, Vector b, Vector bp, int16_t rows, int16_t cols) {
  LayerCopy c;
  for (int16_t i = 0; i < rows; ++i) {
    c.w.emplace_back(w[i], w[i] + cols);
    c.w_prev.emplace_back(wp[i], wp[i] + cols);
  }
  c.b.assign(b, b + cols);
  c.b_prev.assign(bp, bp + cols);
  return c;
}

// The update of one layer as the training rule states it: destination k
// outer, source j inner, then the bias of k.
void reference_update(LayerCopy* l, const std::vector<double>& delta, const std::vector<double>& source,
                      double alpha, double eta) {
  for (size_t k = 0; k < delta.size(); ++k) {
    for (size_t j = 0; j < source.size(); ++j) {
      double before = l->w[j][k];
      l->w[j][k] = (l->w[j][k] - l->w_prev[j][k]) * alpha + delta[k] * eta * source[j] + l->w[j][k];
      l->w_prev[j][k] = before;
    }
    double before = l->b[k];
    l->b[k] = (l->b[k] - l->b_prev[k]) * alpha + delta[k] * eta + l->b[k];
    l->b_prev[k] = before;
  }
}

// The error terms of a hidden layer through the previous weights of the next.
std::vector<double> reference_delta(const LayerCopy& next, const std::vector<double>& next_delta,
                                    const double* act, int16_t size) {
  std::vector<double> d(size);
  for (int16_t j = 0; j < size; ++j) {
    double s = 0;
    for (size_t k = 0; k < next_delta.size(); ++k) s = s + next.w_prev[j][k] * next_delta[k];
    d[j] = act[j] * (1 - act[j]) * s;
  }
  return d;
}

// Runs the program's update once and the rule on copies, and compares them bit for bit.
void check_one_update(void) {
  Network& n = net;
  LayerCopy l1 = copy_layer(n.w1, n.w1_prev, n.b1, n.b1_prev, n.n_inputs, n.n_hidden1);
  LayerCopy l2 = copy_layer(n.w2, n.w2_prev, n.b2, n.b2_prev, n.n_hidden1, n.n_hidden2);
  LayerCopy l3 = copy_layer(n.w3, n.w3_prev, n.b3, n.b3_prev, n.n_hidden2, n.n_outputs);
  training_update();
  // act0..act3 and target are what the program's own pass left.
  std::vector<double> a0(n.act0, n.act0 + n.n_inputs), a1(n.act1, n.act1 + n.n_hidden1);
  std::vector<double> a2(n.act2, n.act2 + n.n_hidden2), d3(n.n_outputs);
  for (int16_t k = 0; k < n.n_outputs; ++k) {
    ASSERT_EQ(n.target[k], n.example_target[k]);
    d3[k] = n.act3[k] * (1 - n.act3[k]) * (n.target[k] - n.act3[k]);
    ASSERT_EQ(n.delta3[k], d3[k]) << k;
  }
  reference_update(&l3, d3, a2, n.alpha, n.eta);
  std::vector<double> d2 = reference_delta(l3, d3, n.act2, n.n_hidden2);
  reference_update(&l2, d2, a1, n.alpha, n.eta);
  std::vector<double> d1 = reference_delta(l2, d2, n.act1, n.n_hidden1);
  reference_update(&l1, d1, a0, n.alpha, n.eta);
  EXPECT_EQ(l3.w, copy_layer(n.w3, n.w3_prev, n.b3, n.b3_prev, n.n_hidden2, n.n_outputs).w);
  EXPECT_EQ(l3.w_prev, copy_layer(n.w3, n.w3_prev, n.b3, n.b3_prev, n.n_hidden2, n.n_outputs).w_prev);
  EXPECT_EQ(l3.b, std::vector<double>(n.b3, n.b3 + n.n_outputs));
  EXPECT_EQ(l2.w, copy_layer(n.w2, n.w2_prev, n.b2, n.b2_prev, n.n_hidden1, n.n_hidden2).w);
  EXPECT_EQ(l2.b_prev, std::vector<double>(n.b2_prev, n.b2_prev + n.n_hidden2));
  EXPECT_EQ(l1.w, copy_layer(n.w1, n.w1_prev, n.b1, n.b1_prev, n.n_inputs, n.n_hidden1).w);
  EXPECT_EQ(l1.b, std::vector<double>(n.b1, n.b1 + n.n_hidden1));
  for (int16_t j = 0; j < n.n_hidden2; ++j) EXPECT_EQ(n.delta2[j], d2[j]) << j;
  for (int16_t j = 0; j < n.n_hidden1; ++j) EXPECT_EQ(n.delta1[j], d1[j]) << j;
}

class Training : public NetworkTest {
 protected:
  // A 32-10-8-11 network with deterministic weights, Alfa 0.9, Eta 0.1.
  void make(int16_t inputs = 32, int16_t outputs = 11) {
    ASSERT_TRUE(make_network(inputs, 10, 8, outputs));
    fill_weights();
    net.alpha = 0.9;
    net.eta = 0.1;
  }
};

TEST_F(Training, UpdateFollowsTheRuleWithMomentum) {
  make(16, 12);
  std::srand(21);
  // Three steps: the second and third carry the momentum of the one before.
  for (int step = 0; step < 3; ++step) {
    generate_random_example(net.example_input, net.example_target, net.n_inputs, net.n_outputs);
    check_one_update();
  }
}

TEST_F(Training, FirstUpdateAfterCreationHasNoMomentum) {
  make();
  for (int16_t i = 0; i < 32; ++i) net.example_input[i] = std::sin(i * 0.3);
  for (int16_t k = 0; k < 11; ++k) net.example_target[k] = k % 3 ? 0.1 : 0.9;
  double w = net.w3[2][5];
  training_update();
  double change = net.w3[2][5] - w;
  EXPECT_EQ(net.w3_prev[2][5], w);
  EXPECT_NEAR(change, net.delta3[5] * 0.1 * net.act2[2], 1e-15);
  // The next update adds alpha times this change.
  double w2 = net.w3[2][5];
  training_update();
  EXPECT_NEAR(net.w3[2][5] - w2, change * 0.9 + net.delta3[5] * 0.1 * net.act2[2], 1e-15);
}

TEST_F(Training, MomentaryErrorOfThreeWrongPositions) {
  make();
  const double target[11] = {0.1, 0.9, 0.9, 0.1, 0.1, 0.1, 0.9, 0.9, 0.1, 0.9, 0.1};
  // Outputs 1, 4 and 8 fall on the wrong side of 0.5.
  const double output[11] = {0.2, 0.3, 0.7, 0.45, 0.51, 0.0, 0.99, 0.6, 0.8, 0.55, 0.05};
  for (int k = 0; k < 11; ++k) {
    net.target[k] = target[k];
    net.act3[k] = output[k];
  }
  double error = momentary_error();
  EXPECT_NEAR(error, 3 * 0.64 / 11, 1e-15);
  const double converted[11] = {0.1, 0.1, 0.9, 0.1, 0.9, 0.1, 0.9, 0.9, 0.9, 0.9, 0.1};
  for (int k = 0; k < 11; ++k) EXPECT_EQ(net.delta3[k], converted[k]) << k;
}

TEST(MeanError, PlainAverageUpToStep100ThenTheLast100) {
  MeanError m;
  for (int step = 1; step <= 100; ++step) mean_error_add(&m, step, step);
  EXPECT_NEAR(m.mean, 50.5, 1e-12) << "the plain average of 1 .. 100";
  EXPECT_EQ(m.slot, 100);
  // Step 101: the first error (1) leaves the window.
  mean_error_add(&m, 101, 1000);
  EXPECT_NEAR(m.mean, (5050 - 1 + 1000) / 100.0, 1e-12);
  EXPECT_EQ(m.slot, 1);
  EXPECT_EQ(m.window[0], 1000);
  // Step 102: the second one (2) leaves.
  mean_error_add(&m, 102, 0);
  EXPECT_NEAR(m.mean, (5050 - 1 - 2 + 1000) / 100.0, 1e-12);
  EXPECT_EQ(m.window[1], 0);
}

TEST(MeanError, FewerThan100StepsAverageWhatThereIs) {
  MeanError m;
  mean_error_add(&m, 1, 0.3);
  EXPECT_DOUBLE_EQ(m.mean, 0.3);
  mean_error_add(&m, 2, 0.1);
  EXPECT_DOUBLE_EQ(m.mean, 0.2);
}

// The step count stored in a network file.
int32_t stored_steps(const std::string& file) {
  std::string data = read_file(file);
  if (data.size() < 28) return -1;
  int32_t steps;
  std::memcpy(&steps, data.data() + 24, 4);
  return steps;
}

// The first step at which the random breaths of srand(seed) for a span of
// 64 samples have four peaks (0 when none does within limit steps).
int first_four_peaks(unsigned seed, int limit) {
  std::srand(seed);
  for (int step = 1; step <= limit; ++step) {
    BreathShape s = draw_random_breath(64);
    int16_t peaks = s.peaks;
    release_breath(&s);
    if (peaks == 4) return step;
  }
  return 0;
}

TEST_F(Training, RunOf2500StepsSavesAtTheEndWithTheNewCount) {
  make();
  InScratchDir here;
  app_state.chosen_path = here.dir.file("retea.ret");
  app_state.option_optimize = 'v';
  net.steps_done = 7;
  train_network(2500);
  EXPECT_EQ(net.steps_done, 2507);
  EXPECT_EQ(stored_steps(app_state.chosen_path), 2507);
  std::string expected = "Parametrul ALFA 0.900000 \n           ETA  0.100000 \n";
  for (int step = 200; step <= 2500; step += 200) expected += std::to_string(7 + step) + " \n0.0000 \n\n";
  EXPECT_EQ(read_file(here.dir.file("retea.rez")), expected);
}

// A run that the generator stops between steps 1000 and 2000 leaves the
// save of step 1000: the weights after 1000 steps with the old step count.
TEST_F(Training, SaveEvery1000StepsKeepsTheOldCount) {
  unsigned seed = 1;
  int failing_step = 0;
  for (; seed < 500; ++seed) {
    failing_step = first_four_peaks(seed, 2000);
    if (failing_step > 1000) break;
  }
  ASSERT_LT(seed, 500u) << "no seed whose first four-peak breath comes after step 1000";
  InScratchDir here;
  app_state.option_optimize = 'v';
  // The reference: 1000 steps from the same weights and the same breaths.
  make(64);
  app_state.chosen_path = here.dir.file("ref.ret");
  net.steps_done = 7;
  std::srand(seed);
  train_network(1000);
  std::string reference = read_file(here.dir.file("ref.ret"));
  ASSERT_EQ(stored_steps(here.dir.file("ref.ret")), 1007);
  network_release();
  network_defined = 0;

  make(64);
  app_state.chosen_path = here.dir.file("retea.ret");
  net.steps_done = 7;
  // Room for the ripple points of three peaks and the shape values (11 row
  // references of 8 bytes, 11 rows of 16, 88: 352 bytes), not for those of
  // four (448).
  heap_set_budget(4000000UL - farcoreleft() + 400);
  std::srand(seed);
  train_network(2500);
  heap_set_budget(4000000UL);
  EXPECT_TRUE(text_shown(30, getmaxy() - 19, "Nu se poate realiza"));
  EXPECT_EQ(net.steps_done, 7);
  std::string saved = read_file(app_state.chosen_path);
  EXPECT_EQ(stored_steps(app_state.chosen_path), 7);
  ASSERT_EQ(saved.size(), reference.size());
  EXPECT_TRUE(saved.compare(28, std::string::npos, reference, 28, std::string::npos) == 0)
      << "the weights after step 1000";
  // The log stops at the last multiple of 200 before the failing step.
  std::string log = read_file(here.dir.file("retea.rez"));
  int last_logged = (failing_step - 1) / 200 * 200;
  EXPECT_NE(log.find("\n" + std::to_string(7 + last_logged) + " \n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\n" + std::to_string(7 + last_logged + 200) + " \n"), std::string::npos) << log;
}

TEST_F(Training, RunOf450StepsLogsEvery200Steps) {
  make();
  InScratchDir here;
  app_state.chosen_path = here.dir.file("retea.ret");
  app_state.option_optimize = 'v';
  net.steps_done = 1000;
  std::srand(5);
  train_network(450);
  EXPECT_EQ(net.steps_done, 1450);
  EXPECT_EQ(stored_steps(app_state.chosen_path), 1450);
  // Speed mode computes no mean error: the log carries its starting value.
  EXPECT_EQ(read_file(here.dir.file("retea.rez")),
            "Parametrul ALFA 0.900000 \n           ETA  0.100000 \n1200 \n0.0000 \n\n1400 \n0.0000 \n\n");
  expect_network_cells(screen_now(), {.steps = "  1450"});
}

TEST_F(Training, TheStepCountStopsAtTheLargestCount) {
  make();
  InScratchDir here;
  app_state.chosen_path = here.dir.file("retea.ret");
  app_state.option_optimize = 'v';
  const int32_t largest = 2147483647;
  net.steps_done = largest - 300;
  std::srand(5);
  train_network(450);
  EXPECT_EQ(net.steps_done, largest);
  EXPECT_EQ(stored_steps(app_state.chosen_path), largest);
  // The log's counts stop there too.
  EXPECT_EQ(read_file(here.dir.file("retea.rez")), "Parametrul ALFA 0.900000 \n           ETA  0.100000 \n" +
                                                       std::to_string(largest - 100) + " \n0.0000 \n\n" +
                                                       std::to_string(largest) + " \n0.0000 \n\n");
}

TEST_F(Training, LogIsAppendedAndCarriesTheMeanErrorInClarity) {
  make();
  InScratchDir here;
  app_state.chosen_path = here.dir.file("sub.dir/Retea.old.ret");
  write_file(here.dir.file("Retea.rez"), "earlier run\n");
  std::srand(6);
  train_network(200);
  std::string log = read_file(here.dir.file("Retea.rez"));
  std::string head = "earlier run\nParametrul ALFA 0.900000 \n           ETA  0.100000 \n200 \n";
  ASSERT_EQ(log.substr(0, head.size()), head);
  std::string mean = log.substr(head.size());
  ASSERT_EQ(mean.size(), 9u) << mean;
  EXPECT_EQ(mean.substr(0, 2), "0.");
  EXPECT_EQ(mean.substr(6), " \n\n");
  EXPECT_NE(mean, "0.0000 \n\n");
}

TEST_F(Training, APlantedLinkInTheLogsPlaceIsNotWrittenThrough) {
  make();
  InScratchDir here;
  ScratchDir other;
  write_file(other.file("altul.txt"), "ALTCUIVA");
  std::filesystem::create_symlink(other.file("altul.txt"), here.dir.file("retea.rez"));
  app_state.chosen_path = here.dir.file("retea.ret");
  std::srand(6);
  train_network(200);
  EXPECT_EQ(net.steps_done, 200);
  EXPECT_EQ(read_file(other.file("altul.txt")), "ALTCUIVA");
}

TEST_F(Training, NoLogWithoutAutomaticSaving) {
  make();
  InScratchDir here;
  app_state.chosen_path = here.dir.file("retea.ret");
  app_state.option_autosave = false;
  train_network(250);
  EXPECT_EQ(net.steps_done, 250);
  EXPECT_EQ(read_file(app_state.chosen_path), "") << "no save either";
  EXPECT_EQ(read_file(here.dir.file("retea.rez")), "");
}

TEST_F(Training, ZeroStepsRunNothing) {
  make();
  InScratchDir here;
  app_state.chosen_path = here.dir.file("retea.ret");
  net.steps_done = 77;
  double w = net.w1[0][0];
  train_network(0);
  EXPECT_EQ(net.steps_done, 77);
  EXPECT_EQ(net.w1[0][0], w);
  EXPECT_EQ(stored_steps(app_state.chosen_path), 77) << "saved at once";
  EXPECT_EQ(read_file(here.dir.file("retea.rez")), "Parametrul ALFA 0.900000 \n           ETA  0.100000 \n");
}

TEST_F(Training, EscAtStep37Of500EndsAfterIt) {
  make();
  InScratchDir here;
  app_state.chosen_path = here.dir.file("retea.ret");
  install_keys("{poll:36}{Esc}");
  train_network(500);
  EXPECT_EQ(net.steps_done, 37);
  EXPECT_EQ(stored_steps(app_state.chosen_path), 37);
}

TEST_F(Training, OtherKeysAreReadAndDropped) {
  make();
  InScratchDir here;
  app_state.chosen_path = here.dir.file("retea.ret");
  app_state.option_optimize = 'v';
  install_keys("{poll:3}a{Down}{poll:10}x");
  train_network(60);
  EXPECT_EQ(net.steps_done, 60);
}

TEST_F(Training, GeneratorOutOfMemoryEndsTheRunAtOnce) {
  make();
  InScratchDir here;
  app_state.chosen_path = here.dir.file("retea.ret");
  net.steps_done = 5;
  double w = net.w1[3][3];
  unsigned long used = 4000000UL - farcoreleft();
  heap_set_budget(used + 20);  // no breath's ripple points fit
  train_network(300);
  EXPECT_EQ(alloc_failed, 0);
  EXPECT_EQ(net.steps_done, 5);
  EXPECT_EQ(net.w1[3][3], w);
  EXPECT_TRUE(text_shown(30, getmaxy() - 19, "Nu se poate realiza"));
  EXPECT_EQ(read_file(app_state.chosen_path), "") << "no final save";
  EXPECT_EQ(read_file(here.dir.file("retea.rez")), "Parametrul ALFA 0.900000 \n           ETA  0.100000 \n");
}

TEST_F(Training, AFileOfTenOutputsNeverReachesTraining) {
  InScratchDir here;
  // A well-formed file of a 4-2-2-10 network: header, then 46 weights and biases twice.
  std::string data(28 + 16 * (4 * 2 + 2 + 2 * 2 + 2 + 2 * 10 + 10), '\0');
  const int16_t dims[4] = {4, 2, 2, 10};
  std::memcpy(&data[0], dims, sizeof dims);
  const double alpha = 0.5, eta = 0.5;
  std::memcpy(&data[8], &alpha, 8);
  std::memcpy(&data[16], &eta, 8);
  write_file(here.dir.file("zece.ret"), data);
  app_state.chosen_path = here.dir.file("zece.ret");
  cmd_load_network();
  EXPECT_EQ(network_defined, 0);
  cmd_train();
  EXPECT_TRUE(message_shown("Definiti mai intai o retea !!"));
  EXPECT_EQ(read_file(here.dir.file("zece.rez")), "");
}

TEST_F(Training, NoNetworkNoTraining) {
  cmd_train();
  EXPECT_TRUE(message_shown("Definiti mai intai o retea !!"));
}

TEST_F(Training, FrequencyInputNeedsAPowerOfTwo) {
  ASSERT_TRUE(make_network(100, 10, 8, 11));
  app_state.option_net_kind = 'f';
  cmd_train();
  EXPECT_TRUE(message_shown("Numarul de intrari nu este putere a lui 2 !!"));
  EXPECT_EQ(net.steps_done, 0);
}

}  // namespace

namespace {

// From the title screen: a new 32-10-8-11 network, Alfa 0.9, Eta 0.1, then
// "Antrenare" (the bar stays on "Retea").
const char NewThenTrain[] =
    "x{Right}{Enter}{Down}{Down}{Enter}32{Enter}10{Enter}8{Enter}11{Enter}0.9{Enter}0.1{Enter}"
    "{Enter}{Down}{Down}{Down}{Enter}";
const char ExitFromRetea[] = "{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";

TEST(TrainingMenu, StepsAskedThenTheFileChosenThenTheRun) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  RunOptions o;
  o.cwd = dir.path;
  o.extra_args = {"--seed", "3"};
  o.keys = std::string(NewThenTrain) + "450{Enter}{Tab}retea.ret{Enter}d{wait}{dump:" + dir.file("end.pgm") +
           "}" + ExitFromRetea;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(stored_steps(dir.file("retea.ret")), 450);
  // The run's result stays on the prompt line after the box is gone.
  Screen end = read_pgm(dir.file("end.pgm"));
  ASSERT_FALSE(end.empty());
  std::string result = read_text_over(end, 50, end.height - 20, LIGHTGRAY);
  ASSERT_EQ(result.substr(0, 46), "Antrenare terminata: 450 pasi, eroare medie 0.") << result;
  double mean = std::atof(result.c_str() + 44);
  EXPECT_GT(mean, 0.0) << result;
  EXPECT_LT(mean, 1.0) << result;
  std::string log = read_file(dir.file("retea.rez"));
  ASSERT_EQ(log.substr(0, 52), "Parametrul ALFA 0.900000 \n           ETA  0.100000 \n");
  // Two mean errors, after steps 200 and 400: "200 \n0.dddd \n\n400 \n0.dddd \n\n".
  ASSERT_EQ(log.size(), 52u + 14 + 14) << log;
  EXPECT_EQ(log.substr(52, 5), "200 \n");
  EXPECT_EQ(log.substr(66, 5), "400 \n");
  EXPECT_EQ(r.log.find("beep"), std::string::npos);
}

TEST(TrainingMenu, EscDuringStep37Of500) {
  // A picture at the poll of step 37 (clarity mode), then Esc: the run ends
  // after step 37.
  ScratchDir dir;
  copy_lab_files(dir.path);
  RunOptions o;
  o.cwd = dir.path;
  o.keys = std::string(NewThenTrain) +
           "500{Enter}{Tab}retea.ret{Enter}d{poll:36}{dump:" + dir.file("run.pgm") +
           "}{Esc}{dump:" + dir.file("s.pgm") + "}" + ExitFromRetea;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(stored_steps(dir.file("retea.ret")), 37);
  expect_network_cells(read_pgm(dir.file("s.pgm")), {.steps = "    37"});
  // During the run: the prompt, and the box at (10, 320) with the steps
  // asked, the steps done and the two errors.
  Screen run = read_pgm(dir.file("run.pgm"));
  EXPECT_TRUE(text_shown(run, 20, 479 - 19, "Reteaua se antreneaza ! Apasati ESC pentru a opri"));
  EXPECT_TRUE(text_shown(run, 15, 325, "Numarul de pasi :     500"));
  EXPECT_TRUE(text_shown(run, 15, 335, "Parcurs :              37"));
  // Errors lie in 0 .. 0.64: "%6.3lf" gives " 0.ddd".
  EXPECT_TRUE(text_shown(run, 15, 345, "Eroare Momentana :  0."));
  EXPECT_TRUE(text_shown(run, 15, 355, "Eroare Medie :      0."));
}

TEST(TrainingMenu, EscInTheStepsQuestionTrainsNothing) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  RunOptions o;
  o.cwd = dir.path;
  // Esc after a few digits: no chooser, no run, the step count stays 0.
  o.keys = std::string(NewThenTrain) + "45{Esc}{dump:" + dir.file("after.pgm") + "}" + ExitFromRetea;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("retea.rez")));
  Screen after = read_pgm(dir.file("after.pgm"));
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(read_text_over(after, 20, after.height - 20, LIGHTGRAY), "");
  expect_network_cells(after, {.inputs = "  32", .steps = "     0"}, "after Esc");
}

TEST(TrainingMenu, CancelledChooserTrainsNothing) {
  ScratchDir dir;
  copy_lab_files(dir.path);
  RunOptions o;
  o.cwd = dir.path;
  o.keys = std::string(NewThenTrain) + "300{Enter}{Esc}{dump:" + dir.file("s.pgm") + "}" + ExitFromRetea;
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(text_shown(read_pgm(dir.file("s.pgm")), 639 - 80, 145, "     0"));
  EXPECT_EQ(read_file(dir.file("retea.rez")), "");
}

}  // namespace
