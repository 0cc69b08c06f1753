// In-memory COFF object: section names, symbol names, indices and disposal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "object/coff_object.h"
#include "test_status.h"

namespace korvex {
namespace {

// Builds COFF objects in memory and checks how names are stored, which indices come back and who
// owns the memory. Section names over 8 bytes go to the string table and leave a "/offset" in the
// header, while long symbol names are copied into the object. The string table starts with a
// 4-byte little-endian size that counts itself, so its first name sits at offset 4. Adding
// functions signal failure with null or -1, others through a status code, and an object has to be
// initialised before use and disposed afterwards.
u32 read_u32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

// The length is capped at 8 because a name that fills the field has no NUL after it.
std::string header_name(const coff_section* s) {
  return std::string(reinterpret_cast<const char*>(s->header.name), strnlen(reinterpret_cast<const char*>(s->header.name), 8));
}

TEST(CoffObject, NewObjectIsEmptyWithSizeOnlyStringTable) {
  comp_status st;
  coff_object obj;
  // The check takes a pointer, so the returned status is first assigned to st, whose address is
  // then passed on.
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64))));
  EXPECT_EQ(obj.machine, 0x8664u);
  EXPECT_EQ(obj.time_date_stamp, 0u);
  EXPECT_EQ(obj.sections.count, 0u);
  EXPECT_EQ(obj.symbols.count, 0u);
  // An empty table is just its own size field, 4 bytes holding the value 4.
  ASSERT_EQ(obj.strings.bytes.size, 4u);
  EXPECT_EQ(read_u32(obj.strings.bytes.data), 4u);
  coff_object_dispose(&obj);
  coff_object_dispose(&obj);  // a second dispose sees an empty record
  EXPECT_EQ(obj.sections.data, nullptr);
  EXPECT_EQ(coff_object_init(&st, nullptr, nullptr, 0).code, 2u);
}

TEST(CoffObject, SectionNamesShortAndLong) {
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  coff_section* text = coff_object_add_section(&obj, ".text", COFF_SECTION_TEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(header_name(text), ".text");
  EXPECT_EQ(text->header.characteristics, 0x60000020u);
  coff_section* abbrev = coff_object_add_section(&obj, ".debug_abbrev", 0x42000040);
  ASSERT_NE(abbrev, nullptr);
  EXPECT_EQ(header_name(abbrev), "/4");
  // The name has 13 characters and a NUL, so the table grows from 4 to 4 + 14 = 18 bytes, and the
  // size field at its start must follow.
  ASSERT_EQ(obj.strings.bytes.size, 18u);
  EXPECT_EQ(read_u32(obj.strings.bytes.data), 18u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(obj.strings.bytes.data + 4)), ".debug_abbrev");
  coff_section* eight = coff_object_add_section(&obj, ".rdata$z", COFF_SECTION_RDATA);
  ASSERT_NE(eight, nullptr);
  // Exactly 8 characters still fit in the header, so this name does not use the string table.
  EXPECT_EQ(std::memcmp(eight->header.name, ".rdata$z", 8), 0);
  EXPECT_EQ(coff_object_add_section(&obj, nullptr, 0), nullptr);
  EXPECT_EQ(coff_object_add_section(nullptr, ".text", 0), nullptr);
  // The two refused calls added nothing, which leaves the three sections from above.
  EXPECT_EQ(obj.sections.count, 3u);
  coff_object_dispose(&obj);
}

TEST(CoffObject, LongSectionNameOffsetsUpToSevenDigits) {
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  std::string filler(999'999, 'n');
  ASSERT_NE(coff_object_add_section(&obj, filler.c_str(), 0), nullptr);  // offset 4, table now 1,000,004 bytes
  coff_section* seven = coff_object_add_section(&obj, ".seven_digits", 0);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(std::memcmp(seven->header.name, "/1000004", 8), 0);  // fills the field, no NUL needed
  // This name itself starts at 1000004 + 14 = 1000018, still seven digits, so it is accepted. With
  // its NUL it pushes the next free offset to 10000019.
  std::string big(9'000'000, 'x');
  ASSERT_NE(coff_object_add_section(&obj, big.c_str(), 0), nullptr);
  u64 size = obj.strings.bytes.size;
  EXPECT_GT(size, 10'000'000u);
  // An eight-digit offset does not fit the name field: refused, nothing added.
  EXPECT_EQ(coff_object_add_section(&obj, ".eight_digits", 0), nullptr);
  // The refused name must leave neither its bytes nor a changed size field behind, or the table
  // would disagree with the sections that refer to it.
  EXPECT_EQ(obj.strings.bytes.size, size);
  EXPECT_EQ(read_u32(obj.strings.bytes.data), size);
  EXPECT_EQ(obj.sections.count, 3u);
  coff_object_dispose(&obj);
}

TEST(CoffObject, SymbolNamesIndicesAndOwnership) {
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  coff_symbol exact{};
  // Eight characters fill short_name with no room for a NUL, so the length must come from the
  // field width.
  std::memcpy(exact.short_name, "abcdefgh", 8);
  EXPECT_EQ(coff_object_add_symbol(&obj, &exact), 0);
  EXPECT_EQ(coff_symbol_name(coff_object_symbol(&obj, 0)).length, 8u);

  char name[] = "abcdefghi";
  coff_symbol longer{};
  // When long_name is set it takes precedence, and the leftover short bytes must not reach the
  // stored symbol, which the loop below checks for zeros.
  std::memcpy(longer.short_name, "junkjunk", 8);
  longer.long_name = sv(name);
  EXPECT_EQ(coff_object_add_symbol(&obj, &longer), 1);
  EXPECT_NE(longer.long_name.data, name);  // the caller now sees the object's copy
  name[0] = 'X';                           // and changing the original changes nothing
  const coff_symbol* stored = coff_object_symbol(&obj, 1);
  EXPECT_TRUE(sv_equal(coff_symbol_name(stored), sv("abcdefghi")));
  for (u8 b : stored->short_name) EXPECT_EQ(b, 0);

  // Renaming a stored symbol frees the previous copy (checked by the sanitizer run).
  string_view renamed = sv("a_much_longer_name");
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_object_set_symbol_name(&st, &obj, 1, &renamed))));
  EXPECT_TRUE(sv_equal(coff_symbol_name(coff_object_symbol(&obj, 1)), renamed));
  string_view short_one = sv("main");
  // A rename can also go from a long name to one that fits in the short field, and the lookup has
  // to follow it.
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_object_set_symbol_name(&st, &obj, 1, &short_one))));
  EXPECT_TRUE(sv_equal(coff_symbol_name(coff_object_symbol(&obj, 1)), short_one));
  // Two symbols exist, at 0 and 1, so index 2 is refused with the invalid argument code.
  EXPECT_EQ(coff_object_set_symbol_name(&st, &obj, 2, &short_one).code, 2u);
  EXPECT_EQ(coff_object_add_symbol(nullptr, &exact), -1);
  coff_object_dispose(&obj);
}

TEST(CoffObject, RelocationsNeedAnExistingSection) {
  comp_status st;
  coff_object obj;
  ASSERT_OK(coff_object_init(&st, &obj, nullptr, COFF_MACHINE_AMD64));
  coff_object_add_section(&obj, ".text", COFF_SECTION_TEXT);
  // The fields are the site, the symbol index and the type. The symbol index is not checked at
  // this point: the object has no symbols, yet index 0 is accepted.
  coff_relocation r{4, 0, COFF_REL_AMD64_REL32};
  EXPECT_TRUE(comp_status_is_ok(&(st = coff_object_add_relocation(&st, &obj, 0, &r))));
  // Section indices count from 0 here, so 1 is already past the single section. The status message
  // names the function that refused.
  st = coff_object_add_relocation(&st, &obj, 1, &r);
  EXPECT_EQ(st.code, 2u);
  EXPECT_TRUE(sv_equal(st.message, sv("coff_object_add_relocation")));
  EXPECT_EQ(coff_object_section(&obj, 0)->relocations.count, 1u);
  coff_object_dispose(&obj);
}

TEST(CoffObject, ArenaBackedObjectDisposesCleanly) {
  comp_status st;
  arena a;
  ASSERT_OK(arena_init(&st, &a, 0));
  coff_object obj;
  ASSERT_TRUE(comp_status_is_ok(&(st = coff_object_init(&st, &obj, &a, COFF_MACHINE_AMD64))));
  for (int i = 0; i < 20; ++i) {
    std::string name = ".section_number_" + std::to_string(i);
    ASSERT_NE(coff_object_add_section(&obj, name.c_str(), COFF_SECTION_DATA), nullptr);
    coff_symbol s{};
    // The view borrows from a string that dies at the end of this iteration, so the object must
    // hold its own copy of the name.
    s.long_name = sv(name.c_str());
    ASSERT_EQ(coff_object_add_symbol(&obj, &s), i);
  }
  // The object goes first because its memory comes from the arena.
  coff_object_dispose(&obj);
  arena_dispose(&a);
}

TEST(CoffObject, StringTableOffsets) {
  comp_status st;
  coff_string_table t;
  ASSERT_OK(coff_string_table_init(&st, &t, nullptr));
  string_view a = sv("first_name"), b = sv("");
  EXPECT_EQ(coff_string_table_add(&t, &a), 4u);
  // The first name takes 10 characters and a NUL after the size field, so the next offset is 4 +
  // 11 = 15.
  EXPECT_EQ(coff_string_table_add(&t, &b), 15u);
  EXPECT_EQ(t.bytes.size, 16u);
  EXPECT_EQ(read_u32(t.bytes.data), 16u);
  byte_buffer_dispose(&t.bytes);

  string_view empty{nullptr, 0};
  // A null view of length 0 still yields an allocated, terminated string, which the caller
  // releases with free.
  char* dup = coff_dup_sv(&empty);
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(dup[0], '\0');
  free(dup);
}

}  // namespace
}  // namespace korvex
