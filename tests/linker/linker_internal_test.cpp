// The linker's own routine set: growth rules of the vector and hash map,
// rounding, case-insensitive names, files.
#include "linker_test_support.h"

namespace korvex::test {
namespace {

// Exercises the linker's container, rounding, name and file routines directly, without running a
// link. The vector and hash map cases fill a container up to a growth point, step past it, then
// read the contents back to show that growth lost nothing. The file cases write under a scratch
// directory and read the bytes back into a buffer that the test releases with std::free.
TEST(LinkerInternal, VectorGrowthAndByteAppends) {
  zoz_vector v;
  ASSERT_EQ(zoz_linker_internal_vector_init(&v, sizeof(u32), nullptr, 0), 0);
  u32 value = 1;
  ASSERT_EQ(zoz_linker_internal_vector_push(&v, &value), 0);
  EXPECT_EQ(v.capacity, 8u);
  // A null element pointer appends a zeroed element. Eight of these after the first push make
  // nine, one more than the first capacity of 8, so the capacity doubles to 16.
  for (int i = 0; i < 8; ++i) zoz_linker_internal_vector_push(&v, nullptr);
  EXPECT_EQ(v.capacity, 16u);
  EXPECT_EQ(*zoz_vector_at<u32>(&v, 0), 1u);
  EXPECT_EQ(*zoz_vector_at<u32>(&v, 8), 0u);
  EXPECT_EQ(zoz_vector_at<u32>(&v, 9), nullptr);
  // Elements here are 4 bytes wide, so a byte append is refused and the count stays at 9.
  EXPECT_EQ(zoz_linker_internal_vector_append_bytes(&v, "ab", 2), ZOZ_INVALID_ARGUMENT);
  EXPECT_EQ(v.count, 9u);
  zoz_linker_internal_vector_destroy(&v);

  zoz_vector bytes;
  zoz_linker_internal_vector_init(&bytes, 1, nullptr, 0);
  zoz_linker_internal_vector_append_bytes(&bytes, "ab", 2);
  zoz_linker_internal_vector_append_zeroes(&bytes, 3);
  // The explicit length 5 matters: without it the expected string would end at the first NUL.
  EXPECT_EQ(std::string(static_cast<char*>(bytes.data), bytes.count), std::string("ab\0\0\0", 5));
  zoz_linker_internal_vector_destroy(&bytes);
}

TEST(LinkerInternal, HashMapGrowsBeforeSevenTenthsAndOverwrites) {
  zoz_hash_map map;
  ASSERT_EQ(zoz_linker_internal_hashmap_init(&map, nullptr, 32), 0);
  EXPECT_EQ(map.capacity, 32u);
  std::vector<std::string> keys;
  // All keys exist before a view is taken, because growth of this vector would move the strings
  // and leave the views dangling.
  for (int i = 0; i < 22; ++i) keys.push_back("key" + std::to_string(i));
  for (int i = 0; i < 21; ++i) ASSERT_EQ(zoz_linker_internal_hashmap_insert(&map, view(keys[i]), i + 1), 0);
  EXPECT_EQ(map.capacity, 32u);
  // With 21 keys in 32 slots the load is 65.6 percent. The 22nd would make it 68.75, and the map
  // doubles first.
  ASSERT_EQ(zoz_linker_internal_hashmap_insert(&map, view(keys[21]), 22), 0);
  EXPECT_EQ(map.capacity, 64u);
  ASSERT_EQ(zoz_linker_internal_hashmap_insert(&map, view(keys[3]), 100), 0);
  EXPECT_EQ(map.count, 22u);
  for (int i = 0; i < 22; ++i) EXPECT_EQ(zoz_linker_internal_hashmap_find(&map, view(keys[i])), i == 3 ? 100u : i + 1u);
  // Zero means not found, which is why the stored values start at 1.
  EXPECT_EQ(zoz_linker_internal_hashmap_find(&map, sv("missing")), 0u);
  zoz_linker_internal_hashmap_destroy(&map);
}

TEST(LinkerInternal, RoundingNamesAndRoles) {
  EXPECT_EQ(zoz_linker_internal_align_up(13, 1), 13u);
  EXPECT_EQ(zoz_linker_internal_align_up(13, 8), 16u);
  EXPECT_EQ(zoz_linker_internal_align_up(16, 8), 16u);
  EXPECT_TRUE(zoz_linker_internal_sv_iequals(sv("KERNEL32.dll"), sv("kernel32.DLL")));
  EXPECT_FALSE(zoz_linker_internal_sv_iequals(sv("kernel32.dll"), sv("kernel32.dl")));
  // The alignment sits in bits 20 to 23 as an exponent plus one: 5 gives 2^4 = 16, 1 gives 1, and
  // 14 gives 2^13 = 8192.
  EXPECT_EQ(zoz_linker_internal_characteristics_alignment(0x00500000), 16u);
  EXPECT_EQ(zoz_linker_internal_characteristics_alignment(0x00100000), 1u);
  EXPECT_EQ(zoz_linker_internal_characteristics_alignment(0x00E00000), 8192u);
  EXPECT_EQ(zoz_linker_internal_section_characteristics_for_role(ZOZ_ROLE_RELOC), 0x42000040u);
  EXPECT_STREQ(zoz_linker_internal_role_name(9), ".custom");
}

TEST(LinkerInternal, FilesAndOneMissingDirectoryLevel) {
  std::string dir = scratch_dir();
  std::string path = dir + "/new_dir/file.bin";
  ASSERT_EQ(zoz_linker_internal_write_file_binary(path.c_str(), "xyz", 3, false), 0);
  u8* data = nullptr;
  u64 size = 0;
  ASSERT_EQ(zoz_linker_internal_read_file_binary(path.c_str(), &data, &size), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "xyz");
  std::free(data);
  // One missing directory is created, as for new_dir above, but two missing levels fail.
  EXPECT_EQ(zoz_linker_internal_write_file_binary((dir + "/a/b/file.bin").c_str(), "x", 1, false), ZOZ_FILE_IO);
  ASSERT_EQ(zoz_linker_internal_write_file_binary((dir + "/empty").c_str(), nullptr, 0, false), 0);
  ASSERT_EQ(zoz_linker_internal_read_file_binary((dir + "/empty").c_str(), &data, &size), 0);
  EXPECT_EQ(size, 0u);
  // An empty file still yields a buffer, so null is not how emptiness shows.
  EXPECT_NE(data, nullptr);
  std::free(data);
}

}  // namespace
}  // namespace korvex::test
