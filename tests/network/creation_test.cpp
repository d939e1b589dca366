// SPDX-License-Identifier: GPL-3.0-or-later
// "Retea Noua" and "Parametri" run in-process on a key script: the dialogs,
// the random initial weights and the refusals.
#include "network/creation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "net_fixture.h"
#include "network/storage.h"
#include "platform/graphics.h"
#include "platform/heap.h"

namespace {

using Creation = NetworkTest;

// The weight a generator value gives: its predecessor (0 stays 0) over 32767, less 0.5.
double weight_of(int r) { return (r == 0 ? 0 : r - 1) / 32767.0 - 0.5; }

// Runs "Retea Noua" on the typed answers.
void new_network(const std::string& keys) {
  // The script must be in place before the command asks. Its answers go in the order inputs, first
  // hidden layer, second hidden layer, outputs, alfa, eta.
  install_keys(keys);
  cmd_new_network();
}

TEST_F(Creation, DialogAsksOutputsAgainBelow11AndParametersInsideZeroOne) {
  // The 10 outputs are refused and 12 taken; alfa refuses 0 and 1 and takes 0.99; eta refuses 2
  // and takes 0.05. Both ends of the zero-to-one range are therefore excluded.
  new_network("32{Enter}10{Enter}8{Enter}10{Enter}0{Enter}12{Enter}1{Enter}0.99{Enter}2{Enter}0.05{Enter}");
  ASSERT_EQ(network_defined, 1);
  EXPECT_EQ(net.n_inputs, 32);
  EXPECT_EQ(net.n_hidden1, 10);
  EXPECT_EQ(net.n_hidden2, 8);
  EXPECT_EQ(net.n_outputs, 12);
  EXPECT_EQ(net.alpha, 0.99);
  EXPECT_EQ(net.eta, 0.05);
  EXPECT_EQ(net.steps_done, 0);
  int maxx = getmaxx();
  expect_network_cells(
      screen_now(), {.inputs = "  32", .outputs = "  12", .alfa = "0.99", .eta = "0.05", .steps = "     0"});
  char free_text[16];
  std::snprintf(free_text, sizeof free_text, "%lu", farcoreleft());
  EXPECT_TRUE(text_shown(maxx - 70, 365, free_text));
}

TEST_F(Creation, WeightsAreDrawnOnePerValueInTheirOrder) {
  const int16_t I = 3, H1 = 2, H2 = 2, O = 11;
  std::srand(4242);
  // One draw for each weight and bias: 6 + 2 + 4 + 2 + 22 + 11 = 47.
  std::vector<int> draws(I * H1 + H1 + H1 * H2 + H2 + H2 * O + O);
  for (int& r : draws) r = std::rand();
  // Seeding again makes the command draw the same sequence that was just recorded.
  std::srand(4242);
  new_network("3{Enter}2{Enter}2{Enter}11{Enter}0.5{Enter}0.5{Enter}");
  ASSERT_EQ(network_defined, 1);
  size_t d = 0;
  // Each call uses up one recorded draw, so the order of the loops below is the order being
  // tested. The previous value must equal the weight itself and takes no draw of its own. The
  // ASSERT leaves only this lambda, not the test.
  auto check = [&](double value, double prev) {
    ASSERT_LT(d, draws.size());
    EXPECT_EQ(value, weight_of(draws[d])) << "draw " << d;
    EXPECT_EQ(prev, value) << "draw " << d;
    ++d;
  };
  // Each layer's weights are drawn row by row, followed by its biases, before the next layer
  // begins.
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < H1; ++j) check(net.w1[i][j], net.w1_prev[i][j]);
  for (int j = 0; j < H1; ++j) check(net.b1[j], net.b1_prev[j]);
  for (int i = 0; i < H1; ++i)
    for (int j = 0; j < H2; ++j) check(net.w2[i][j], net.w2_prev[i][j]);
  for (int j = 0; j < H2; ++j) check(net.b2[j], net.b2_prev[j]);
  for (int i = 0; i < H2; ++i)
    for (int j = 0; j < O; ++j) check(net.w3[i][j], net.w3_prev[i][j]);
  for (int j = 0; j < O; ++j) check(net.b3[j], net.b3_prev[j]);
  EXPECT_EQ(d, draws.size());
  // Nothing more was drawn.
  int after = std::rand();
  // Replays the seed and discards the 47 values; the next one must match what the generator gave
  // right after the command.
  std::srand(4242);
  for (size_t k = 0; k < draws.size(); ++k) std::rand();
  EXPECT_EQ(after, std::rand());
}

// The first seed from which the generator's first value is r.
unsigned seed_giving(int r) {
  // The loop has no upper limit, so r must be a value that some seed gives first. The generator is
  // left one draw on, which is why the caller seeds it again.
  for (unsigned seed = 1;; ++seed) {
    std::srand(seed);
    if (std::rand() == r) return seed;
  }
}

TEST_F(Creation, TheWeightFormulaSpansMinusHalfToJustUnderHalf) {
  // The first weight drawn (w1[0][0]) for the generator's two extreme values
  // and one in between, worked out by hand from r * 32767 / 32768 / 32767 - 0.5.
  struct {
    int r;
    double weight;
  } cases[] = {{0, -0.5}, {1, -0.5}, {16384, 16383 / 32767.0 - 0.5}, {32767, 32766 / 32767.0 - 0.5}};
  // The scaled value is cut to an integer: 16384 gives 16383.5, hence 16383, and 1 gives just
  // under 1, hence 0, the same weight as for 0.
  for (const auto& c : cases) {
    std::srand(seed_giving(c.r));
    new_network("1{Enter}1{Enter}1{Enter}11{Enter}0.5{Enter}0.5{Enter}");
    ASSERT_EQ(network_defined, 1);
    EXPECT_EQ(net.w1[0][0], c.weight) << "r = " << c.r;
    EXPECT_EQ(net.w1_prev[0][0], c.weight) << "r = " << c.r;
  }
}

TEST_F(Creation, ASecondNetworkReplacesTheFirstWithOtherWeights) {
  new_network("8{Enter}4{Enter}3{Enter}11{Enter}0.5{Enter}0.5{Enter}");
  ASSERT_EQ(network_defined, 1);
  // Copied out, because creating the second network releases the rows that net.w1 points to.
  std::vector<double> first(net.w1[0], net.w1[0] + 4);
  unsigned long free_after_first = farcoreleft();
  new_network("8{Enter}4{Enter}3{Enter}11{Enter}0.5{Enter}0.5{Enter}");
  ASSERT_EQ(network_defined, 1);
  // Equal dimensions need equal memory, so any block kept from the first network would show as
  // less free space.
  EXPECT_EQ(farcoreleft(), free_after_first) << "the first network's blocks were not released";
  // The generator is not seeded again between the two, so the second network continues the
  // sequence.
  EXPECT_NE(std::vector<double>(net.w1[0], net.w1[0] + 4), first);
  // A smaller one after a larger one: the larger one's rows are all released.
  new_network("2{Enter}1{Enter}1{Enter}11{Enter}0.5{Enter}0.5{Enter}");
  ASSERT_EQ(network_defined, 1);
  EXPECT_GT(farcoreleft(), free_after_first);
}

TEST_F(Creation, UnusableDimensionsDefineNoNetworkAndDrawNothing) {
  struct Case {
    const char* what;
    const char* keys;
  };
  // The large values would look usable if cut to 16 bits before the check: 65568 - 65536 = 32 and
  // 65547 - 65536 = 11, while 40000 - 65536 = -25536. They must be judged at full width.
  const Case cases[] = {
      {"no inputs typed", "{Enter}10{Enter}8{Enter}11{Enter}0.5{Enter}0.5{Enter}"},
      {"0 neurons", "32{Enter}0{Enter}8{Enter}11{Enter}0.5{Enter}0.5{Enter}"},
      {"65568 inputs, 32 in 16 bits", "65568{Enter}10{Enter}8{Enter}11{Enter}0.5{Enter}0.5{Enter}"},
      {"8192 neurons", "32{Enter}10{Enter}8192{Enter}11{Enter}0.5{Enter}0.5{Enter}"},
      {"65547 outputs, 11 in 16 bits", "32{Enter}10{Enter}8{Enter}65547{Enter}0.5{Enter}0.5{Enter}"},
      {"40000 outputs, negative in 16 bits", "32{Enter}10{Enter}8{Enter}40000{Enter}0.5{Enter}0.5{Enter}"},
  };
  for (const Case& c : cases) {
    std::srand(77);
    // Notes the seed's first value, then the seed is set again; after a refusal the next draw must
    // still be that first value.
    int first_draw = std::rand();
    std::srand(77);
    unsigned long before = farcoreleft();
    new_network(c.keys);
    EXPECT_EQ(network_defined, 0) << c.what;
    EXPECT_TRUE(message_shown("Memorie insuficienta !!")) << c.what;
    EXPECT_EQ(farcoreleft(), before) << c.what;
    EXPECT_EQ(std::rand(), first_draw) << c.what << ": random numbers drawn for a refused network";
  }
}

TEST_F(Creation, ParametersWithoutANetworkChangeOnlyAlfaAndEta) {
  // The 1 is refused for alfa, so 0.3 is followed by two answers for eta's turn: 1, refused, and
  // 0.6.
  install_keys("0.3{Enter}1{Enter}0.6{Enter}");
  cmd_parameters();
  EXPECT_EQ(network_defined, 0);
  EXPECT_EQ(net.alpha, 0.3);
  EXPECT_EQ(net.eta, 0.6);
  EXPECT_EQ(net.w1, nullptr);
}

TEST_F(Creation, ParametersKeepTheWeightsOfADefinedNetwork) {
  new_network("4{Enter}3{Enter}2{Enter}11{Enter}0.5{Enter}0.5{Enter}");
  ASSERT_EQ(network_defined, 1);
  // The last weight of the 3 by 2 matrix, which would change if the command drew new weights.
  double w = net.w2[2][1];
  install_keys("0.25{Enter}0.75{Enter}");
  cmd_parameters();
  EXPECT_EQ(net.alpha, 0.25);
  EXPECT_EQ(net.eta, 0.75);
  EXPECT_EQ(net.w2[2][1], w);
  EXPECT_EQ(net.n_inputs, 4);
}

}  // namespace
