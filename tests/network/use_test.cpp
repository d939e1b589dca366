// SPDX-License-Identifier: GPL-3.0-or-later
// Use and demonstration: the sweep of the demonstration, the examples of the
// use command and the classification of one example.
#include "network/use.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "breath/views.h"
#include "net_fixture.h"
#include "ui/screen.h"
#include "network/forward.h"
#include "network/storage.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "ui/state.h"

namespace {

// The tests here drive the use and demonstration commands at three levels. The sweep is called
// directly with a callback that records each breath. The commands and classify_example run on the
// global net built by the fixture, with keys installed beforehand, and are judged by
// example_input, the clock and the text on the screen. The last test runs the whole program and
// reads its screen dumps. Keys and the random seed have to be set before a command is called,
// because it consumes both while it runs.
struct Durations {
  int16_t insp, plat, exp;
  bool operator==(const Durations& o) const { return insp == o.insp && plat == o.plat && exp == o.exp; }
};

// Records the breaths of a sweep; stops after stop_after of them (0: never).
struct Recorder {
  std::vector<Durations> seen;
  size_t stop_after = 0;
};

// The breath is stored before the limit is tested, so the one that returns false is still in seen:
// with stop_after 3 the third call leaves a size of 3, and 3 < 3 ends the sweep.
bool record(int16_t insp, int16_t plat, int16_t exp, void* context) {
  Recorder* r = static_cast<Recorder*>(context);
  r->seen.push_back({insp, plat, exp});
  return r->stop_after == 0 || r->seen.size() < r->stop_after;
}

// Small deterministic weights for every weight and bias.
void fill_weights(void) {
  Network& n = net;
  int counter = 0;
  // fmod keeps the sign of the sine, so the values lie between -0.5 and 0.5. The counter starts
  // from 0 on each call of fill_weights, so networks of the same size get the same weights.
  auto next = [&counter]() { return std::fmod(std::sin(++counter * 78.233) * 43758.5453, 1.0) / 2; };
  for (int16_t i = 0; i < n.n_inputs; ++i)
    for (int16_t j = 0; j < n.n_hidden1; ++j) n.w1[i][j] = next();
  for (int16_t i = 0; i < n.n_hidden1; ++i)
    for (int16_t j = 0; j < n.n_hidden2; ++j) n.w2[i][j] = next();
  for (int16_t i = 0; i < n.n_hidden2; ++i)
    for (int16_t j = 0; j < n.n_outputs; ++j) n.w3[i][j] = next();
  for (int16_t j = 0; j < n.n_hidden1; ++j) n.b1[j] = next();
  for (int16_t j = 0; j < n.n_hidden2; ++j) n.b2[j] = next();
  for (int16_t j = 0; j < n.n_outputs; ++j) n.b3[j] = next();
}

class Use : public NetworkTest {
 protected:
  void make(int16_t inputs) {
    ASSERT_TRUE(make_network(inputs, 10, 8, 11));
    fill_weights();
    // 7 marks an input no command has written; the tests compare example_input[0] with it to tell
    // whether an example was put there.
    for (int16_t i = 0; i < inputs; ++i) net.example_input[i] = 7;
  }
  // True when the network's answer for example_input is shown decoded.
  void expect_answer_of_input(void) {
    std::vector<double> input(net.example_input, net.example_input + net.n_inputs);
    for (int16_t i = 0; i < net.n_inputs; ++i) EXPECT_EQ(net.act0[i], input[i]) << i;
    // The answer is copied first because forward_pass writes act3 again. Equal values afterwards
    // show that the answer on display belongs to the current input and weights.
    std::vector<double> answer(net.act3, net.act3 + net.n_outputs);
    forward_pass();
    for (int16_t k = 0; k < net.n_outputs; ++k) {
      EXPECT_EQ(net.act3[k], answer[k]) << k;
      // delta3 holds the decoded answer here: an output of exactly 0.5 counts as 1.
      EXPECT_EQ(net.delta3[k], answer[k] >= 0.5 ? 1.0 : 0.0) << k;
    }
    // The answer's block of the shape panel.
    EXPECT_TRUE(text_shown(12 + 90 - 48, getmaxy() / 2 + 4 + 125, "Nr. Virfuri:"));
  }
};

TEST(DemonstrationSweep, SixtyFourInputsFourStepsPerClass) {
  Recorder r;
  // The expiration changes fastest and the inspiration slowest, and the order is part of the
  // check. For example 6 + 26 + 26 = 58 is kept, while 6 + 26 + 36 = 68 exceeds 64 and is left
  // out.
  demonstration_sweep(64, 4, record, &r);
  // Durations 6, 16, 26, 36 (grid step 10, limit 46), totals up to 64 only.
  const std::vector<Durations> expected = {
      {6, 6, 6},    {6, 6, 16},  {6, 6, 26},  {6, 6, 36},  {6, 16, 6},   {6, 16, 16},  {6, 16, 26},
      {6, 16, 36},  {6, 26, 6},  {6, 26, 16}, {6, 26, 26}, {6, 36, 6},   {6, 36, 16},  {16, 6, 6},
      {16, 6, 16},  {16, 6, 26}, {16, 6, 36}, {16, 16, 6}, {16, 16, 16}, {16, 16, 26}, {16, 26, 6},
      {16, 26, 16}, {16, 36, 6}, {26, 6, 6},  {26, 6, 16}, {26, 6, 26},  {26, 16, 6},  {26, 16, 16},
      {26, 26, 6},  {36, 6, 6},  {36, 6, 16}, {36, 16, 6},
  };
  EXPECT_EQ(r.seen, expected);
}

TEST(DemonstrationSweep, TwentyFourInputsOrFewerGiveNothing) {
  // 24 is the boundary itself; the other two lie below it.
  for (int16_t inputs : {24, 20, 8}) {
    Recorder r;
    demonstration_sweep(inputs, 2, record, &r);
    EXPECT_TRUE(r.seen.empty()) << inputs;
  }
}

TEST(DemonstrationSweep, StopsWhenAskedAndRepeatsWithAZeroGridStep) {
  Recorder r;
  r.stop_after = 3;
  demonstration_sweep(64, 4, record, &r);
  EXPECT_EQ(r.seen.size(), 3u);
  // 32 inputs, 9 steps: grid step 0, the first breath again and again.
  Recorder z;
  // A sweep that repeats the same breath has no end of its own, so this limit is what ends the
  // call.
  z.stop_after = 5;
  demonstration_sweep(32, 9, record, &z);
  EXPECT_EQ(z.seen, std::vector<Durations>(5, Durations{6, 6, 6}));
}

TEST_F(Use, DemonstrationAsksUntilInRangeAndStopsOnEsc) {
  make(64);
  // A recognisable value, so that the check after the command can tell that the option was put
  // back.
  app_state.option_optimize = 'v';
  // Pause 0 and 11 and steps 1 and 11 are asked again; ESC after the third breath.
  install_keys("0{Enter}11{Enter}2{Enter}1{Enter}11{Enter}4{Enter}{poll:2}{Esc}");
  long long start = clock_hundredths();
  cmd_demonstration();
  // The clock counts hundredths, so 2 s are 200. The comparison is exact: nothing but the pauses
  // may move the clock.
  EXPECT_EQ(clock_hundredths() - start, 3 * 200) << "three pauses of 2 s";
  // The third breath of the sweep is (6, 6, 26): it ends at sample 38.
  EXPECT_DOUBLE_EQ(net.example_input[38], -0.5);
  // 6 + 6 + 26 = 38 is the last sample of the breath. Zeros after it, not the 7 of make, show that
  // the rest of the input is rewritten too.
  EXPECT_EQ(net.example_input[39], 0);
  EXPECT_EQ(net.example_input[40], 0);
  EXPECT_EQ(app_state.option_optimize, 'v') << "restored";
  // The work areas are cleared again.
  EXPECT_FALSE(text_shown(12 + 90 - 48, getmaxy() / 2 + 4 + 125, "Nr. Virfuri:"));
}

TEST_F(Use, DemonstrationOf24InputsShowsNothing) {
  make(24);
  // Both questions are still answered, but the sweep is empty, so no ESC is needed to end the
  // command.
  install_keys("3{Enter}4{Enter}");
  long long start = clock_hundredths();
  cmd_demonstration();
  EXPECT_EQ(clock_hundredths(), start) << "no pause";
  EXPECT_EQ(net.example_input[0], 7);
}

TEST_F(Use, DemonstrationWithoutANetwork) {
  cmd_demonstration();
  EXPECT_TRUE(message_shown("Definiti mai intai o retea !!"));
}

TEST_F(Use, EachKeyGivesANewExampleUntilEsc) {
  make(32);
  // x gives one example, an arrow two (0 and its scan code).
  install_keys("x{Down}{Esc}");
  std::srand(9);
  cmd_use();
  std::vector<double> shown(net.example_input, net.example_input + 32);
  // Seeding again replays the numbers the command drew. All three examples must be generated,
  // since each one moves the generator on and only the last remains in input.
  std::srand(9);
  std::vector<double> input(32), target(11);
  for (int i = 0; i < 3; ++i) generate_random_example(input.data(), target.data(), 32, 11);
  EXPECT_EQ(shown, input) << "the third random breath is the last one shown";
  EXPECT_EQ(app_state.option_optimize, 'c');
}

TEST_F(Use, TheTablesSayWhichIsTheTargetAndWhichTheNetworksAnswer) {
  make(64);
  ScratchDir out;
  WorkArea l = lower_work_area();
  // "Simulare" after one breath, "Demonstratie" after its first pause.
  install_keys("x{dump:" + out.file("use.pgm") + "}{Esc}");
  cmd_use();
  install_keys("1{Enter}2{Enter}{poll:2}{dump:" + out.file("demo.pgm") + "}{Esc}");
  cmd_demonstration();
  for (const char* name : {"use.pgm", "demo.pgm"}) {
    Screen d = read_pgm(out.file(name));
    ASSERT_FALSE(d.empty()) << name;
    EXPECT_TRUE(text_shown(d, l.left + 1, l.top + 1, "Tinta", LIGHTCYAN)) << name;
    EXPECT_TRUE(text_shown(d, l.left + 1, l.top + 61, "Retea", LIGHTCYAN)) << name;
    // Each label stands just above its own table's top line (rows 10 and 70).
    EXPECT_EQ(d.at(l.left + 100, l.top + 10), WHITE) << name;
    EXPECT_EQ(d.at(l.left + 100, l.top + 70), WHITE) << name;
  }
}

TEST_F(Use, EscFirstShowsNoExample) {
  make(32);
  app_state.option_optimize = 'v';
  install_keys("{Esc}");
  cmd_use();
  // Neither the input nor the option changes when no example was asked for.
  EXPECT_EQ(net.example_input[0], 7);
  EXPECT_EQ(app_state.option_optimize, 'v');
}

TEST_F(Use, UseWithoutANetworkOrWithAWrongInputCount) {
  cmd_use();
  EXPECT_TRUE(message_shown("Definiti mai intai o retea !!"));
  // make accepts 48 inputs; it is the command that refuses them for net kind 'c'.
  make(48);
  app_state.option_net_kind = 'c';
  cmd_use();
  EXPECT_TRUE(message_shown("Numarul de intrari nu este putere a lui 2 !!"));
}

TEST_F(Use, ClassifyExampleShowsTheAnswerForTheInputAsItIs) {
  make(32);
  for (int16_t i = 0; i < 32; ++i) net.example_input[i] = std::cos(i * 0.2) * 0.8;
  // 0 keeps the input as it stands, while 1, in the next test, draws a new breath first.
  classify_example(0);
  EXPECT_EQ(net.example_input[5], std::cos(5 * 0.2) * 0.8) << "no new example";
  expect_answer_of_input();
}

TEST_F(Use, ClassifyExampleWithANewRandomBreath) {
  make(32);
  std::srand(4);
  classify_example(1);
  EXPECT_NE(net.example_input[0], 7);
  expect_answer_of_input();
}

}  // namespace

namespace {

TEST(UseMenu, TheShippedNetworkLoadsAndClassifies) {
  ScratchDir dir;
  RunOptions o;
  o.extra_args = {"--seed", "2"};
  // The position of each dump in the keys decides what it shows: s.pgm is taken with an example on
  // the screen, t.pgm just after ESC.
  o.keys = "x{Right}{Enter}{Enter}{Tab}retea.ret{Enter}{Left}{Enter}{Enter}a{dump:" + dir.file("s.pgm") +
           "}{Esc}{dump:" + dir.file("t.pgm") + "}{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}";
  RunResult r = run_respiro(o);
  ASSERT_EQ(r.status, 0) << r.err;
  Screen s = read_pgm(dir.file("s.pgm"));
  EXPECT_TRUE(text_shown(s, 639 - 80, 145, "3000000"));
  EXPECT_TRUE(text_shown(s, 639 - 50, 75, "  64"));
  // The example's classes and, under them, the network's answer.
  EXPECT_TRUE(text_shown(s, 12 + 90 - 48, 243 + 55, "Nr. Virfuri:"));
  // 243 is getmaxy() / 2 + 4 for a last row of 479: 239 + 4.
  EXPECT_TRUE(text_shown(s, 12 + 90 - 48, 243 + 125, "Nr. Virfuri:"));
  EXPECT_TRUE(text_shown(s, 20, 479 - 19, "Folosire !  ESC/orice pentru oprire/continuare"));
  // ESC clears both work areas.
  EXPECT_FALSE(text_shown(read_pgm(dir.file("t.pgm")), 12 + 90 - 48, 243 + 125, "Nr. Virfuri:"));
}

}  // namespace
