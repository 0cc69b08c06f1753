// Length-counted 8-bit and 16-bit strings: growth, fixed buffers, the
// BASIC string operations and FORMAT$ masks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime_library/pb_wstring64.h"

namespace korvex {
namespace {

// An owned 8-bit handle with text helpers.
struct str {
  pb_str64 s;
  // The text constructor delegates here, so pb_str64_init has run before set() hands the handle to
  // pb_str64_assign.
  str() { pb_str64_init(&s); }
  explicit str(const std::string& text) : str() { set(text); }
  ~str() { pb_str64_free(&s); }
  // A member-wise copy would share the data pointer, and both destructors would then free the same
  // buffer.
  str(const str&) = delete;
  str& operator=(const str&) = delete;
  // EXPECT rather than ASSERT: a failed assignment is reported in the running test, which then
  // goes on.
  void set(const std::string& text) {
    EXPECT_EQ(pb_str64_assign(&s, reinterpret_cast<const u8*>(text.data()), text.size()), 0);
  }
  // Built from the stored length, so embedded NULs survive. A handle without a buffer reads as ""
  // instead of passing null to std::string.
  std::string text() const { return s.data ? std::string(reinterpret_cast<const char*>(s.data), s.length) : ""; }
  // Lets a test write &a where a pb_str64* is wanted. The address of the wrapper itself is
  // therefore not available through &.
  pb_str64* operator&() { return &s; }
};

// The 16-bit counterpart of str, filled from ASCII text and owned in the same way.
struct wstr {
  pb_wstr64 s;
  wstr() { pb_wstr64_init(&s); }
  explicit wstr(const std::string& ascii) : wstr() {
    EXPECT_EQ(pb_wstr64_from_ascii(&s, reinterpret_cast<const u8*>(ascii.data()), ascii.size()), 0);
  }
  ~wstr() { pb_wstr64_free(&s); }
  wstr(const wstr&) = delete;
  wstr& operator=(const wstr&) = delete;
  std::string text() const {
    std::string out;
    // Units above 0x7F show as '?', so 0x20AC and 0xE9 look alike here. Tests that care about the
    // exact unit read s.data instead.
    for (u64 i = 0; i < s.length; ++i) out.push_back(s.data[i] > 0x7F ? '?' : static_cast<char>(s.data[i]));
    return out;
  }
  pb_wstr64* operator&() { return &s; }
};

// The capacity includes room for a terminator: 63 characters still fit in 64, while 64 need 65 and
// so double to 128. For 1000 the steps are 64, 128, 256, 512, 1024.
TEST(PbString64, ReserveGrowsByDoublingFrom64) {
  struct row {
    u64 n;
    u64 capacity;
  } rows[] = {{0, 64}, {63, 64}, {64, 128}, {100, 128}, {1000, 1024}};
  for (const row& r : rows) {
    // A new handle for each row, so that growth from an earlier row can't hide a wrong first
    // capacity.
    str a;
    EXPECT_EQ(pb_str64_reserve(&a, r.n), 0);
    EXPECT_EQ(a.s.capacity, r.capacity) << r.n;
    EXPECT_EQ(a.s.flags & PB_STR64_OWNED, PB_STR64_OWNED);
  }
  str a;
  // One more than the largest u64 wraps to 0, so the request is refused with -2 instead of
  // becoming a tiny buffer.
  EXPECT_EQ(pb_str64_reserve(&a, ~u64{0}), -2);
  EXPECT_EQ(pb_str64_reserve(nullptr, 1), -1);
  pb_wstr64 w;
  pb_wstr64_init(&w);
  EXPECT_EQ(pb_wstr64_reserve(&w, u64{1} << 63), -4);  // its byte size would overflow
  EXPECT_EQ(w.capacity, 0u);
  // 2^63 units of two bytes make 2^64 bytes, which wraps to 0. The same count of 8-bit characters
  // still fits.
  EXPECT_EQ(pb_wstr64_size_t_overflow(u64{1} << 63), 1);
  EXPECT_EQ(pb_str64_size_t_overflow(u64{1} << 63), 0);
  u64 sum = 0;
  EXPECT_EQ(pb_str64_add_overflow(~u64{0}, 1, &sum), 1);
  // 2 + 3 doesn't overflow, but a null result pointer is reported through the same value 1.
  EXPECT_EQ(pb_str64_add_overflow(2, 3, nullptr), 1);
  EXPECT_EQ(pb_wstr64_add_overflow(2, 3, &sum), 0);
  EXPECT_EQ(sum, 5u);
}

TEST(PbString64, FixedBuffers) {
  u8 buffer[11];
  pb_str64 fixed;
  pb_str64_init_fixed(&fixed, buffer, 10);
  // Ten characters need eleven bytes with the terminator. A fixed buffer that is too small is
  // refused with -3 and not filled with a shortened text, so the length stays 0.
  EXPECT_EQ(pb_str64_assign(&fixed, reinterpret_cast<const u8*>("0123456789"), 10), -3);
  EXPECT_EQ(fixed.length, 0u);
  pb_str64_init_fixed(&fixed, buffer, 11);
  EXPECT_EQ(pb_str64_assign(&fixed, reinterpret_cast<const u8*>("0123456789"), 10), 0);
  EXPECT_EQ(buffer[10], 0);
  // A concatenation replaces the fixed buffer by an owned one.
  str tail("!");
  // The target is also the left operand, so its old text must be read before its buffer is
  // replaced.
  EXPECT_EQ(pb_str64_concat(&fixed, &fixed, &tail), 0);
  EXPECT_NE(fixed.data, buffer);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(fixed.data), fixed.length), "0123456789!");
  // This handle has no str wrapper, and after the concatenation it owns heap memory that must be
  // released by hand.
  pb_str64_free(&fixed);
}

TEST(PbString64, Operations) {
  // Blanks, tabs and line ends go from both ends, while the space after the comma stays.
  str hello("  hello, World \t\r\n"), out;
  EXPECT_EQ(pb_str64_trim(&out, &hello), 0);
  EXPECT_EQ(out.text(), "hello, World");
  EXPECT_EQ(pb_str64_ucase(&out, &out), 0);
  EXPECT_EQ(out.text(), "HELLO, WORLD");
  EXPECT_EQ(pb_str64_lcase(&out, &out), 0);
  EXPECT_EQ(out.text(), "hello, world");
  str ab("abcdef");
  // Positions count from 1. A count of -1 means everything that remains, a start of 0 acts as 1,
  // and a start of -1 or one past the end gives an empty string. Left and right ignore the start.
  struct slice {
    int kind;  // 0 left, 1 right, 2 mid
    i64 start, n;
    const char* text;
  } slices[] = {
      {0, 0, 2, "ab"},   {0, 0, -1, "abcdef"}, {1, 0, 2, "ef"},  {1, 0, 99, "abcdef"},
      {2, 0, 2, "ab"},   {2, 3, 2, "cd"},      {2, 6, 9, "f"},   {2, 7, 1, ""},
      {2, -1, 1, ""},    {2, 2, -1, "bcdef"},
  };
  for (const slice& sl : slices) {
    i32 r = sl.kind == 0   ? pb_str64_left(&out, &ab, sl.n)
            : sl.kind == 1 ? pb_str64_right(&out, &ab, sl.n)
                           : pb_str64_mid(&out, &ab, sl.start, sl.n);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(out.text(), sl.text) << sl.kind << " " << sl.start << " " << sl.n;
  }
  // RIGHT$ and MID$ of a string into itself copy between overlapping parts.
  str self("abcdef");
  // Bytes 2 to 5 move down to 0 to 3, so positions 2 and 3 are both source and target.
  EXPECT_EQ(pb_str64_right(&self, &self, 4), 0);
  EXPECT_EQ(self.text(), "cdef");
  EXPECT_EQ(pb_str64_mid(&self, &self, 2, 2), 0);
  EXPECT_EQ(self.text(), "de");

  str ab2("ab"), empty;
  // An empty needle is found at the start position itself, up to one past the end: 3 is accepted
  // for "ab", 4 is not. A start of 0 searches from 1.
  EXPECT_EQ(pb_str64_instr(&ab2, &empty, 3), 3);
  EXPECT_EQ(pb_str64_instr(&ab2, &empty, 4), 0);
  EXPECT_EQ(pb_str64_instr(&ab2, &empty, 0), 1);
  str hay("abcabc"), needle("ca");
  EXPECT_EQ(pb_str64_instr(&hay, &needle, 1), 3);
  // The only "ca" begins at position 3, so a search from 4 finds nothing.
  EXPECT_EQ(pb_str64_instr(&hay, &needle, 4), 0);
  EXPECT_EQ(pb_str64_instr(nullptr, &needle, 1), 0);

  // Only the low byte of the code counts: 0x141 becomes 0x41, 'A'.
  EXPECT_EQ(pb_str64_string(&out, 3, 0x141), 0);
  EXPECT_EQ(out.text(), "AAA");
  EXPECT_EQ(pb_str64_space(&out, 2), 0);
  EXPECT_EQ(out.text(), "  ");
}

TEST(PbString64, RemoveAndExtract) {
  // Matches are taken from the left without overlap, so "aaa" loses one pair and keeps the last
  // 'a'. An empty pattern removes nothing.
  struct removal {
    const char* source;
    const char* pattern;
    const char* text;
  } removals[] = {{"aaaa", "aa", ""}, {"aaa", "aa", "a"}, {"abcabc", "b", "acac"}, {"abc", "", "abc"}};
  for (const removal& r : removals) {
    str s(r.source), p(r.pattern), out;
    EXPECT_EQ(pb_str64_remove(&out, &s, &p), 0);
    EXPECT_EQ(out.text(), r.text) << r.source;
  }
  str fields("a,b,,c"), comma(","), out;
  // Indexed by k. Field 0 reads like field 1, two adjacent commas enclose an empty field 3, and
  // field 5 lies past the last one.
  const char* expected[] = {"a", "a", "b", "", "c", ""};
  for (i64 k = 0; k <= 5; ++k) {
    EXPECT_EQ(pb_str64_extract(&out, &fields, &comma, k), 0);
    EXPECT_EQ(out.text(), expected[k]) << k;
  }
  EXPECT_EQ(pb_str64_extract(&out, &fields, &comma, -1), 0);
  EXPECT_EQ(out.text(), "");
  str wide_delim("x::y::z"), colons("::");
  EXPECT_EQ(pb_str64_extract(&out, &wide_delim, &colons, 2), 0);
  EXPECT_EQ(out.text(), "y");
  // With an empty delimiter the whole string is field 1 and there is no field 2.
  str none;
  EXPECT_EQ(pb_str64_extract(&out, &fields, &none, 1), 0);
  EXPECT_EQ(out.text(), "a,b,,c");
  EXPECT_EQ(pb_str64_extract(&out, &fields, &none, 2), 0);
  EXPECT_EQ(out.text(), "");
}

TEST(PbString64, CompareAndMove) {
  str a("abc"), b("abd"), shorter("ab");
  // When bytes differ, the result is whatever memcmp returns, so only its sign means something.
  // When one string is a prefix of the other, the result is exactly -1 or 1.
  i64 r = pb_str64_compare(&a, &b);
  EXPECT_EQ(r, std::memcmp("abc", "abd", 3));  // memcmp's own value
  EXPECT_EQ(pb_str64_compare(&shorter, &a), -1);
  EXPECT_EQ(pb_str64_compare(&a, &shorter), 1);
  EXPECT_EQ(pb_str64_compare(&a, nullptr), 0);
  str moved;
  EXPECT_EQ(pb_str64_move(&moved, &a), 0);
  EXPECT_EQ(moved.text(), "abc");
  // The source must give up its pointer, or both destructors would free the buffer.
  EXPECT_EQ(a.s.data, nullptr);
  EXPECT_EQ(a.s.flags, 1u);
  EXPECT_EQ(pb_str64_move(&moved, &moved), 0);
  EXPECT_EQ(pb_str64_move(nullptr, &moved), -1);
  const u16 units[] = {'h', 0xE9, 'i'};
  EXPECT_EQ(pb_str64_from_utf16le(&moved, units, 3), 0);
  EXPECT_EQ(moved.text(), "h?i");
  // A null source with a count of 2 still yields two characters, and the first is NUL.
  EXPECT_EQ(pb_str64_from_utf16le(&moved, nullptr, 2), 0);
  EXPECT_EQ(moved.s.length, 2u);
  EXPECT_EQ(moved.s.data[0], 0);
}

TEST(PbString64, FormatMasks) {
  // Digits fill the mask from the right. A spare '0' prints a zero and a spare '#' a blank, and
  // the sign goes in front of the whole result. The point is an ordinary literal here, so 12 under
  // "$#,##0.00" puts 1 and 2 behind it: "$ ,  0.12". A mask too narrow for the number, or without
  // digit places, doesn't cut any digits.
  struct row {
    i64 value;
    const char* mask;  // null: no mask handle
    const char* text;
  } rows[] = {
      {42, "0000", "0042"},      {42, "####", "  42"},       {-5, "##0", "-  5"},
      {12345, "###", "12345"},   {1234567, "#,###,###", "1,234,567"}, {12, "$#,##0.00", "$ ,  0.12"},
      {7, "abc", "7"},           {7, nullptr, "7"},          {0, "#", "0"},
      {INT64_MIN, "####################", "- 9223372036854775808"},
  };
  for (const row& r : rows) {
    str mask, out;
    if (r.mask) mask.set(r.mask);
    EXPECT_EQ(pb_str64_format_i64(&out, r.value, r.mask ? &mask : nullptr), 0);
    EXPECT_EQ(out.text(), r.text) << r.value << " " << (r.mask ? r.mask : "(none)");
  }
  // The digit places after the point set the number of decimals, which stops at 15 even though the
  // last mask asks for 20. A mask without a point formats like no mask.
  struct drow {
    double value;
    const char* mask;
    const char* text;
  } drows[] = {
      {3.14159, "0.00", "3.14"}, {3.14159, nullptr, "3.14159"}, {2.5, "#", "2.5"},
      {1.0, "0.####################", "1.000000000000000"},
  };
  for (const drow& r : drows) {
    str mask, out;
    if (r.mask) mask.set(r.mask);
    EXPECT_EQ(pb_str64_format_d(&out, r.value, r.mask ? &mask : nullptr), 0);
    EXPECT_EQ(out.text(), r.text);
  }
  str huge_mask("0.000000000000000"), out;
  EXPECT_EQ(pb_str64_format_d(&out, 1e300, &huge_mask), 0);  // longer than 160 characters
  // 1e300 has 301 digits before the point; the point and 15 decimals add 16.
  EXPECT_EQ(out.s.length, 301u + 16u);
  EXPECT_EQ(pb_str64_format_i64(nullptr, 1, nullptr), -1);
}

TEST(PbWString64, OperationsAndConversions) {
  wstr a("Hello"), b(" there"), out;
  EXPECT_EQ(pb_wstr64_concat(&out, &a, &b), 0);
  EXPECT_EQ(out.text(), "Hello there");
  EXPECT_EQ(pb_wstr64_ucase(&out, &out), 0);
  EXPECT_EQ(out.text(), "HELLO THERE");
  wstr x("abc"), y("abd");
  // The 16-bit comparison gives plain -1 or 1 for differing units, unlike the 8-bit one.
  EXPECT_EQ(pb_wstr64_compare(&x, &y), -1);
  EXPECT_EQ(pb_wstr64_compare(&y, &x), 1);
  // Positions count from 1 and 0 is read as 1. A position past the end gives 0.
  EXPECT_EQ(pb_wstr64_ascw(&a, 2), static_cast<u32>('e'));
  EXPECT_EQ(pb_wstr64_ascw(&a, 0), static_cast<u32>('H'));
  EXPECT_EQ(pb_wstr64_ascw(&a, 6), 0u);
  wstr empty;
  EXPECT_EQ(pb_wstr64_ascw(&empty, 1), 0u);
  wstr ab("AB");
  EXPECT_EQ(pb_wstr64_ascw(&ab, 2), 0x42u);
  // Only the low 16 bits are kept, so 0x120AC becomes the single unit 0x20AC and no surrogate pair
  // is made.
  EXPECT_EQ(pb_wstr64_wchr(&out, 0x120AC), 0);
  EXPECT_EQ(out.s.length, 1u);
  EXPECT_EQ(out.s.data[0], 0x20AC);
  u8 bytes[4];
  EXPECT_EQ(pb_wstr64_to_ascii_lossy(bytes, sizeof bytes, &out), 1u);
  EXPECT_STREQ(reinterpret_cast<char*>(bytes), "?");
  // The size includes the terminator: three bytes hold "He" and a NUL, and the result counts the
  // two characters. With size 0 not even the NUL fits, which gives the all-ones result.
  EXPECT_EQ(pb_wstr64_to_ascii_lossy(bytes, 3, &a), 2u);
  EXPECT_STREQ(reinterpret_cast<char*>(bytes), "He");
  EXPECT_EQ(pb_wstr64_to_ascii_lossy(bytes, 0, &a), 0xFFFFFFFFu);
  wstr fields("a,b"), comma(","), part;
  EXPECT_EQ(pb_wstr64_parse(&part, &fields, &comma, 2), 0);
  EXPECT_EQ(part.text(), "b");
  wstr padded(" \tx y\r\n"), trimmed;
  EXPECT_EQ(pb_wstr64_trim(&trimmed, &padded), 0);
  EXPECT_EQ(trimmed.text(), "x y");
  EXPECT_EQ(pb_wstr64_is_space('\n'), 1);
  EXPECT_EQ(pb_wstr64_from_utf8(&out, reinterpret_cast<const u8*>("\xC3\xA9"), 2), 0);
  EXPECT_EQ(out.s.length, 2u);  // bytes widened, not decoded
  EXPECT_EQ(out.s.data[0], 0xC3);
  u16 fixed_buffer[4];
  pb_wstr64 fixed;
  pb_wstr64_init_fixed(&fixed, fixed_buffer, 4);
  // Five units plus the terminator don't fit in four; three fill the buffer exactly.
  EXPECT_EQ(pb_wstr64_assign(&fixed, a.s.data, 5), -3);
  EXPECT_EQ(pb_wstr64_assign(&fixed, a.s.data, 3), 0);
  EXPECT_EQ(fixed_buffer[3], 0);
  EXPECT_EQ(pb_wstr64_string(&out, 2, 0x10041), 0);
  EXPECT_EQ(out.text(), "AA");
  wstr hay("aaaa"), pat("aa"), removed;
  EXPECT_EQ(pb_wstr64_remove(&removed, &hay, &pat), 0);
  EXPECT_EQ(removed.s.length, 0u);
}

}  // namespace
}  // namespace korvex
