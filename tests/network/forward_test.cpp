// SPDX-License-Identifier: GPL-3.0-or-later
// The forward pass and the decoding of the output code.
#include "network/forward.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "net_fixture.h"
#include "network/storage.h"

namespace {

using Forward = NetworkTest;

// Sets every weight and bias of the network to 0.
void zero_weights(void) {
  // Needs a reserved network: the dimensions set the loop bounds and the row references must
  // exist. The previous values (w1_prev and so on) are left as they are.
  Network& n = net;
  for (int i = 0; i < n.n_inputs; ++i)
    for (int j = 0; j < n.n_hidden1; ++j) n.w1[i][j] = 0;
  for (int i = 0; i < n.n_hidden1; ++i)
    for (int j = 0; j < n.n_hidden2; ++j) n.w2[i][j] = 0;
  for (int i = 0; i < n.n_hidden2; ++i)
    for (int j = 0; j < n.n_outputs; ++j) n.w3[i][j] = 0;
  for (int j = 0; j < n.n_hidden1; ++j) n.b1[j] = 0;
  for (int j = 0; j < n.n_hidden2; ++j) n.b2[j] = 0;
  for (int j = 0; j < n.n_outputs; ++j) n.b3[j] = 0;
}

double logistic(double x) { return 1 / (1 + std::exp(-x)); }

TEST_F(Forward, ZeroWeightsGiveOneHalfEverywhereAndEveryBitOne) {
  ASSERT_TRUE(make_network(5, 4, 3, 12));
  zero_weights();
  // The inputs 10 to 50 must have no effect: every weighted sum is 0 and 1 / (1 + exp(0)) is
  // exactly 0.5.
  for (int i = 0; i < 5; ++i) net.act0[i] = 10.0 * (i + 1);
  forward_pass();
  for (int j = 0; j < 4; ++j) EXPECT_EQ(net.act1[j], 0.5);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(net.act2[j], 0.5);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(net.act3[k], 0.5);
  // Starts from -1, a value decoding does not give, so an entry left unwritten fails the check.
  std::vector<double> code(12, -1.0);
  decode_outputs(code.data(), net.act3);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(code[k], 1.0) << k;
}

TEST_F(Forward, WeightsRunFromSourceToDestinationWithTheBiasAdded) {
  ASSERT_TRUE(make_network(2, 2, 1, 11));
  zero_weights();
  net.act0[0] = 0.25;
  net.act0[1] = -1.0;
  net.w1[0][0] = 1.0;   // input 0 -> neuron 0
  net.w1[1][0] = 2.0;   // input 1 -> neuron 0
  net.w1[0][1] = -3.0;  // input 0 -> neuron 1
  net.b1[0] = 0.5;
  net.b1[1] = 0.0;
  net.w2[0][0] = 1.5;
  net.w2[1][0] = -0.5;
  net.b2[0] = -0.25;
  net.w3[0][3] = 4.0;
  net.b3[3] = -1.0;
  forward_pass();
  // The sums are -1.25 and -0.75. With the indices of w1 swapped, neuron 0 would get 0.25 + 3.0 +
  // 0.5 = 3.75 instead.
  double h0 = logistic(0.25 - 2.0 + 0.5), h1 = logistic(-0.75);
  EXPECT_DOUBLE_EQ(net.act1[0], h0);
  EXPECT_DOUBLE_EQ(net.act1[1], h1);
  double h2 = logistic(1.5 * h0 - 0.5 * h1 - 0.25);
  EXPECT_DOUBLE_EQ(net.act2[0], h2);
  EXPECT_DOUBLE_EQ(net.act3[3], logistic(4.0 * h2 - 1.0));
  // Output 0 has neither weight nor bias set, so it stays at the 0.5 of a zero sum.
  EXPECT_EQ(net.act3[0], 0.5);
}

TEST_F(Forward, TheExponentialSaturatesWithoutStoppingThePass) {
  ASSERT_TRUE(make_network(1, 2, 1, 11));
  zero_weights();
  net.act0[0] = 1.0;
  net.w1[0][0] = 1000.0;   // sum plus bias far above 708: exactly 1
  net.w1[0][1] = -1000.0;  // far below -709.8: practically 0
  forward_pass();
  EXPECT_EQ(net.act1[0], 1.0);
  // A plain exp(1000) is infinite and would give 1 / inf = 0, so a result above 0 requires the
  // exponent to be bounded.
  EXPECT_GT(net.act1[1], 0.0);
  EXPECT_LT(net.act1[1], 1e-300);
  EXPECT_FALSE(std::isnan(net.act2[0]));
}

TEST_F(Forward, DecodingCutsAtOneHalf) {
  ASSERT_TRUE(make_network(1, 1, 1, 12));
  // The second value is the largest double below 0.5: it decodes to 0 while 0.5 itself decodes to
  // 1.
  const double outputs[12] = {
      0.5, std::nextafter(0.5, 0.0), 0.49, 0.4999, 0.9, 0.1, 0.0, 1.0, 0.55, 0.45, 0.999, 0.6};
  const double expected[12] = {1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1};
  double code[12];
  decode_outputs(code, outputs);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(code[k], expected[k]) << outputs[k];
}

}  // namespace
