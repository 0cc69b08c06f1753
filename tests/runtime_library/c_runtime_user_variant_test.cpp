// VARIANT values: setting, copying, conversions, comparisons, arithmetic
// and arrays.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime_library/c_runtime_user.h"

namespace korvex {
namespace {

// Drives the VARIANT routines through setting, conversion, comparison, arithmetic, copying and
// resizing of arrays. Doubles cross this interface as their raw 64-bit pattern, so values are
// copied bit for bit before a call. Passing a null target makes a setter or copy create a new
// VARIANT, which the test's owner object then clears at the end of its scope. Results of
// arithmetic are new values as well and have to be registered in the same way.
u64 bits(double d) {
  u64 b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// Owns the VARIANTs a test makes.
struct variants {
  std::vector<bestof_variant*> all;
  // Returns its argument so that a call can be wrapped in place. Register a pointer once: the
  // destructor clears each entry, so a duplicate would be cleared twice.
  bestof_variant* keep(bestof_variant* v) {
    all.push_back(v);
    return v;
  }
  bestof_variant* i64v(i64 x) { return keep(bestof_variant_set_i64(nullptr, x)); }
  bestof_variant* dbl(double x) { return keep(bestof_variant_set_double(nullptr, bits(x))); }
  bestof_variant* str(const char* s) { return keep(bestof_variant_set_string(nullptr, s)); }
  bestof_variant* boolean(i64 f) { return keep(bestof_variant_set_bool(nullptr, f)); }
  bestof_variant* empty() { return keep(bestof_variant_init()); }
  ~variants() {
    for (bestof_variant* v : all) bestof_variant_clear(v);
  }
};

TEST(CRuntimeVariant, SettersAndQueries) {
  variants v;
  bestof_variant* b = v.boolean(5);
  EXPECT_EQ(b->vt, BESTOF_VT_BOOL);
  // True is stored as all ones in the low 16 bits, whatever non-zero argument was given, yet it
  // converts to 1 and not -1.
  EXPECT_EQ(b->value & 0xFFFF, 0xFFFFu);
  EXPECT_EQ(bestof_variant_to_i64(b), 1);
  EXPECT_EQ(bestof_variant_to_double(b), 1.0);
  bestof_variant* e = v.empty();
  EXPECT_EQ(bestof_variant_is_empty(e), 1);
  EXPECT_EQ(bestof_variant_is_empty(nullptr), 1);
  EXPECT_EQ(bestof_variant_is_null(nullptr), 1);
  EXPECT_EQ(bestof_variant_vt(nullptr), 0);
  bestof_variant* s = v.str(nullptr);
  EXPECT_STREQ(bestof_variant_to_string(s), "");
  EXPECT_STREQ(bestof_variant_to_string(v.i64v(12)), "");  // no number formatting
  // The currency payload comes back as it was stored, without scaling.
  bestof_variant* c = v.keep(bestof_variant_set_currency(nullptr, 12345));
  EXPECT_EQ(c->vt, BESTOF_VT_CURRENCY);
  EXPECT_EQ(bestof_variant_to_i64(c), 12345);
  // Re-setting releases the old string (checked by the leak sanitizer).
  bestof_variant_set_string(s, "text");
  bestof_variant_set_i64(s, 3);
  EXPECT_EQ(bestof_variant_to_i64(s), 3);
  bestof_variant_set_empty(s);
  // Emptying has to zero the whole 16 bytes, not just the type tag, so no stale payload is left.
  for (u8 byte : std::vector<u8>(reinterpret_cast<u8*>(s), reinterpret_cast<u8*>(s) + 16)) EXPECT_EQ(byte, 0);
}

TEST(CRuntimeVariant, Conversions) {
  variants v;
  struct row {
    bestof_variant* value;
    double as_double;
    // Doubles are cut towards zero, so -2.75 gives -2. 0x10000 has 16 zero low bits and would turn
    // false if truth were taken from a 16-bit field. Text is parsed for numbers with spaces around
    // it allowed, but its truth does not follow the number: "abc" converts to 0 and is still true.
    i64 as_i64;
    i64 as_bool;
  } rows[] = {
      {nullptr, 0.0, 0, 0},
      {v.empty(), 0.0, 0, 0},
      {v.dbl(-2.75), -2.75, -2, 1},
      {v.dbl(1e300), 1e300, INT64_MAX, 1},  // saturates instead of overflowing
      {v.i64v(-9), -9.0, -9, 1},
      {v.i64v(0x10000), 65536.0, 0x10000, 1},  // truth follows the value, not its low 16 bits
      {v.boolean(0), 0.0, 0, 0},
      {v.str(" 12.5 "), 12.5, 12, 1},
      {v.str("abc"), 0.0, 0, 1},
      {v.str(""), 0.0, 0, 0},
  };
  for (const row& r : rows) {
    EXPECT_EQ(bestof_variant_to_double(r.value), r.as_double);
    EXPECT_EQ(bestof_variant_to_i64(r.value), r.as_i64);
    EXPECT_EQ(bestof_variant_to_bool(r.value), r.as_bool);
  }
}

TEST(CRuntimeVariant, Comparisons) {
  variants v;
  EXPECT_EQ(bestof_variant_cmp(nullptr, nullptr), 0);
  // Null against a value gives 1 in both directions, so here 1 means different rather than
  // greater, and the result cannot serve as a sort order.
  EXPECT_EQ(bestof_variant_cmp(nullptr, v.i64v(1)), 1);
  EXPECT_EQ(bestof_variant_cmp(v.i64v(1), nullptr), 1);
  EXPECT_EQ(bestof_variant_cmp(v.i64v(2), v.dbl(2.5)), -1);
  EXPECT_EQ(bestof_variant_cmp(v.i64v(3), v.i64v(-3)), 1);
  // Compares by converted value; the stored pattern of true, read as a signed number, would sort
  // below false.
  EXPECT_EQ(bestof_variant_cmp(v.boolean(1), v.boolean(0)), 1);
  EXPECT_LT(bestof_variant_cmp(v.str("a"), v.str("b")), 0);
  EXPECT_EQ(bestof_variant_cmp(v.empty(), v.empty()), 0);

  // Null and empty do not count as 0 here, unlike in the conversions: they rank below the number.
  EXPECT_EQ(bestof_variant_cmp_i64(nullptr, 0), -1);
  EXPECT_EQ(bestof_variant_cmp_i64(v.empty(), 0), -1);
  // A string is compared with the decimal text of the number, so "-12" matches while "012" differs
  // from "12".
  EXPECT_EQ(bestof_variant_cmp_i64(v.str("-12"), -12), 0);
  EXPECT_NE(bestof_variant_cmp_i64(v.str("012"), 12), 0);
  EXPECT_EQ(bestof_variant_cmp_i64(v.str("-9223372036854775808"), INT64_MIN), 0);
  EXPECT_EQ(bestof_variant_cmp_i64(v.dbl(1.5), 1), 1);
  EXPECT_EQ(bestof_variant_cmp_i64(v.boolean(1), 0), 1);

  EXPECT_EQ(bestof_variant_cmp_double(nullptr, bits(0)), -1);
  EXPECT_EQ(bestof_variant_cmp_double(v.str("3"), bits(3.0)), 0);
  // The number's text form has twelve decimals when it has a fraction and none when it is whole:
  // 0.5 becomes "0.500000000000" but 3.0 becomes "3".
  EXPECT_EQ(bestof_variant_cmp_double(v.str("0.500000000000"), bits(0.5)), 0);
  EXPECT_EQ(bestof_variant_cmp_double(v.str("-2.500000000000"), bits(-2.5)), 0);
  EXPECT_NE(bestof_variant_cmp_double(v.str("inf"), bits(1.0 / 0.0)), 1000);  // no trap on infinities
  EXPECT_EQ(bestof_variant_cmp_double(v.i64v(2), bits(2.5)), -1);

  EXPECT_EQ(bestof_variant_cmp_string(v.i64v(5), ""), 0);  // a non-string reads as empty
  EXPECT_EQ(bestof_variant_cmp_string(v.str("x"), "x"), 0);
  EXPECT_EQ(bestof_variant_cmp_string(nullptr, nullptr), 0);
}

TEST(CRuntimeVariant, ArithmeticGivesDoubles) {
  variants v;
  // Two integers still add up to a double.
  bestof_variant* sum = v.keep(bestof_variant_add(v.i64v(2), v.i64v(3)));
  EXPECT_EQ(sum->vt, BESTOF_VT_DOUBLE);
  EXPECT_EQ(bestof_variant_to_double(sum), 5.0);
  // Division by zero gives 0.0 instead of infinity. An empty divisor counts as zero, and so does
  // -0.0, which compares equal to 0.
  EXPECT_EQ(bestof_variant_to_double(v.keep(bestof_variant_div(v.dbl(1.0), v.empty()))), 0.0);
  EXPECT_EQ(bestof_variant_to_double(v.keep(bestof_variant_div_i64(v.dbl(1.0), 0))), 0.0);
  EXPECT_EQ(bestof_variant_to_double(v.keep(bestof_variant_div_double(v.dbl(1.0), bits(-0.0)))), 0.0);
  EXPECT_EQ(bestof_variant_to_double(v.keep(bestof_variant_sub_i64(v.dbl(1.5), 2))), -0.5);
  EXPECT_EQ(bestof_variant_to_double(v.keep(bestof_variant_mul_double(v.i64v(3), bits(0.5)))), 1.5);
  bestof_variant* joined = v.keep(bestof_variant_add_string(v.str("ab"), "cd"));
  EXPECT_EQ(joined->vt, BESTOF_VT_STRING);
  EXPECT_STREQ(bestof_variant_to_string(joined), "abcd");
  // A number on the left contributes no text, and a null right side adds none.
  EXPECT_STREQ(bestof_variant_to_string(v.keep(bestof_variant_add_string(v.i64v(1), nullptr))), "");
}

TEST(CRuntimeVariant, CopiesAreIndependent) {
  variants v;
  bestof_variant* source = v.str("hello");
  bestof_variant* copy = v.keep(bestof_variant_copy(nullptr, source));
  // Different pointers show that the copy has its own text, so clearing both does not free one
  // buffer twice.
  EXPECT_NE(bestof_variant_to_string(copy), bestof_variant_to_string(source));
  EXPECT_STREQ(bestof_variant_to_string(copy), "hello");
  EXPECT_EQ(bestof_variant_copy(source, source), source);  // a self-copy changes nothing
  EXPECT_STREQ(bestof_variant_to_string(source), "hello");
  // The argument is the very text being replaced, so it has to be duplicated before the old buffer
  // is released.
  bestof_variant_set_string(source, bestof_variant_to_string(source));  // from its own text
  EXPECT_STREQ(bestof_variant_to_string(source), "hello");
  bestof_variant* emptied = v.keep(bestof_variant_copy(nullptr, nullptr));
  EXPECT_EQ(bestof_variant_is_empty(emptied), 1);
  // Copying null over an existing value empties it in place.
  bestof_variant_copy(copy, nullptr);
  EXPECT_EQ(copy->vt, BESTOF_VT_EMPTY);
}

TEST(CRuntimeVariant, ArrayRedimPreserve) {
  // The array holds pointers, and zeroed slots mean no value yet. Its elements are not registered
  // with an owner object, because the array routines release them.
  auto** array = static_cast<bestof_variant**>(pb_heap_alloc_zero(3 * sizeof(void*)));
  array[0] = bestof_variant_set_string(nullptr, "zero");
  array[2] = bestof_variant_set_i64(nullptr, 2);
  bestof_variant* old_string = array[0];
  const char* old_text = bestof_variant_to_string(old_string);
  (void)old_text;
  // The arguments are the old and the new count. Use the returned pointer from here on, since the
  // old block may have been replaced.
  bestof_variant** grown = bestof_variant_array_redim_preserve(array, 3, 5);
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(bestof_variant_to_string(grown[0]), "zero");
  EXPECT_EQ(grown[1], nullptr);
  EXPECT_EQ(bestof_variant_to_i64(grown[2]), 2);
  EXPECT_EQ(grown[3], nullptr);
  EXPECT_EQ(grown[4], nullptr);
  // Slots beyond the new count are dropped, here the integer at index 2.
  bestof_variant** shrunk = bestof_variant_array_redim_preserve(grown, 5, 1);
  EXPECT_STREQ(bestof_variant_to_string(shrunk[0]), "zero");
  // Resizing to 0 releases the array and returns null, so nothing is left to free.
  EXPECT_EQ(bestof_variant_array_redim_preserve(shrunk, 1, 0), nullptr);
  bestof_variant** fresh = bestof_variant_array_redim_preserve(nullptr, 0, 2);
  EXPECT_EQ(fresh[0], nullptr);
  bestof_variant_array_free(fresh, 2);
  // With a null array the count is ignored.
  bestof_variant_array_clear(nullptr, 3);
  bestof_variant_array_free(nullptr, 3);
}

}  // namespace
}  // namespace korvex
