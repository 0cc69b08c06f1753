/* Number helpers of the BASIC run time: the shared number rules
 * (number_rules.h), scaling by powers of two, conversion to an integer,
 * and VALD's reading of a text. */
#include "rt_common.h"
#include "number_rules.h"

#define RT_SIGN_BIT NUMBER_RULE_SIGN_BIT
#define RT_EXPONENT_MASK NUMBER_RULE_EXPONENT_MASK
#define RT_FRACTION_MASK NUMBER_RULE_FRACTION_MASK

/* 2^k as a double, for -1022 <= k <= 1023. */
static double rt_power_of_two(int k) { return number_rule_double_of((u64)(k + 1023) << 52); }

/* x * 2^k without overflow or underflow in the middle steps. */
static double rt_scale(double x, int k) {
  while (k > 1023) {
    x *= rt_power_of_two(1023);
    k -= 1023;
  }
  while (k < -1022) {
    x *= rt_power_of_two(-1022);
    k += 1022;
  }
  return x * rt_power_of_two(k);
}

/* A double converted to an integer the way BASIC converts one (truncation
 * toward zero); a NaN or a value outside the i64 range raises error 6
 * "Overflow" and gives 0, as compiled conversions do. */
static i64 rt_f64_to_i64(double x) {
  i64 whole = 0;
  if (number_rule_whole_of_double(x, &whole) == NUMBER_RULE_WHOLE_PAST) bestof__rt_raise(RT_ERROR_OVERFLOW);
  return whole;
}

static int rt_is_number_blank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

/* VALD: the whole text, without the blanks around it, of any length, read
 * as a number as C's strtod reads it to its end (as the compiler folds a
 * constant text); else 0.0. */
static double rt_vald(const char* text) {
  u64 begin = 0, end = bestof__rt_len(text);
  double value = 0.0;
  while (begin < end && rt_is_number_blank(text[begin])) begin++;
  while (end > begin && rt_is_number_blank(text[end - 1])) end--;
  if (begin == end) return 0.0;
  if (bestof__rt_parse_double(text + begin, end - begin, &value) != end - begin) return 0.0;
  return value;
}
