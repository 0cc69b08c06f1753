// Status, internal error, arena, byte buffer, vector and string-view behaviour.
#include <gtest/gtest.h>

#include <cstring>

#include "support/byte_buffer.h"
#include "support/internal_error.h"
#include "support/small_heap.h"
#include "support/status.h"
#include "support/vector.h"
#include "test_status.h"

namespace korvex {
namespace {

TEST(StringView, CompareOrdersBytesThenLength) {
  struct row {
    const char* a;
    const char* b;
    int sign;
  };
  const row rows[] = {
      {"ab", "abc", -1}, {"abc", "ab", 1}, {"", "", 0},       {"abc", "abd", -1},
      {"\xE9", "z", 1},  {"Z", "a", -1},   {"same", "same", 0},
  };
  for (const row& r : rows) {
    int c = sv_compare(sv(r.a), sv(r.b));
    EXPECT_EQ((c > 0) - (c < 0), r.sign) << r.a << " vs " << r.b;
  }
}

TEST(StringView, EqualityAndAffixes) {
  string_view null_empty = sv(nullptr);
  EXPECT_EQ(null_empty.data, nullptr);
  EXPECT_EQ(null_empty.length, 0u);
  EXPECT_TRUE(sv_equal(null_empty, sv("")));
  EXPECT_FALSE(sv_equal(string_view{nullptr, 1}, sv("x")));
  EXPECT_TRUE(sv_starts_with(sv(""), sv("")));
  EXPECT_TRUE(sv_ends_with(sv("main.c"), sv("")));
  EXPECT_TRUE(sv_ends_with(sv("main.c"), sv(".c")));
  EXPECT_FALSE(sv_ends_with(sv("MAIN.C"), sv(".c")));
  EXPECT_FALSE(sv_ends_with(sv("c"), sv(".c")));
  EXPECT_TRUE(sv_starts_with(sv("--crt=msvcrt"), sv("--crt=")));
}

TEST(Status, OkIgnoresMessageAndMakeKeepsFields) {
  comp_status s;
  string_view m = sv("kept");
  s = comp_status_make(&s, 0, 0, &m);
  EXPECT_TRUE(comp_status_is_ok(&s));
  comp_status r = comp_status_make(&s, 4, 2, &m);
  EXPECT_EQ(r.code, 4u);
  EXPECT_EQ(s.detail, 2u);
  EXPECT_TRUE(sv_equal(s.message, sv("kept")));
  s = comp_status_ok(&s);
  EXPECT_EQ(s.message.length, 0u);
}

// Three steps of which the second fails: the failure comes back as the
// step gave it, and the third step never runs.
comp_status three_steps(comp_status* status, int* steps_run) {
  auto step = [&](u32 code, const char* message) {
    ++*steps_run;
    return code ? comp_status_fail(status, code, message) : comp_status_ok(status);
  };
  KX_TRY(step(STATUS_OK, "first"));
  KX_TRY(step(STATUS_IO, "second"));
  KX_TRY(step(STATUS_OK, "third"));
  return comp_status_ok(status);
}

TEST(Status, TryReturnsTheFirstFailureUnchanged) {
  comp_status s;
  int steps = 0;
  comp_status r = three_steps(&s, &steps);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(r.code, u32{STATUS_IO});
  EXPECT_TRUE(sv_equal(r.message, sv("second")));
  EXPECT_FALSE(comp_status_is_ok(r));
  EXPECT_FALSE(comp_status_is_ok(&s));
}

TEST(InternalError, NamesFunctionAndValueAndExitsWithItsOwnCode) {
  EXPECT_EXIT(internal_error("negated_compare", "opcode %u is not a compare", 3u),
              ::testing::ExitedWithCode(KORVEX_EXIT_INTERNAL_ERROR),
              "internal error: negated_compare: opcode 3 is not a compare");
}

TEST(Arena, AllocationRulesAndLargeBlocks) {
  comp_status s;
  arena a;
  ASSERT_TRUE(comp_status_is_ok(&(s = arena_init(&s, &a, 0))));
  EXPECT_EQ(a.block_size, 4096u);
  void* p = arena_alloc(&a, 0, 0);
  void* q = arena_alloc(&a, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, q);
  // A request above the block size gets its own block of size + alignment.
  void* big = arena_alloc(&a, 10000, 8);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(a.current->capacity, 10008u);
  EXPECT_EQ(a.total_capacity, 4096u + 10008u);
  // The remaining 8 bytes of that block serve the next small request.
  char* small = static_cast<char*>(arena_alloc(&a, 8, 8));
  EXPECT_EQ(small, static_cast<char*>(big) + 10000);
  EXPECT_EQ(arena_calloc(&a, 1ULL << 32, 1ULL << 32, 8), nullptr);
  auto* zero = static_cast<unsigned char*>(arena_calloc(&a, 0, 4, 1));
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(*zero, 0);
  string_view empty = sv("");
  char* dup = arena_strdup(&a, &empty);
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(dup[0], '\0');
  string_view bad{nullptr, 3};
  EXPECT_EQ(arena_strdup(&a, &bad), nullptr);
  arena_reset(&a);
  EXPECT_EQ(a.total_capacity, 4096u);
  EXPECT_EQ(a.first->next, nullptr);
  arena_dispose(&a);
  EXPECT_EQ(a.first, nullptr);
  EXPECT_EQ(arena_alloc(nullptr, 4, 8), nullptr);
  EXPECT_EQ(arena_init(&s, nullptr, 0).code, 2u);
}

// A pool hands back the arena it was given, emptied and made one block of
// its whole size; one that would push the pool past its byte limit is freed
// instead, and an empty pool makes a fresh arena.
TEST(Arena, PoolKeepsEmptiedArenasUpToItsLimit) {
  arena_pool pool{1024, 64 * 1024};
  arena* a = arena_pool_acquire(&pool);
  ASSERT_NE(a, nullptr);
  for (int i = 0; i < 8; ++i) ASSERT_NE(arena_alloc(a, 4000, 8), nullptr);  // several blocks
  arena_pool_release(&pool, a);
  EXPECT_EQ(pool.count, 1u);
  arena* again = arena_pool_acquire(&pool);
  EXPECT_EQ(again, a);
  EXPECT_EQ(pool.count, 0u);
  EXPECT_EQ(pool.bytes, 0u);
  ASSERT_NE(arena_alloc(again, 30000, 8), nullptr);  // fits the one block it became
  EXPECT_EQ(again->first->next, nullptr);
  arena* big = arena_pool_acquire(&pool);
  ASSERT_NE(big, nullptr);
  EXPECT_NE(big, again);
  ASSERT_NE(arena_alloc(big, 128 * 1024, 8), nullptr);
  arena_pool_release(&pool, big);  // larger than the pool keeps
  EXPECT_EQ(pool.count, 0u);
  arena_pool_release(&pool, again);
  EXPECT_EQ(pool.count, 1u);
}

TEST(ByteBuffer, LittleEndianAppendsAndGrowth) {
  comp_status s;
  byte_buffer b;
  ASSERT_OK(byte_buffer_init(&s, &b, nullptr, 100));
  EXPECT_EQ(b.capacity, 100u);
  ASSERT_OK(byte_buffer_append_u32(&s, &b, 258));
  ASSERT_OK(byte_buffer_append_u16(&s, &b, 1));
  ASSERT_OK(byte_buffer_append_u64(&s, &b, 0x0102030405060708ULL));
  ASSERT_OK(byte_buffer_append_u8(&s, &b, 0xFF));
  const unsigned char expected[] = {2, 1, 0, 0, 1, 0, 8, 7, 6, 5, 4, 3, 2, 1, 0xFF};
  ASSERT_EQ(b.size, sizeof expected);
  EXPECT_EQ(std::memcmp(b.data, expected, sizeof expected), 0);
  unsigned char filler[86] = {};
  ASSERT_OK(byte_buffer_append(&s, &b, filler, sizeof filler));  // 101 bytes in total
  EXPECT_EQ(b.size, 101u);
  EXPECT_EQ(b.capacity, 200u);
  EXPECT_TRUE(comp_status_is_ok(&(s = byte_buffer_append(&s, &b, nullptr, 0))));
  EXPECT_EQ(byte_buffer_append(&s, &b, nullptr, 1).code, 2u);
  byte_buffer_dispose(&b);
  EXPECT_EQ(b.data, nullptr);

  byte_buffer fresh;
  ASSERT_OK(byte_buffer_init(&s, &fresh, nullptr, 0));
  ASSERT_OK(byte_buffer_append_u8(&s, &fresh, 1));
  EXPECT_EQ(fresh.capacity, 64u);
  byte_buffer_dispose(&fresh);
  EXPECT_EQ(buffer_next_capacity(0, 129), 256u);
  EXPECT_EQ(buffer_next_capacity(1ULL << 63, (1ULL << 63) + 1), (1ULL << 63) + 1);
}

TEST(Vector, GrowthAccessAndArenaBacking) {
  comp_status s;
  vector v;
  ASSERT_OK(vector_init(&s, &v, nullptr, sizeof(int), 0));
  for (int i = 0; i < 5; ++i) ASSERT_OK(vector_push(&s, &v, &i));
  EXPECT_EQ(v.capacity, 8u);
  EXPECT_EQ(*vector_get<int>(&v, 4), 4);
  EXPECT_EQ(vector_at(&v, 5), nullptr);
  vector_clear(&v);
  EXPECT_EQ(vector_at(&v, 0), nullptr);
  EXPECT_EQ(v.capacity, 8u);
  vector_dispose(&v);
  EXPECT_EQ(v.elem_size, sizeof(int));
  EXPECT_EQ(vector_push(&s, nullptr, nullptr).code, 1u);
  EXPECT_EQ(vector_init(&s, &v, nullptr, 0, 0).code, 2u);

  arena a;
  ASSERT_OK(arena_init(&s, &a, 0));
  vector av;
  ASSERT_OK(vector_init(&s, &av, &a, sizeof(long), 16));
  for (long i = 0; i < 17; ++i) ASSERT_OK(vector_push(&s, &av, &i));
  EXPECT_EQ(av.capacity, 32u);
  EXPECT_EQ(*vector_get<long>(&av, 16), 16);
  vector_dispose(&av);  // frees nothing; the arena owns the storage
  arena_dispose(&a);
}

// A vector grown a few bytes at a time (as an initializer image is, one
// element after another) doubles its room: in an arena, which keeps every
// room it left, it then takes at most a few times its size in all, where
// room for each step's size would take the square of it.
TEST(Vector, GrowingByStepsTakesRoomInProportion) {
  comp_status s;
  arena a;
  ASSERT_OK(arena_init(&s, &a, 0));
  vector v;
  ASSERT_OK(vector_init(&s, &v, &a, 1, 8));
  const u64 steps = 100000;
  for (u64 i = 0; i < steps; ++i) {
    ASSERT_OK(vector_grow(&s, &v, v.count + 4));
    v.count += 4;
  }
  EXPECT_GE(v.capacity, 4 * steps);
  EXPECT_LT(v.capacity, 8 * steps);
  EXPECT_LT(a.total_capacity, 4 * 4 * steps);
  arena_dispose(&a);

  vector h;
  ASSERT_OK(vector_init(&s, &h, nullptr, sizeof(u64), 0));
  ASSERT_OK(vector_grow(&s, &h, 5));
  EXPECT_EQ(h.capacity, 8u);
  ASSERT_OK(vector_grow(&s, &h, 3));  // already room: nothing changes
  EXPECT_EQ(h.capacity, 8u);
  vector_dispose(&h);
}

// Blocks keep their bytes when they grow or shrink across size classes and
// into and out of the range served by the C library; a released block is
// handed out again for the next request of its class.
TEST(SmallHeap, BlocksKeepTheirBytesAcrossClassesAndAreReused) {
  const u64 sizes[] = {1, 16, 17, 100, 128, 129, 700, 1024, 1025, 5000, 300, 24, 1};
  u8* block = static_cast<u8*>(small_heap_alloc(sizes[0]));
  ASSERT_NE(block, nullptr);
  block[0] = 0xA5;
  u64 filled = 1;
  for (u64 i = 1; i < sizeof sizes / sizeof sizes[0]; ++i) {
    u64 size = sizes[i];
    block = static_cast<u8*>(small_heap_realloc(block, sizes[i - 1], size));
    ASSERT_NE(block, nullptr) << size;
    u64 kept = filled < size ? filled : size;
    for (u64 k = 0; k < kept; ++k) ASSERT_EQ(block[k], static_cast<u8>(0xA5 ^ k)) << "size " << size << " byte " << k;
    for (u64 k = kept; k < size; ++k) block[k] = static_cast<u8>(0xA5 ^ k);
    filled = size;
  }
  small_heap_free(block, sizes[sizeof sizes / sizeof sizes[0] - 1]);

  void* first = small_heap_alloc(100);
  void* second = small_heap_alloc(100);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  small_heap_free(first, 100);
  EXPECT_EQ(small_heap_alloc(110), first);  // same class
  small_heap_free(first, 110);
  small_heap_free(second, 100);
  small_heap_free(nullptr, 64);
}

// vector_fit sets a heap vector's capacity, never below its count, across
// the small classes and the large mappings, keeping the elements.
TEST(Vector, FitSetsTheCapacityAndKeepsTheElements) {
  const u64 mib_of_u64 = (u64{1} << 20) / sizeof(u64);
  struct row {
    u64 count;
    u64 fit;
    u64 capacity;  // after the fit
  };
  const row rows[] = {{10, 10, 10}, {10, 3, 10}, {10, 40, 40}, {3 * mib_of_u64, 3 * mib_of_u64, 3 * mib_of_u64},
                      {2 * mib_of_u64 + 5, 2 * mib_of_u64 + 5, 2 * mib_of_u64 + 5}, {0, 0, 0}};
  for (const row& r : rows) {
    comp_status status;
    vector v;
    ASSERT_TRUE(comp_status_is_ok(vector_init(&status, &v, nullptr, sizeof(u64), 0)));
    for (u64 i = 0; i < r.count; ++i) ASSERT_TRUE(comp_status_is_ok(vector_push(&status, &v, &i)));
    ASSERT_TRUE(comp_status_is_ok(vector_fit(&status, &v, r.fit))) << r.count << " fit " << r.fit;
    EXPECT_EQ(v.count, r.count);
    EXPECT_EQ(v.capacity, r.capacity) << r.count << " fit " << r.fit;
    u64 wrong = 0;
    for (u64 i = 0; i < r.count; ++i) wrong += *vector_get<u64>(&v, i) != i;
    EXPECT_EQ(wrong, 0u) << r.count << " fit " << r.fit;
    vector_dispose(&v);
  }
}

// Blocks of a megabyte and more live in mappings of their own: growing one
// moves its pages, shrinking keeps the tail for later, and a freed one
// serves the next large request. Each step keeps the bytes already written.
TEST(SmallHeap, LargeBlocksKeepTheirBytesThroughGrowthShrinkingAndReuse) {
  const u64 mib = u64{1} << 20;
  const u64 sizes[] = {4000, mib, 3 * mib + 7, 9 * mib, 2 * mib, 5 * mib, 600000, 7 * mib};
  auto pattern = [](u64 k) { return static_cast<u8>((k * 131) ^ (k >> 12)); };
  u8* block = static_cast<u8*>(small_heap_alloc(sizes[0]));
  ASSERT_NE(block, nullptr);
  u64 filled = 0;
  for (u64 i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
    u64 size = sizes[i];
    if (i > 0) block = static_cast<u8*>(small_heap_realloc(block, sizes[i - 1], size));
    ASSERT_NE(block, nullptr) << size;
    u64 kept = filled < size ? filled : size;
    u64 wrong = 0;
    for (u64 k = 0; k < kept; ++k) wrong += block[k] != pattern(k);
    EXPECT_EQ(wrong, 0u) << "bytes changed on the way to " << size;
    for (u64 k = kept; k < size; ++k) block[k] = pattern(k);
    filled = size;
  }
  small_heap_free(block, sizes[sizeof sizes / sizeof sizes[0] - 1]);

  // Blocks made from kept regions never overlap one another.
  u8* first = static_cast<u8*>(small_heap_alloc(3 * mib));
  ASSERT_NE(first, nullptr);
  small_heap_free(first, 3 * mib);
  u8* again = static_cast<u8*>(small_heap_alloc(3 * mib));
  ASSERT_NE(again, nullptr);
  u8* other = static_cast<u8*>(small_heap_alloc(3 * mib));
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other + 3 * mib <= again || again + 3 * mib <= other);
  std::memset(again, 1, 3 * mib);
  std::memset(other, 2, 3 * mib);
  EXPECT_EQ(again[3 * mib - 1], 1);
  small_heap_free(again, 3 * mib);
  small_heap_free(other, 3 * mib);
}

}  // namespace
}  // namespace korvex
