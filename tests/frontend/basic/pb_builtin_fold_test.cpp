// BASIC builtins folded on constants: tables of arguments and the text or
// integer that the fold gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "frontend/basic/pb_builtin_fold.h"

namespace korvex {
namespace {

using std::string;

// Calls the folding functions directly, with no parser, module or IR, and compares their results
// with fixed answers. The tests are tables: the calls run while the array is initialised, and a
// loop then compares the stored result of each row with its wanted value. No state is shared
// between tests or rows, so rows can be added or moved freely. The tables dwell on the edges:
// positions before or past the text, negative counts, the lowest i64, halves in rounding and
// embedded zero bytes.
TEST(PbBuiltinFold, SubstringsAndPositions) {
  // Positions count from 1, and a start of 0 reads as 1: mid("hello", 0, true, 2) is "he". The
  // flag of mid says whether a count was given; without it the rest of the text is taken, and with
  // it a negative count gives an empty text. Bytes above 127 keep their value when case changes,
  // as \xE9 shows. Replace goes left to right without overlap, so "aaa" with "aa" to "b" gives
  // "ba", and an empty search text changes nothing.
  struct row {
    string got, want;
  } rows[] = {
      {pb_builtin_fold_left("abc", 5), "abc"},
      {pb_builtin_fold_left("abc", -1), ""},
      {pb_builtin_fold_right("abc", 2), "bc"},
      {pb_builtin_fold_right("abc", 9), "abc"},
      {pb_builtin_fold_mid("hello", 2, false, 0), "ello"},
      {pb_builtin_fold_mid("hello", 0, true, 2), "he"},
      {pb_builtin_fold_mid("hello", 9, false, 0), ""},
      {pb_builtin_fold_mid("hello", 2, true, -1), ""},
      {pb_builtin_fold_mid("hello", 4, true, 10), "lo"},
      {pb_builtin_fold_trim(" \t a \r\n\f\v", true, true), "a"},
      {pb_builtin_fold_trim("  a  ", true, false), "a  "},
      {pb_builtin_fold_trim("  a  ", false, true), "  a"},
      {pb_builtin_fold_upper("aBc1\xE9"), "ABC1\xE9"},
      {pb_builtin_fold_lower("AbC1"), "abc1"},
      {pb_builtin_fold_reverse("abc"), "cba"},
      {pb_builtin_fold_strdelete("abcdef", 2, 3), "aef"},
      {pb_builtin_fold_strdelete("abc", 5, 1), "abc"},
      {pb_builtin_fold_strdelete("abc", 0, 1), "bc"},
      {pb_builtin_fold_strdelete("abc", 2, 99), "a"},
      {pb_builtin_fold_strinsert("abc", 2, "X"), "aXbc"},
      {pb_builtin_fold_strinsert("abc", 0, "X"), "Xabc"},
      {pb_builtin_fold_strinsert("abc", 9, "X"), "abcX"},
      {pb_builtin_fold_replace("aXbXc", "X", "--"), "a--b--c"},
      {pb_builtin_fold_replace("abc", "b", ""), "ac"},
      {pb_builtin_fold_replace("aaa", "aa", "b"), "ba"},
      {pb_builtin_fold_replace("abc", "", "x"), "abc"},
      {pb_builtin_fold_repeat("ab", 3), "ababab"},
      {pb_builtin_fold_repeat("ab", 0), ""},
  };
  // A failure prints the two texts but not the row, so rows that share an answer are told apart
  // only by reading the table.
  for (const row& r : rows) EXPECT_EQ(r.got, r.want);
  // Every copy asked for, as the run time makes them.
  EXPECT_EQ(pb_builtin_fold_repeat("ab", 20000).size(), 40000u);
  // Three bytes times INT64_MAX is about 2.77e19, above the u64 limit of about 1.84e19. The length
  // then sticks at the highest u64 instead of wrapping to a small number that would look like a
  // usable size.
  EXPECT_EQ(pb_builtin_fold_repeat_length("abc", INT64_MAX), ~u64{0});  // past the 64-bit range
}

TEST(PbBuiltinFold, SearchesAndCounts) {
  // Results are positions from 1, with 0 for not found. The last argument of instr is where the
  // search starts, yet the answer counts from the start of the text: "c" from 4 in "abcabc" is 6.
  // An empty search text is found at the start position, raised to at least 1. Tally counts
  // without overlap, so "aaaa" holds "aa" twice. Verify gives the first byte outside the set; scan
  // gives the first byte inside it, so "lo" in "hello" is 3 for the "l", where a substring search
  // would give 4.
  struct row {
    i64 got, want;
  } rows[] = {
      {pb_builtin_fold_instr("abcabc", "c", 1), 3},  {pb_builtin_fold_instr("abcabc", "c", 4), 6},
      {pb_builtin_fold_instr("abc", "", 0), 1},      {pb_builtin_fold_instr("abc", "", 9), 9},
      {pb_builtin_fold_instr("abc", "x", 1), 0},     {pb_builtin_fold_instr("abc", "c", 9), 0},
      {pb_builtin_fold_tally("aaaa", "aa"), 2},      {pb_builtin_fold_tally("abc", ""), 0},
      {pb_builtin_fold_verify("abc", "abc"), 0},     {pb_builtin_fold_verify("abx", "abc"), 3},
      {pb_builtin_fold_verify("", "abc"), 0},        {pb_builtin_fold_scan("hello", "lo"), 3},
      {pb_builtin_fold_scan("abc", "xyz"), 0},
  };
  for (const row& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST(PbBuiltinFold, FieldsAndRanges) {
  // Fields count from 1; field 0 and a field past the last give an empty text, as does the gap in
  // "a,,c". An empty delimiter leaves the whole text as field 1. Extract takes a start and a
  // count, not an end: ("hello", 2, 3) is "ell". A start of 0 reads as 1 without shortening the
  // count, so ("hello", 0, 2) is still "he". Remove leaves the text alone for a start past its end
  // or a negative count, down to the lowest i64, where negating the count would overflow.
  struct row {
    string got, want;
  } rows[] = {
      {pb_builtin_fold_parse_field("a,b,c", ",", 2), "b"},
      {pb_builtin_fold_parse_field("a,b,c", ",", 3), "c"},
      {pb_builtin_fold_parse_field("a,b,c", ",", 4), ""},
      {pb_builtin_fold_parse_field("a,b,c", ",", 0), ""},
      {pb_builtin_fold_parse_field("a::b", "::", 2), "b"},
      {pb_builtin_fold_parse_field("x", "", 1), "x"},
      {pb_builtin_fold_parse_field("a,,c", ",", 2), ""},
      {pb_builtin_fold_extract("hello", 2, 3), "ell"},
      {pb_builtin_fold_extract("hello", 0, 2), "he"},
      {pb_builtin_fold_extract("hello", 4, 10), "lo"},
      {pb_builtin_fold_extract("hello", 9, 1), ""},
      {pb_builtin_fold_remain("hello", 3), "llo"},
      {pb_builtin_fold_remain("hello", 0), "hello"},
      {pb_builtin_fold_remain("hello", 6), ""},
      {pb_builtin_fold_remove("hello", 2, 2), "hlo"},
      {pb_builtin_fold_remove("hello", 0, 1), "ello"},
      {pb_builtin_fold_remove("hello", 9, 1), "hello"},
      {pb_builtin_fold_remove("hello", 4, 99), "hel"},
      {pb_builtin_fold_remove("hello", 3, -2), "hello"},
      {pb_builtin_fold_remove("hello", 3, std::numeric_limits<i64>::min()), "hello"},
  };
  for (const row& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST(PbBuiltinFold, Reshaping) {
  // Clip turns a run of white space into one blank and drops it at both ends. Mode 1 of mcase is
  // upper, 2 lower and 3 capitals at word starts; other modes return the text unchanged, and a tab
  // does not begin a new word. Shrink counts its three dots in the width: 8 letters at width 5
  // keep 2 and add "...", while a width below 3 has no room for dots and simply cuts. Unwrap makes
  // one blank of a line break, CR LF included, but adds none at the start or after a blank.
  struct row {
    string got, want;
  } rows[] = {
      {pb_builtin_fold_clip("  a\t\r\nb "), "a b"},
      {pb_builtin_fold_clip("    "), ""},
      {pb_builtin_fold_mcase("hello wORLD", 3), "Hello World"},
      {pb_builtin_fold_mcase("hello wORLD", 1), "HELLO WORLD"},
      {pb_builtin_fold_mcase("hello wORLD", 2), "hello world"},
      {pb_builtin_fold_mcase("hello wORLD", 0), "hello wORLD"},
      {pb_builtin_fold_mcase("hello wORLD", 4), "hello wORLD"},
      {pb_builtin_fold_mcase("a\tb", 3), "A\tb"},
      {pb_builtin_fold_shrink("abcdefgh", 5), "ab..."},
      {pb_builtin_fold_shrink("abcdefgh", 3), "..."},
      {pb_builtin_fold_shrink("abcdefgh", 2), "ab"},
      {pb_builtin_fold_shrink("abcdefgh", 0), ""},
      {pb_builtin_fold_shrink("abcdefgh", -4), ""},
      {pb_builtin_fold_shrink("abcdefgh", 8), "abcdefgh"},
      {pb_builtin_fold_unwrap("a\r\nb"), "a b"},
      {pb_builtin_fold_unwrap("\na"), "a"},
      {pb_builtin_fold_unwrap("a \nb"), "a b"},
  };
  for (const row& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST(PbBuiltinFold, NumbersAsText) {
  // Bases other than 10 show the 64-bit pattern, so -8 in base 8 is 22 digits: 21 full groups of
  // three bits and one leading bit. Base 10 keeps the sign. Currency values are scaled by 10000:
  // 1250 stands for 0.1250 and rounds to "0.13", while 1249 gives "0.12". A value that rounds to
  // zero loses its minus sign. Round_places differs from the masks by taking halves to the even
  // digit: 1250 at -2 places is 1200 and 1350 is 1400. Pack writes the low byte first, so 258
  // (0x0102) becomes \x02\x01.
  struct row {
    string got, want;
  } rows[] = {
      {pb_builtin_fold_digits(255, 16), "FF"},
      {pb_builtin_fold_digits(5, 2), "101"},
      {pb_builtin_fold_digits(8, 8), "10"},
      {pb_builtin_fold_digits(0, 16), "0"},
      {pb_builtin_fold_digits(-1, 16), "FFFFFFFFFFFFFFFF"},
      {pb_builtin_fold_digits(std::numeric_limits<i64>::min(), 16), "8000000000000000"},
      {pb_builtin_fold_digits(-8, 8), "1777777777777777777770"},
      {pb_builtin_fold_digits(-1, 10), "-1"},
      {pb_builtin_fold_digits(std::numeric_limits<i64>::min(), 10), "-9223372036854775808"},
      {pb_builtin_fold_digits(-1, 2), string(64, '1')},
      {pb_builtin_fold_decimal(std::numeric_limits<i64>::min()), "-9223372036854775808"},
      // FORMAT$ masks: "0" places always show a digit, "#" places only a
      // significant one; "," between integer places groups thousands; the
      // point shows with a fraction digit; other bytes are text in place.
      {pb_builtin_fold_format_mask(42, "00000"), "00042"},
      {pb_builtin_fold_format_mask(42, "#,##0.000"), "42.000"},
      {pb_builtin_fold_format_mask(1234567, "#,##0"), "1,234,567"},
      {pb_builtin_fold_format_mask(0, "00"), "00"},
      {pb_builtin_fold_format_mask(12345, "00"), "12345"},
      {pb_builtin_fold_format_mask(-5, "000"), "-005"},
      {pb_builtin_fold_format_mask(0, "#"), ""},
      {pb_builtin_fold_format_mask(5, "#0#"), "05"},
      {pb_builtin_fold_format_mask(-1234, "$#,##0"), "-$1,234"},
      {pb_builtin_fold_format_mask(1234, "(###)"), "(1234)"},
      {pb_builtin_fold_format_mask(5, "No. 00"), "No. 05"},
      {pb_builtin_fold_format_mask(5, "0 items."), "5 items."},
      {pb_builtin_fold_format_mask(5, "0."), "5."},
      {pb_builtin_fold_format_mask(5, "0,"), "5,"},
      {pb_builtin_fold_format_mask(1234, "#,##0 kg."), "1,234 kg."},
      {pb_builtin_fold_format_mask_float(0.25, "x.##"), "x.25"},
      {pb_builtin_fold_format_mask(42, "Total: "), "Total: 42"},
      {pb_builtin_fold_format_mask(0, "Total: "), "Total: 0"},
      {pb_builtin_fold_format_mask(std::numeric_limits<i64>::min(), "#,##0"), "-9,223,372,036,854,775,808"},
      {pb_builtin_fold_format_mask(7, string(200, '0')), string(199, '0') + "7"},
      {pb_builtin_fold_format_mask_float(12345.678, "#,##0.00"), "12,345.68"},
      {pb_builtin_fold_format_mask_float(0.5, "#.##"), ".5"},
      {pb_builtin_fold_format_mask_float(0.5, "0.00"), "0.50"},
      {pb_builtin_fold_format_mask_float(2.5, "0.###"), "2.5"},
      {pb_builtin_fold_format_mask_float(2.5, "0"), "3"},   // half away from zero, as USING$ and CUR
      {pb_builtin_fold_format_mask_float(-2.5, "0"), "-3"},
      {pb_builtin_fold_format_mask_float(3.5, "0"), "4"},
      {pb_builtin_fold_format_mask_float(0.96, "0.0"), "1.0"},
      {pb_builtin_fold_format_mask_float(999.5, "#,##0"), "1,000"},
      {pb_builtin_fold_format_mask_float(-0.4, "0"), "0"},
      {pb_builtin_fold_format_mask_float(2.675, "0.00"), "2.67"},  // 2.67499999... exactly
      {pb_builtin_fold_format_mask_float(-0.001, "0.00"), "0.00"},
      {pb_builtin_fold_format_mask_float(12.5, ".00 kg"), "12.50 kg"},
      {pb_builtin_fold_format_mask_float(1e20, "#,##0"), "100,000,000,000,000,000,000"},
      {pb_builtin_fold_format_mask_float(2.5, ""), "2.5"},
      // An empty mask, an infinity and a NaN give what STR$ gives.
      {pb_builtin_fold_format_mask_float(1.0 / 3, ""), "0.333333333333333"},
      {pb_builtin_fold_format_mask_float(123456789.0, ""), "123456789"},
      {pb_builtin_fold_format_mask_float(0.1f, "", true), "0.1"},
      {pb_builtin_fold_format_mask_float(std::numeric_limits<double>::infinity(), "0.00"), "INF"},
      {pb_builtin_fold_format_mask_float(-std::numeric_limits<double>::infinity(), "#"), "-INF"},
      {pb_builtin_fold_format_mask_float(-std::numeric_limits<double>::quiet_NaN(), "0.00"), "NAN"},
      // A CUR amount from its scaled form: exact over the whole range,
      // rounded half away from zero to the mask's places.
      {pb_builtin_fold_format_mask_currency(9000000000000000001, "0.0000"), "900000000000000.0001"},
      {pb_builtin_fold_format_mask_currency(std::numeric_limits<i64>::max(), "#,##0.0000"),
       "922,337,203,685,477.5807"},
      {pb_builtin_fold_format_mask_currency(std::numeric_limits<i64>::min(), "0.00"), "-922337203685477.58"},
      {pb_builtin_fold_format_mask_currency(1250, "0.00"), "0.13"},
      {pb_builtin_fold_format_mask_currency(-1250, "0.00"), "-0.13"},
      {pb_builtin_fold_format_mask_currency(1249, "0.00"), "0.12"},
      {pb_builtin_fold_format_mask_currency(25000, "0"), "3"},
      {pb_builtin_fold_format_mask_currency(15, "0.000000"), "0.001500"},
      {pb_builtin_fold_format_mask_currency(-40, "0.00"), "0.00"},
      {pb_builtin_fold_format_mask_currency(99995, "#,##0.00"), "10.00"},
      {pb_builtin_fold_format_mask_currency(25000, ""), "2.5"},
      {pb_builtin_fold_format_mask_currency(std::numeric_limits<i64>::min(), ""), "-922337203685477.5808"},
      {std::to_string(pb_builtin_fold_round_places(3.14159, 2)), std::to_string(3.14)},
      {std::to_string(pb_builtin_fold_round_places(1250, -2)), std::to_string(1200.0)},
      {std::to_string(pb_builtin_fold_round_places(1350, -2)), std::to_string(1400.0)},
      {std::to_string(pb_builtin_fold_round_places(0.125, 2)), std::to_string(0.12)},
      {pb_builtin_fold_pack(258, 2), string("\x02\x01", 2)},
      {pb_builtin_fold_pack(-1, 4), string(4, '\xFF')},
      {pb_builtin_fold_pack(1, 8), string("\x01\0\0\0\0\0\0\0", 8)},
      {pb_builtin_fold_pack(0, 1), string(1, '\0')},
      {string(pb_builtin_fold_day_name(0)), "Sunday"},
      {string(pb_builtin_fold_day_name(6)), "Saturday"},
      {string(pb_builtin_fold_day_name(7)), ""},
      {string(pb_builtin_fold_day_name(-1)), ""},
      {string(pb_builtin_fold_month_name(1)), "January"},
      {string(pb_builtin_fold_month_name(12)), "December"},
      {string(pb_builtin_fold_month_name(0)), ""},
      {string(pb_builtin_fold_month_name(13)), ""},
  };
  // The rounding rows pass through std::to_string, so they agree to six decimals, not bit for bit.
  // The packed rows are built with an explicit length, because a plain C string would end at its
  // first zero byte.
  for (const row& r : rows) EXPECT_EQ(r.got, r.want);
}

// A FORMAT$ mask lays out one number field; what its layout does not
// build is named, as the run time reads it: ";" sections, an exponent
// after the field, and a digit place after the field (a second field, the
// digits of one value cut apart by text).
TEST(PbBuiltinFold, FormatMaskFaults) {
  // The three texts are compared in full, so rewording a fault means changing it here too.
  const char* const sections = "FORMAT$ mask: ; sections are not supported";
  const char* const exponent = "FORMAT$ mask: an exponent is not supported";
  const char* const second = "FORMAT$ mask: a mask holds one number field, for its one value";
  // Where a mask could break several rules, the row fixes which one is named: "0.00E+00" has digit
  // places after the field but is reported as an exponent. An "E" or "e" counts as an exponent
  // when a sign follows it, so "0 Euro" and "0.00 EUR" pass as text. A ";" is refused even without
  // a digit place, as in "Total;".
  struct row {
    const char* mask;
    const char* fault;  // null: the mask is laid out
  } rows[] = {
      {"0;(0)", sections},        {"#,##0.00;-#", sections},   {"Total;", sections},
      {"0.00E+00", exponent},     {"0e-0", exponent},          {"#.##E+", exponent},
      {"0.E+00", exponent},       {"00 and 00", second},       {"(###) ###-####", second},
      {"###-####", second},       {"0.0.0", second},           {"0.00,0", second},
      {"#,##0.00", nullptr},      {".##", nullptr},            {"$#,##0", nullptr},
      {"No. 00", nullptr},        {"0 Euro", nullptr},         {"Total: ", nullptr},
      {"", nullptr},              {"0.00 EUR", nullptr},       {"0.", nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.mask);
    const char* fault = pb_builtin_format_mask_fault(r.mask);
    // Both sides turn null into an empty string, because std::string cannot be built from a null
    // pointer. An accepted mask thus compares as "" with "".
    EXPECT_EQ(fault ? std::string(fault) : std::string(), r.fault ? std::string(r.fault) : std::string());
  }
}

TEST(PbBuiltinFold, IntegerArithmetic) {
  // The magnitude of the lowest i64 is 2^63, one more than the type holds. Abs, and division by
  // -1, therefore give the same number back, as wrapping arithmetic does.
  constexpr i64 lowest = std::numeric_limits<i64>::min();
  // Division cuts toward zero, so -7 by 2 is -3, and this helper gives 0 for a zero divisor. The
  // power-of-two test looks at the bit pattern: the lowest i64 has a single bit set and passes, -8
  // has many and fails. A bit number of 64 reads as 0. Each rgb channel keeps its low 8 bits, so
  // 256 becomes 0. The mak functions take the low half first: 0x34 and 0x12 make 0x1234, which is
  // 4660. Makint and maklng extend the sign of the result, makwrd and makdwd do not.
  struct row {
    i64 got, want;
  } rows[] = {
      {pb_builtin_fold_abs(-5), 5},
      {pb_builtin_fold_abs(lowest), lowest},
      {pb_builtin_fold_sgn_float(-0.0), 0},
      {pb_builtin_fold_sgn_float(std::nan("")), 0},
      {pb_builtin_fold_sgn_float(-7.5), -1},
      {pb_builtin_fold_div(-7, 2), -3},
      {pb_builtin_fold_div(7, 0), 0},
      {pb_builtin_fold_div(lowest, -1), lowest},
      {pb_builtin_fold_popcount(255), 8},
      {pb_builtin_fold_popcount(-1), 64},
      {pb_builtin_fold_is_power_of_two(64), 1},
      {pb_builtin_fold_is_power_of_two(0), 0},
      {pb_builtin_fold_is_power_of_two(12), 0},
      {pb_builtin_fold_is_power_of_two(lowest), 1},
      {pb_builtin_fold_is_power_of_two(-8), 0},
      {pb_builtin_fold_bit(5, 0), 1},
      {pb_builtin_fold_bit(5, 1), 0},
      {pb_builtin_fold_bit(5, 64), 0},
      {pb_builtin_fold_bit(-1, 63), 1},
      {pb_builtin_fold_rgb(1, 2, 3), 0x010203},
      {pb_builtin_fold_rgb(256, 0, 0), 0},
      {pb_builtin_fold_makint(0x34, 0x12), 4660},
      {pb_builtin_fold_makint(0, 0x80), -32768},
      {pb_builtin_fold_makwrd(0, 0x80), 32768},
      {pb_builtin_fold_maklng(0, 0x8000), -2147483648LL},
      {pb_builtin_fold_makdwd(0, 0x8000), 2147483648LL},
  };
  for (const row& r : rows) EXPECT_EQ(r.got, r.want);
  // Rounding to single and widening back leaves the nearest float to 0.1, whose extra digits show
  // in the double. A value beyond the float range, such as 1e300, becomes an infinity.
  EXPECT_EQ(pb_builtin_fold_single(0.1), 0.10000000149011612);
  EXPECT_TRUE(std::isinf(pb_builtin_fold_single(1e300)));
  EXPECT_EQ(pb_builtin_fold_abs_float(-2.5), 2.5);
  // Negative zero keeps its sign bit here; std::fabs would clear it and fail this line.
  EXPECT_TRUE(std::signbit(pb_builtin_fold_abs_float(-0.0)));
}

}  // namespace
}  // namespace korvex
