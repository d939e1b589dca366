// SPDX-License-Identifier: GPL-3.0-or-later
// The network's blocks, the memory check, the input-count rule and the
// network cells of the status panel.
#include "network/storage.h"

#include <gtest/gtest.h>

#include "net_fixture.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "ui/prompt.h"

namespace {

using Storage = NetworkTest;

// The budget that leaves exactly bytes free from now on.
void leave_free(unsigned long bytes) {
  // What is in use is the default budget less what is free, so the 4,000,000 budget must be in
  // force at the call. With 1,000 bytes used, leave_free(9947) sets a budget of 10,947.
  unsigned long used = 4000000UL - farcoreleft();
  heap_set_budget(used + bytes);
}

TEST_F(Storage, MemoryEstimateOfA32_10_8_11Network) {
  // A vector counts 8 bytes per element plus 4, so 32 elements give 260. A matrix counts one such
  // vector per row plus 4: 32 rows of 10 give 32 * 84 + 4 = 2,692.
  EXPECT_EQ(vector_bytes(32), 260u);
  EXPECT_EQ(vector_bytes(10), 84u);
  EXPECT_EQ(vector_bytes(8), 68u);
  EXPECT_EQ(vector_bytes(11), 92u);
  EXPECT_EQ(matrix_bytes(32, 10), 2692u);
  EXPECT_EQ(matrix_bytes(10, 8), 684u);
  EXPECT_EQ(matrix_bytes(8, 11), 740u);
  EXPECT_EQ(matrix_bytes(32, 1), 388u);
  net.n_inputs = 32;
  net.n_hidden1 = 10;
  net.n_hidden2 = 8;
  net.n_outputs = 11;
  EXPECT_EQ(network_memory_need(), 9948u);
}

// Every computing layer chains onto the one below: its weights are
// [neurons below][its neurons], its biases, activations and errors have its
// width, and each stored array's previous values have the stored array's shape.
TEST_F(Storage, TheArrayTableChainsTheLayers) {
  // The test leaves network_defined at 0, so TearDown releases nothing and the test must call
  // network_release itself.
  net.n_inputs = 5;
  net.n_hidden1 = 4;
  net.n_hidden2 = 3;
  net.n_outputs = 11;
  ASSERT_TRUE(network_reserve());
  // Four different widths, so that a layer taking a neighbour's dimension is noticed. Layer 1 runs
  // from 5 inputs to 4 neurons, layer 3 from 3 to 11.
  const int16_t widths[] = {5, 4, 3, 11};
  for (int l = 1; l <= NETWORK_LAYERS; ++l) {
    SCOPED_TRACE(l);
    const NetworkLayer x = network_layer(l);
    EXPECT_EQ(x.n_source, widths[l - 1]);
    EXPECT_EQ(x.n, widths[l]);
    EXPECT_EQ(x.source, l == 1 ? net.act0 : l == 2 ? net.act1 : net.act2);
    EXPECT_EQ(x.activations, l == 1 ? net.act1 : l == 2 ? net.act2 : net.act3);
    // The inputs have no errors, so layer 1 has no source_delta.
    EXPECT_EQ(x.source_delta, l == 1 ? nullptr : l == 2 ? net.delta1 : net.delta2);
    EXPECT_EQ(x.weights, l == 1 ? net.w1 : l == 2 ? net.w2 : net.w3);
    EXPECT_EQ(x.biases_prev, l == 1 ? net.b1_prev : l == 2 ? net.b2_prev : net.b3_prev);
  }
  int stored = 0;
  for (int i = 0; i < NETWORK_ARRAY_COUNT; ++i) {
    // A negative index marks an array without previous values; the six that have them are the
    // weights and biases of the three layers.
    const int p = network_previous_index(i);
    if (p < 0) continue;
    ++stored;
    SCOPED_TRACE(NETWORK_ARRAYS[i].name);
    EXPECT_EQ(NETWORK_ARRAYS[p].rows, NETWORK_ARRAYS[i].rows);
    EXPECT_EQ(NETWORK_ARRAYS[p].cols, NETWORK_ARRAYS[i].cols);
  }
  EXPECT_EQ(stored, 6);
  network_release();
}

TEST_F(Storage, VectorsBeyondOneBlockOrEmptyAreFailures) {
  struct Case {
    int16_t n;
    bool ok;
  };
  // The limit is one block: 8,191 * 8 = 65,528 bytes pass, while 8,192 * 8 = 65,536 would no
  // longer fit 16 bits.
  const Case cases[] = {{0, false},   {-1, false},   {-32768, false}, {1, true},
                        {8191, true}, {8192, false}, {32767, false}};
  for (const Case& c : cases) {
    // Cleared for each case, or a refused vector would still be reported at the next accepted one.
    alloc_failed = 0;
    Vector v = alloc_vector(c.n);
    EXPECT_EQ(v != nullptr, c.ok) << c.n;
    EXPECT_EQ(alloc_failed, c.ok ? 0 : 1) << c.n;
    if (v) v[c.n - 1] = 1.0;  // the whole block is usable
    free_vector(v);
  }
}

TEST_F(Storage, MatrixRowLimitsAndFailedRows) {
  Matrix big = alloc_matrix(16383, 1);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(alloc_failed, 0);
  big[16382][0] = 2.0;
  free_matrix(big, 16383);

  EXPECT_EQ(alloc_matrix(16384, 1), nullptr);
  EXPECT_EQ(alloc_failed, 1);
  alloc_failed = 0;
  EXPECT_EQ(alloc_matrix(0, 4), nullptr);
  EXPECT_EQ(alloc_failed, 1);

  // Rows too long for a block: the row references exist, every row is null.
  alloc_failed = 0;
  Matrix wide = alloc_matrix(3, 8192);
  ASSERT_NE(wide, nullptr);
  // A matrix that is not null can still lack rows, so callers must look at alloc_failed and not
  // only at the pointer.
  EXPECT_EQ(alloc_failed, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(wide[i], nullptr);
  free_matrix(wide, 3);
}

TEST_F(Storage, FreeMatrixWithMissingRowsReleasesWhatExists) {
  unsigned long before = farcoreleft();
  // Room for the row references and two of the four rows.
  leave_free(4 * sizeof(double*) + 2 * 10 * sizeof(double));
  // With 8-byte references the room is 32 + 160 = 192 bytes: the references are taken first, rows
  // 0 and 1 use 80 bytes each, and rows 2 and 3 find nothing left.
  Matrix m = alloc_matrix(4, 10);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(alloc_failed, 1);
  EXPECT_NE(m[0], nullptr);
  EXPECT_NE(m[1], nullptr);
  EXPECT_EQ(m[2], nullptr);
  EXPECT_EQ(m[3], nullptr);
  EXPECT_EQ(farcoreleft(), 0u);
  free_matrix(m, 4);
  // The value in before was measured under the default budget, so that budget must return before
  // the comparison.
  heap_set_budget(4000000UL);
  EXPECT_EQ(farcoreleft(), before);
  free_matrix(nullptr, 4);  // nothing to do
  free_vector(nullptr);
}

TEST_F(Storage, ReserveAllocatesAllArraysAndReleaseGivesThemBack) {
  unsigned long before = farcoreleft();
  ASSERT_TRUE(make_network(32, 10, 8, 11));
  const Network& n = net;
  const void* arrays[] = {
      n.example_input, n.example_target, n.act0,    n.w1_prev, n.w1,      n.b1_prev, n.b1,
      n.act1,          n.delta1,         n.w2_prev, n.w2,      n.b2_prev, n.b2,      n.act2,
      n.delta2,        n.w3_prev,        n.w3,      n.b3_prev, n.b3,      n.act3,    n.delta3,
      n.target};
  for (const void* a : arrays) EXPECT_NE(a, nullptr);
  for (int i = 0; i < 32; ++i) ASSERT_NE(n.w1[i], nullptr);
  n.w1[31][9] = n.w2[9][7] = n.w3[7][10] = 1.0;
  EXPECT_LT(farcoreleft(), before);
  network_release();
  // Keeps TearDown from releasing the network a second time.
  network_defined = 0;
  EXPECT_EQ(farcoreleft(), before);
  EXPECT_EQ(net.w1, nullptr);
}

// A heap that holds exactly the first k arrays (in allocation order) gives
// those and refuses all that follow, for every k.
TEST_F(Storage, ArraysAreAllocatedInTheirOrder) {
  net.n_inputs = 5;
  net.n_hidden1 = 4;
  net.n_hidden2 = 3;
  net.n_outputs = 11;
  const Network& n = net;
  // Each array in the expected order with its real bytes (a row reference is a pointer).
  const auto vec = [](int16_t c) { return 8ul * c; };
  // These are the bytes really taken, not the estimate: with 8-byte references mat(5, 4) is 40 +
  // 160 = 200, where matrix_bytes counts 5 * 36 + 4 = 184.
  const auto mat = [](int16_t r, int16_t c) { return r * sizeof(double*) + 8ul * r * c; };
  struct Expected {
    // Points at the member and not at the array, because each round allocates anew and the current
    // pointer must be read.
    const void* const* array;
    unsigned long bytes;
  };
  const Expected order[] = {
      {(const void* const*)&n.example_input, vec(5)},
      {(const void* const*)&n.example_target, vec(11)},
      {(const void* const*)&n.act0, vec(5)},
      {(const void* const*)&n.w1_prev, mat(5, 4)},
      {(const void* const*)&n.w1, mat(5, 4)},
      {(const void* const*)&n.b1_prev, vec(4)},
      {(const void* const*)&n.b1, vec(4)},
      {(const void* const*)&n.act1, vec(4)},
      {(const void* const*)&n.delta1, vec(4)},
      {(const void* const*)&n.w2_prev, mat(4, 3)},
      {(const void* const*)&n.w2, mat(4, 3)},
      {(const void* const*)&n.b2_prev, vec(3)},
      {(const void* const*)&n.b2, vec(3)},
      {(const void* const*)&n.act2, vec(3)},
      {(const void* const*)&n.delta2, vec(3)},
      {(const void* const*)&n.w3_prev, mat(3, 11)},
      {(const void* const*)&n.w3, mat(3, 11)},
      {(const void* const*)&n.b3_prev, vec(11)},
      {(const void* const*)&n.b3, vec(11)},
      {(const void* const*)&n.act3, vec(11)},
      {(const void* const*)&n.delta3, vec(11)},
      {(const void* const*)&n.target, vec(11)},
  };
  unsigned long bytes = 0;
  for (int k = 1; k <= 22; ++k) {
    SCOPED_TRACE(k);
    // The room grows array by array: 40 bytes for k = 1, 128 for k = 2, 168 for k = 3, 368 with
    // the first matrix.
    bytes += order[k - 1].bytes;
    // leave_free reckons from the default budget, so the one of the previous round must go first.
    heap_set_budget(4000000UL);
    leave_free(bytes);
    alloc_failed = 0;
    // Calls the allocation alone: network_reserve would release a partial network, and the partial
    // result is what is examined here.
    network_allocate();
    for (int i = 0; i < 22; ++i) EXPECT_EQ(*order[i].array != nullptr, i < k) << i;
    EXPECT_EQ(alloc_failed, k < 22 ? 1 : 0);
    network_release();
  }
  alloc_failed = 0;
  heap_set_budget(4000000UL);
}

TEST_F(Storage, TargetsBeyondTheCodeHoldAZeroBit) {
  ASSERT_TRUE(make_network(4, 3, 2, 14));
  for (int k = 11; k < 14; ++k) EXPECT_EQ(net.example_target[k], 0.1);
}

TEST_F(Storage, UnusableDimensionsEndInMemorieInsuficienta) {
  struct Case {
    int16_t i, h1, h2, o;
  };
  const Case cases[] = {{0, 10, 8, 11},    {32, 0, 8, 11},    {32, 10, 0, 11}, {32, 10, 8, 0},
                        {8192, 10, 8, 11}, {32, 8192, 8, 11}, {-5, 10, 8, 11}};
  for (const Case& c : cases) {
    unsigned long before = farcoreleft();
    // Removes the message of the previous case, which would otherwise satisfy the check below.
    clear_prompt_line();
    EXPECT_FALSE(make_network(c.i, c.h1, c.h2, c.o)) << c.i << " " << c.h1 << " " << c.h2 << " " << c.o;
    // make_network had set the flag to 1, so 0 means that the failed reserve withdrew it.
    EXPECT_EQ(network_defined, 0);
    EXPECT_EQ(alloc_failed, 0);
    EXPECT_EQ(farcoreleft(), before) << "half-allocated network kept";
    EXPECT_TRUE(message_shown("Memorie insuficienta !!"));
  }
}

TEST_F(Storage, BudgetBelowTheEstimateIsRefusedBeforeAllocating) {
  leave_free(9947);
  EXPECT_FALSE(make_network(32, 10, 8, 11));
  EXPECT_EQ(network_defined, 0);
  EXPECT_EQ(farcoreleft(), 9947u);
  EXPECT_TRUE(message_shown("Memorie insuficienta !!"));
}

TEST_F(Storage, EstimateMetButBlocksRefusedReleasesWhatWasObtained) {
  // The estimate counts 9,948 bytes; the blocks themselves take more.
  leave_free(9948);
  // With 8-byte references the doubles take 9,424 bytes and the 100 row references 800, together
  // 10,224.
  EXPECT_FALSE(make_network(32, 10, 8, 11));
  EXPECT_EQ(network_defined, 0);
  EXPECT_EQ(alloc_failed, 0);
  EXPECT_EQ(farcoreleft(), 9948u);
  EXPECT_TRUE(message_shown("Memorie insuficienta !!"));
}

TEST_F(Storage, AnEarlierFailureElsewhereDoesNotSpoilAReserve) {
  alloc_failed = 1;
  EXPECT_TRUE(make_network(8, 4, 4, 11));
  EXPECT_EQ(network_defined, 1);
}

TEST_F(Storage, InputCountRuleAcceptsPowersOfTwoUpTo512) {
  struct Case {
    int16_t n;
    bool ok;
  };
  // 1 counts as a power of two (2 to the 0); 1024 is one as well but lies above the limit.
  const Case cases[] = {{1, true},   {2, true},  {4, true},  {8, true},    {64, true},    {256, true},
                        {512, true}, {0, false}, {3, false}, {100, false}, {1024, false}, {-4, false}};
  for (const Case& c : cases) {
    clear_prompt_line();
    net.n_inputs = c.n;
    EXPECT_EQ(input_count_ok(), c.ok) << c.n;
    EXPECT_EQ(message_shown("Numarul de intrari nu este putere a lui 2 !!"), !c.ok) << c.n;
  }
}

TEST_F(Storage, NetworkCellsAreRedrawnInTheirForms) {
  int maxx = getmaxx();
  network_defined = 1;  // the cells only; no arrays are needed
  net.n_inputs = 1024;
  net.n_hidden1 = 10;
  net.n_hidden2 = 8;
  net.n_outputs = 11;
  net.alpha = 0.9;
  net.eta = 0.05;
  // Six digits fill the cell, so the later 1234 shows whether the old digits were cleared.
  net.steps_done = 123456;
  draw_network_fields();
  expect_network_cells(screen_now(), {.inputs = "1024"});
  net.n_inputs = 512;
  net.steps_done = 1234;
  draw_network_fields();
  expect_network_cells(screen_now(), {.inputs = " 512",
                                      .hidden1 = "  10",
                                      .hidden2 = "   8",
                                      .outputs = "  11",
                                      .alfa = "0.90",
                                      .eta = "0.05",
                                      .steps = "  1234"});
  EXPECT_EQ(getpixel(maxx - 100, 148), static_cast<unsigned>(getbkcolor())) << "steps row not cleared";
  // No arrays were allocated, so TearDown must not find the flag set and try to release them.
  network_defined = 0;
}

TEST_F(Storage, WithoutANetworkOnlyAlfaAndEtaAreShown) {
  // Cells are drawn for a network first, so the blanks expected below prove that old values are
  // erased.
  network_defined = 1;
  net.n_inputs = 64;
  net.steps_done = 99;
  draw_network_fields();
  network_defined = 0;
  net.alpha = 0.3;
  net.eta = 0.7;
  draw_network_fields();
  expect_network_cells(screen_now(), {.inputs = "    ", .alfa = "0.30", .eta = "0.70", .steps = "      "});
}

}  // namespace
