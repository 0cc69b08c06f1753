/*
 * Checks a hash map from string keys to integer values, both through its calls and through its
 * capacity, count and slot flags. The tests cover when the slots grow, how overwriting, clearing
 * and absent keys behave, and how probing passes slots whose keys were removed. Each test builds
 * its own maps, so no state passes between them. The expected numbers depend on the capacity being
 * a power of two, at least 16 after a map is set up.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/hash_map.h"
#include "test_status.h"

namespace korvex {
namespace {

// The view points into s and copies nothing, so the string has to outlive the uses of the view.
string_view key(const std::string& s) { return string_view{s.c_str(), s.size()}; }

TEST(HashMap, GrowsBeforeTheTwelfthKeyOfSixteenSlots) {
  comp_status s;
  hash_map m;
  ASSERT_OK(hash_map_init(&s, &m, nullptr, 0));
  EXPECT_EQ(m.capacity, 16u);
  std::string names[12];
  for (int i = 0; i < 11; ++i) {
    names[i] = "key" + std::to_string(i);
    string_view k = key(names[i]);
    // Values start at 1 because a lookup gives 0 for an absent key; a key lost in the growth would
    // otherwise go unnoticed for value 0.
    ASSERT_OK(hash_map_put(&s, &m, &k, static_cast<u64>(i + 1)));
  }
  EXPECT_EQ(m.capacity, 16u);
  names[11] = "key11";
  string_view k = key(names[11]);
  ASSERT_OK(hash_map_put(&s, &m, &k, 12));
  // Eleven keys fit in 16 slots; the twelfth would fill three quarters of them (12 of 16), so the
  // map doubles to 32.
  EXPECT_EQ(m.capacity, 32u);
  for (int i = 0; i < 12; ++i) {
    string_view ki = key(names[i]);
    EXPECT_EQ(hash_map_get(&m, &ki), static_cast<u64>(i + 1)) << names[i];
  }
  hash_map_dispose(&m);
}

TEST(HashMap, OverwriteCaseAndMissingKeys) {
  comp_status s;
  arena a;
  ASSERT_OK(arena_init(&s, &a, 0));
  hash_map m;
  ASSERT_OK(hash_map_init(&s, &m, &a, 17));
  // A requested size is rounded up to a power of two: 17 gives 32, and 5 below gives the minimum,
  // 16.
  EXPECT_EQ(m.capacity, 32u);
  string_view lower = sv("name"), upper = sv("NAME"), zero = sv("zero"), missing = sv("missing");
  ASSERT_OK(hash_map_put(&s, &m, &lower, 1));
  ASSERT_OK(hash_map_put(&s, &m, &lower, 2));
  ASSERT_OK(hash_map_put(&s, &m, &upper, 3));
  ASSERT_OK(hash_map_put(&s, &m, &zero, 0));
  EXPECT_EQ(m.count, 3u);
  EXPECT_EQ(hash_map_get(&m, &lower), 2u);
  EXPECT_EQ(hash_map_get(&m, &upper), 3u);
  EXPECT_EQ(hash_map_get(&m, &zero), 0u);
  // The same result as for the stored 0 above: hash_map_get alone cannot tell a zero value from an
  // absent key.
  EXPECT_EQ(hash_map_get(&m, &missing), 0u);
  hash_map_clear(&m);
  EXPECT_EQ(m.capacity, 0u);
  EXPECT_EQ(hash_map_get(&m, &lower), 0u);
  ASSERT_OK(hash_map_put(&s, &m, &lower, 9));  // a cleared map grows again on use
  EXPECT_EQ(m.capacity, 16u);
  EXPECT_EQ(hash_map_get(&m, &lower), 9u);
  arena_dispose(&a);
  hash_map small;
  ASSERT_OK(hash_map_init(&s, &small, nullptr, 5));
  EXPECT_EQ(small.capacity, 16u);
  hash_map_dispose(&small);
}

TEST(HashMap, TombstonesAreSteppedOverAndReused) {
  comp_status s;
  hash_map m;
  ASSERT_OK(hash_map_init(&s, &m, nullptr, 16));
  // Find two keys that land in the same home slot, so the second probes past the first.
  std::string first = "a0", second;
  // With 16 slots the home slot is the low four bits of the hash, so this mask must match the
  // capacity given to hash_map_init.
  u64 home = hash_bytes(first.data(), first.size()) & 15;
  for (int i = 1; second.empty(); ++i) {
    std::string candidate = "a" + std::to_string(i);
    if ((hash_bytes(candidate.data(), candidate.size()) & 15) == home) second = candidate;
  }
  string_view k1 = key(first), k2 = key(second);
  ASSERT_OK(hash_map_put(&s, &m, &k1, 1));
  ASSERT_OK(hash_map_put(&s, &m, &k2, 2));
  EXPECT_TRUE(hash_map_remove(&m, &k1));
  EXPECT_FALSE(hash_map_remove(&m, &k1));
  // k2 sits beyond the slot k1 left. Had the removal marked that slot as plainly empty, the probe
  // would stop there and miss k2.
  EXPECT_EQ(hash_map_get(&m, &k2), 2u);
  EXPECT_TRUE(m.entries[home].tombstone);
  ASSERT_OK(hash_map_put(&s, &m, &k1, 5));  // probes through the tombstone and reuses it
  EXPECT_TRUE(m.entries[home].occupied);
  EXPECT_EQ(m.count, 2u);
  // Many removals never make an insertion probe forever.
  for (int round = 0; round < 200; ++round) {
    std::string name = "t" + std::to_string(round);
    string_view k = key(name);
    // 200 rounds far exceed the 16 slots, so if tombstones only piled up, no free slot would
    // remain to end the probe for a new key.
    ASSERT_OK(hash_map_put(&s, &m, &k, 1));
    EXPECT_TRUE(hash_map_remove(&m, &k));
  }
  EXPECT_EQ(hash_map_get(&m, &k1), 5u);
  hash_map_dispose(&m);
}

}  // namespace
}  // namespace korvex
