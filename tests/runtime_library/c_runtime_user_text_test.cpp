// STRINGZ and WSTRINGZ stores, UTF-8 / UTF-16 conversion, wide comparison
// and concatenation, and LIKE / ALIKE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_library/c_runtime_user.h"

namespace korvex {
namespace {

// Exercises the text routines that work on NUL-terminated UTF-8 and UTF-16: bounded stores,
// conversion both ways, comparison, joining and pattern matching. The two helpers turn literals
// into wide text and back by first asking for the length, which excludes the terminator, then
// converting into a buffer one unit larger. Capacities count the terminator too. Malformed input
// is decoded by fixed rules rather than rejected, and the tables pin those rules.
std::vector<u16> wide(const char* utf8) {
  std::vector<u16> out(bestof_utf8_to_utf16(utf8, nullptr, 0) + 1);
  bestof_utf8_to_utf16(utf8, out.data(), out.size());
  return out;
}

std::string narrow(const u16* w) {
  std::string out(bestof_wcs_to_utf8_len(w) + 1, '\0');
  bestof_wcs_to_utf8(w, out.data(), out.size());
  // Drops the NUL that the conversion wrote, so the result compares equal to plain text.
  out.resize(out.size() - 1);
  return out;
}

TEST(CRuntimeText, StringzStore) {
  char buffer[8] = "xxxxxxx";
  // Six bytes leave room for five characters and the NUL.
  EXPECT_EQ(bestof_strcpy_n(buffer, "hello world", 6), buffer);
  EXPECT_STREQ(buffer, "hello");
  bestof_strcpy_n(buffer, "abc", 1);
  EXPECT_STREQ(buffer, "");
  // A marker byte: with a capacity of 0 not even the terminator may be written.
  buffer[0] = 'q';
  bestof_strcpy_n(buffer, "abc", 0);
  EXPECT_EQ(buffer[0], 'q');
  bestof_strcpy_n(buffer, nullptr, 8);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(bestof_strcpy_n(nullptr, "abc", 4), nullptr);
}

TEST(CRuntimeText, Utf8Decoding) {
  struct row {
    const char* bytes;
    // A continuation byte adds six bits to whatever has been gathered, even past the length the
    // lead announced: E9 * 64 + 29 hex is 0x3A69. A sequence cut short yields the bits it has, so
    // C3 alone gives 3. That literal is split because \xC3A would be read as one escape.
    std::vector<u32> code_points;
  } rows[] = {
      {"A", {0x41}},
      {"\xC3\xA9", {0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\x80\xBF", {0xFFFD, 0xFFFD}},        // stray continuation bytes
      {"\xC3\xA9\xA9", {0xE9 * 64 + 0x29}},  // extra continuation taken too
      {"\xC3" "A", {0x03, 0x41}},             // a short sequence ends at the next lead
      {"\xFF", {0xFFFD}},
  };
  for (const row& r : rows) {
    // Decoding moves p past the bytes it used, and the loop relies on that to reach the NUL.
    const u8* p = reinterpret_cast<const u8*>(r.bytes);
    std::vector<u32> got;
    while (*p) got.push_back(bestof_utf8_decode(&p));
    EXPECT_EQ(got, r.code_points) << r.bytes;
  }
}

TEST(CRuntimeText, Utf16RoundTripAndCapacities) {
  std::vector<u16> smile = wide("\xF0\x9F\x98\x80");
  // 0x1F600 lies above 0xFFFF, so it is split: less 0x10000 it is 0xF600, whose upper ten bits
  // 0x3D go into D83D and lower ten 0x200 into DE00.
  EXPECT_EQ(smile, (std::vector<u16>{0xD83D, 0xDE00, 0}));
  EXPECT_EQ(narrow(smile.data()), "\xF0\x9F\x98\x80");
  // One letter, then a pair that no longer fits a 3-unit buffer.
  u16 small[3] = {9, 9, 9};
  // The letter, the pair and the NUL need four units. The pair is left out as a whole, so no half
  // of it is stored.
  EXPECT_EQ(bestof_utf8_to_utf16("a\xF0\x9F\x98\x80", small, 3), 1u);
  EXPECT_EQ(small[0], 'a');
  EXPECT_EQ(small[1], 0);
  EXPECT_EQ(bestof_utf8_to_utf16("abc", nullptr, 0), 3u);
  EXPECT_EQ(bestof_utf8_to_utf16("\xC0\x80x", nullptr, 0), 1u);  // an overlong NUL is dropped
  u16 one[1] = {7};
  // A null source counts as empty text, and the buffer is still terminated.
  EXPECT_EQ(bestof_utf8_to_utf16(nullptr, one, 1), 0u);
  EXPECT_EQ(one[0], 0);
  // A lone surrogate passes through and encodes as three bytes.
  const u16 lone[] = {0xD800, 'x', 0};
  EXPECT_EQ(narrow(lone), "\xED\xA0\x80x");
  // Code points that do not fit are dropped and later ones still written.
  const u16 mixed[] = {0xE9, 'b', 0};
  // The first letter needs two bytes plus the NUL and is skipped; "b" then fits.
  char out[2];
  bestof_wcs_to_utf8(mixed, out, 2);
  EXPECT_STREQ(out, "b");
  u16 store[4];
  EXPECT_EQ(bestof_wstrcpy_n(store, "hey!", 4), store);
  EXPECT_EQ(narrow(store), "hey");
}

TEST(CRuntimeText, WideCompareAndConcat) {
  std::vector<u16> abc = wide("abc");
  const u16 empty[] = {0};
  EXPECT_EQ(bestof_wstr_cmp(empty, nullptr), 0);
  // Null compares as empty text on either side.
  EXPECT_EQ(bestof_wstr_cmp(abc.data(), nullptr), 1);
  EXPECT_EQ(bestof_wstr_cmp(abc.data(), "abc"), 0);
  EXPECT_LT(bestof_wstr_cmp(abc.data(), "abd"), 0);
  EXPECT_EQ(bestof_wstr_cmp(nullptr, ""), 0);
  EXPECT_EQ(bestof_wstr_cmp(abc.data(), "\xC0\x80"), 1);  // every character skipped
  // Long enough to leave the fixed buffer of the comparison; shorter texts do not reach that path.
  std::string long_text(600, 'z');
  std::vector<u16> long_wide = wide(long_text.c_str());
  EXPECT_EQ(bestof_wstr_cmp(long_wide.data(), long_text.c_str()), 0);  // through a heap buffer
  // As a signed 16-bit value 0xFFFF would be -1 and sort before "a".
  const u16 high[] = {0xFFFF, 0};
  EXPECT_EQ(bestof_wstrcmp(high, abc.data()), 1);  // units compare unsigned
  EXPECT_EQ(bestof_wstrcmp(nullptr, empty), 0);
  u16* joined = bestof_wstr_concat(abc.data(), "\xC3\xA9!");
  EXPECT_EQ(narrow(joined), "abc\xC3\xA9!");
  pb_heap_free(joined);
  // Joining two nulls still allocates an empty string that the caller has to free.
  joined = bestof_wstr_concat(nullptr, nullptr);
  EXPECT_EQ(joined[0], 0);
  pb_heap_free(joined);
}

TEST(CRuntimeText, LikePatterns) {
  struct row {
    const char* text;
    const char* pattern;
    i32 like;
    i32 alike;
  } rows[] = {
      {"abc", "a*", 1, 1},     {"abc", "*c", 1, 1},      {"abc", "a?c", 1, 1},    {"abc", "*", 1, 1},
      {"a1", "a#", 1, 1},      {"ab", "a#", 0, 0},        {"ABC", "abc", 0, 1},    {"", "", 1, 1},
      {"", "***", 1, 1},       {"", "?", 0, 0},           {"", "a", 0, 0},         {"abc", "", 0, 0},
      {"abcbd", "a*b?", 1, 1}, {"abcbd", "*b*d", 1, 1},   {"abcb", "a*bd", 0, 0},  {"aXbXc", "a*c*", 1, 1},
      {"\xC3\xA9", "??", 1, 1}, {"\xC3\xA9", "?", 0, 0},  {"\xC3\x89", "\xC3\xA9", 0, 0},  // no folding above 0x7F
      {"mississippi", "*sip*", 1, 1}, {"mississippi", "m*s*s*i", 1, 1}, {"abc", "abc*?", 0, 0},
  };
  for (const row& r : rows) {
    EXPECT_EQ(bestof_like_pattern(r.text, r.pattern), r.like) << r.text << " LIKE " << r.pattern;
    EXPECT_EQ(bestof_alike_pattern(r.text, r.pattern), r.alike) << r.text << " ALIKE " << r.pattern;
    std::vector<u16> w = wide(r.text);
    EXPECT_EQ(bestof_wlike_pattern(w.data(), r.pattern), r.like) << r.text;
    EXPECT_EQ(bestof_walike_pattern(w.data(), r.pattern), r.alike) << r.text;
  }
  // The shared matcher refuses null outright, while the wide entry point below treats it as empty.
  EXPECT_EQ(pb_like_match(nullptr, "*", 1), 0);
  EXPECT_EQ(pb_like_match("a", nullptr, 1), 0);
  EXPECT_EQ(bestof_wlike_pattern(nullptr, nullptr), 1);  // empty against empty
  // Many stars over a long text finish quickly.
  std::string text(5000, 'a');
  std::string pattern;
  // Forty stars that can each stop almost anywhere, followed by a letter the text lacks: retrying
  // every combination would effectively never end.
  for (int i = 0; i < 40; ++i) pattern += "*a";
  pattern += "*b";
  EXPECT_EQ(bestof_like_pattern(text.c_str(), pattern.c_str()), 0);
}

}  // namespace
}  // namespace korvex
