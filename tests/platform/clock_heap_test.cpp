// SPDX-License-Identifier: GPL-3.0-or-later
// The clock (virtual and real), the pseudo-random generator and the far heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "platform/heap.h"
#include "support/run.h"

namespace {

// ---- rand ----

TEST(Rand, IsTheIsoCExampleGenerator) {
  // The sequence can be checked by hand. Seed 1 gives the state 1 * 1103515245 + 12345 =
  // 1103527590; divided by 65536 and taken modulo 32768 that is 16838, the first value below.
  srand(1);
  const int seed_one[] = {16838, 5758, 10113, 17515, 31051};
  for (int v : seed_one) EXPECT_EQ(rand(), v);
  srand(12345);
  const int seed_12345[] = {21468, 9988, 22117};
  for (int v : seed_12345) EXPECT_EQ(rand(), v);
}

TEST(Rand, StaysInZeroTo32767AndRepeatsForASeed) {
  srand(777);
  std::vector<int> first;
  // Each starts at the far end of the range, so the first draw replaces both unless it is itself
  // an extreme.
  int low = 32767, high = 0;
  for (int i = 0; i < 100000; ++i) {
    int r = rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
    low = std::min(low, r);
    high = std::max(high, r);
    if (i < 50) first.push_back(r);
  }
  // Ten values out of 32768 should turn up about 30 times in 100000 draws, so a generator that
  // covers its range reaches both ends.
  EXPECT_LT(low, 10);
  EXPECT_GT(high, 32757);
  srand(777);
  for (int v : first) EXPECT_EQ(rand(), v);
}

// ---- the virtual clock ----

TEST(VirtualClock, EachGettimeAdvancesOneHundredth) {
  clock_configure(true, 2024, 2, 28, 10, 20, 30);
  struct time t;
  gettime(&t);
  EXPECT_EQ(t.ti_hour, 10);
  EXPECT_EQ(t.ti_min, 20);
  EXPECT_EQ(t.ti_sec, 30);
  EXPECT_EQ(t.ti_hund, 0);
  gettime(&t);
  EXPECT_EQ(t.ti_hund, 1);
  // The two readings above gave 0 and 1. These 98 give 2 to 99, and the next one carries into
  // second 31.
  for (int i = 0; i < 98; ++i) gettime(&t);
  gettime(&t);
  EXPECT_EQ(t.ti_sec, 31);
  EXPECT_EQ(t.ti_hund, 0);
}

TEST(VirtualClock, DelayAdvancesByItsMilliseconds) {
  clock_configure(true, 2024, 2, 28, 0, 0, 0);
  long start = clock_seconds();
  delay(2500);
  // 2.5 s counts as 2 whole seconds. The reading below is exactly 2.50, so clock_seconds itself
  // does not move the clock.
  EXPECT_EQ(clock_seconds() - start, 2);
  struct time t;
  gettime(&t);
  EXPECT_EQ(t.ti_sec, 2);
  EXPECT_EQ(t.ti_hund, 50);
  // Short delays add up: ten delays of 5 ms are five hundredths.
  for (int i = 0; i < 10; ++i) delay(5);
  // Cutting each 5 ms to whole hundredths would lose them all and give 51 here.
  gettime(&t);
  EXPECT_EQ(t.ti_hund, 56);  // 50, the gettime above, and 50 ms
}

TEST(VirtualClock, CalendarTurnsOverAtMidnight) {
  // 2024 and 2000 are leap years, 2000 because it divides by 400, and 2023 is not. The other rows
  // end a year and a 30-day month.
  struct {
    int y, m, d;
    int ny, nm, nd;
  } cases[] = {{2024, 2, 28, 2024, 2, 29}, {2024, 2, 29, 2024, 3, 1},  {2023, 2, 28, 2023, 3, 1},
               {2023, 12, 31, 2024, 1, 1}, {2000, 2, 28, 2000, 2, 29}, {1999, 4, 30, 1999, 5, 1}};
  for (auto c : cases) {
    // One second before midnight, so the delay of 1000 ms lands on 00:00:00 of the next day.
    clock_configure(true, c.y, c.m, c.d, 23, 59, 59);
    struct date d;
    getdate(&d);
    EXPECT_EQ(d.da_year, c.y);
    EXPECT_EQ(d.da_mon, c.m);
    EXPECT_EQ(d.da_day, c.d);
    delay(1000);
    getdate(&d);
    EXPECT_EQ(d.da_year, c.ny) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(d.da_mon, c.nm) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(d.da_day, c.nd) << c.y << "-" << c.m << "-" << c.d;
    struct time t;
    gettime(&t);
    EXPECT_EQ(t.ti_hour, 0);
    EXPECT_EQ(t.ti_sec, 0);
  }
}

TEST(RealClock, GivenDateAndTimeRunOnFromWhereTheyWereSet) {
  clock_configure(false, 2001, 9, 1, 8, 0, 0);
  struct date d;
  getdate(&d);
  EXPECT_EQ(d.da_year, 2001);
  EXPECT_EQ(d.da_mon, 9);
  EXPECT_EQ(d.da_day, 1);
  struct time a, b;
  gettime(&a);
  EXPECT_EQ(a.ti_hour, 8);
  EXPECT_EQ(a.ti_min, 0);
  delay(30);
  gettime(&b);
  // Minutes can be left out: the clock was set to 8:00:00, so both readings fall within its first
  // minute.
  int elapsed = (b.ti_sec * 100 + b.ti_hund) - (a.ti_sec * 100 + a.ti_hund);
  // 30 ms are three hundredths, but both readings are cut to whole hundredths, so 2 is allowed.
  EXPECT_GE(elapsed, 2);
  EXPECT_LT(elapsed, 100);
  // The clock is shared by the whole process, so the virtual one is put back for the tests that
  // follow.
  clock_configure(true, 2024, 1, 1, 0, 0, 0);
}

// ---- the far heap ----

class FarHeap : public ::testing::Test {
 protected:
  // The budget is shared too. A small round one makes the sums below easy to follow, and TearDown
  // sets a large one again.
  void SetUp() override { heap_set_budget(100000); }
  void TearDown() override { heap_set_budget(4000000); }
};

// Only the bytes asked for are charged: 30000 and 70000 use up 100000 exactly, with nothing added
// for bookkeeping. A refused request leaves the count as it was.
TEST_F(FarHeap, BlocksCountAgainstTheBudget) {
  EXPECT_EQ(farcoreleft(), 100000u);
  void* a = farmalloc(30000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(farcoreleft(), 70000u);
  void* b = farmalloc(70000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(farcoreleft(), 0u);
  EXPECT_EQ(farmalloc(1), nullptr);
  farfree(a);
  EXPECT_EQ(farcoreleft(), 30000u);
  EXPECT_EQ(farmalloc(30001), nullptr);
  void* c = farmalloc(30000);
  ASSERT_NE(c, nullptr);
  static_cast<unsigned char*>(c)[29999] = 1;  // the whole block is usable
  farfree(b);
  farfree(c);
  // Freeing a null pointer is allowed and gives nothing back to the budget.
  farfree(nullptr);
  EXPECT_EQ(farcoreleft(), 100000u);
}

TEST_F(FarHeap, BlocksAreAlignedForDoubles) {
  std::vector<void*> blocks;
  // Sizes such as 1, 3 and 17 would leave the next block misaligned if blocks were packed end to
  // end.
  for (unsigned long n : {1UL, 3UL, 8UL, 17UL, 1000UL}) {
    void* p = farmalloc(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(double), 0u);
    blocks.push_back(p);
  }
  for (void* p : blocks) farfree(p);
  EXPECT_EQ(farcoreleft(), 100000u);
}

TEST_F(FarHeap, BudgetIsCutToSevenDigits) {
  // A larger budget becomes the greatest seven-digit number, 9999999; its digits are not cut off.
  heap_set_budget(25000000);
  EXPECT_EQ(farcoreleft(), 9999999u);
  heap_set_budget(0);
  EXPECT_EQ(farcoreleft(), 0u);
  EXPECT_EQ(farmalloc(1), nullptr);
}

}  // namespace
