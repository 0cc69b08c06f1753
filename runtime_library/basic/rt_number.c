/* Number helpers of the BASIC run time: the shared number rules
 * (number_rules.h) on NUL-terminated texts, scaling by powers of two, and
 * the exact decimal digits of a whole double. */
#include "rt_common.h"
#include "number_rules.h"

#define RT_SIGN_BIT NUMBER_RULE_SIGN_BIT
#define RT_EXPONENT_MASK NUMBER_RULE_EXPONENT_MASK
#define RT_FRACTION_MASK NUMBER_RULE_FRACTION_MASK

#define RT_TEXT(text) ((const u8*)(text ? text : ""))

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
 * toward zero); NaN and values outside the i64 range give the lowest i64,
 * as the processor's conversion does. */
static i64 rt_f64_to_i64(double x) {
  if (number_rule_is_nan(x) || x >= 9223372036854775808.0 || x < -9223372036854775808.0) return RT_I64_MIN;
  return (i64)x;
}

static int rt_read_integer(const char* text, i64* out) {
  return number_rule_read_integer(RT_TEXT(text), bestof__rt_len(text), out);
}

/* VAL: see number_rule_val. */
static i64 rt_val(const char* text) { return number_rule_val(RT_TEXT(text), bestof__rt_len(text)); }

/* VALD: the whole text read as a decimal, else 0.0. */
static double rt_vald(const char* text) {
  double d = 0.0;
  if (!number_rule_read_decimal(RT_TEXT(text), bestof__rt_len(text), &d)) return 0.0;
  return d;
}

/* Writes the exact decimal digits of a whole, finite, non-negative double
 * (at most 309 digits); returns the length. */
static u64 rt_write_whole_double(char* out, double whole) {
  u64 bits = number_rule_bits_of(whole);
  int exponent = (int)((bits >> 52) & 0x7FF);
  u64 mantissa = bits & RT_FRACTION_MASK;
  nr_big value;
  char reversed[320];
  u64 n = 0, i;
  if (exponent == 0) return bestof__rt_decimal_u(0, out); /* only 0 is whole and subnormal */
  mantissa |= 1ull << 52;
  exponent -= 1075;
  if (exponent <= 0) return bestof__rt_decimal_u(mantissa >> -exponent, out);
  number_rule_big_set(&value, mantissa);
  number_rule_big_shift_left(&value, exponent);
  while (value.used > 0) {
    u32 part = number_rule_big_div_small(&value, 1000000000u);
    int k;
    for (k = 0; k < 9; k++) {
      reversed[n++] = (char)('0' + part % 10u);
      part /= 10u;
    }
  }
  while (n > 1 && reversed[n - 1] == '0') n--;
  for (i = 0; i < n; i++) out[i] = reversed[n - 1 - i];
  return n;
}
