// The search for a partner: reading the entries within tolerance one by one and walking the days
// outward are two ways to one choice, so each checks the other on crowded random pools.
#include "reconcile/pool.h"

#include <gtest/gtest.h>

#include <random>

using namespace form26as;

TEST(Pool, ReadingTheToleranceAndWalkingTheDaysTakeTheSameEntries) {
  for (unsigned seed = 1; seed <= 50; ++seed) {
    std::mt19937 rng(seed);
    auto below = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    Pool read, walked;
    for (std::size_t i = 0; i < 400; ++i) {
      const PoolEntry e{below(60), 1000 + below(400), i, i};
      pool_add(read, e);
      pool_add(walked, e);
    }
    for (int q = 0; q < 500; ++q) {
      const std::int64_t day = below(70) - 5;
      const Paise tax = 950 + below(500), tolerance = below(3) * 50;
      const auto a = pool_take(read, day, tax, tolerance, 1000000);
      const auto b = pool_take(walked, day, tax, tolerance, 0);
      ASSERT_EQ(a.has_value(), b.has_value()) << "seed " << seed << ", search " << q;
      if (!a) continue;
      EXPECT_EQ(a->item, b->item) << "seed " << seed << ", search " << q;
      EXPECT_LE(a->tax > tax ? a->tax - tax : tax - a->tax, tolerance);
    }
  }
}
