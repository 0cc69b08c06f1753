/* Number helpers of the BASIC run time: the bits of a double, truncation to
 * an integer, a small big-integer type, and the decimal reading and writing
 * that VAL, VALD and the VARIANT conversions share. */
#include "rt_common.h"

typedef union {
  u64 bits;
  double value;
} rt_double_image;

static double rt_double_of(u64 bits) {
  rt_double_image image;
  image.bits = bits;
  return image.value;
}

static u64 rt_bits_of(double value) {
  rt_double_image image;
  image.value = value;
  return image.bits;
}

#define RT_SIGN_BIT 0x8000000000000000ull
#define RT_EXPONENT_MASK 0x7FF0000000000000ull
#define RT_FRACTION_MASK 0x000FFFFFFFFFFFFFull

static int rt_is_nan(double x) { return x != x; }

static int rt_exponent_field(double x) { return (int)((rt_bits_of(x) >> 52) & 0x7FF); }

/* 2^k as a double, for -1022 <= k <= 1023. */
static double rt_power_of_two(int k) { return rt_double_of((u64)(k + 1023) << 52); }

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

/* Truncation toward zero, exact for every double: the fraction bits below
 * the binary point are cleared. */
static double rt_trunc(double x) {
  u64 bits = rt_bits_of(x);
  int exponent = (int)((bits >> 52) & 0x7FF) - 1023;
  if (exponent >= 52) return x; /* already whole, or infinite, or NaN */
  if (exponent < 0) return rt_double_of(bits & RT_SIGN_BIT);
  return rt_double_of(bits & ~(RT_FRACTION_MASK >> exponent));
}

/* A double converted to an integer the way BASIC converts one (truncation
 * toward zero); NaN and values outside the i64 range give the lowest i64,
 * as the processor's conversion does. */
static i64 rt_f64_to_i64(double x) {
  if (rt_is_nan(x) || x >= 9223372036854775808.0 || x < -9223372036854775808.0) return RT_I64_MIN;
  return (i64)x;
}

/* ---- Big unsigned integers, enough for every double in decimal ---- */

#define RT_BIG_LIMBS 104

typedef struct {
  u32 limb[RT_BIG_LIMBS]; /* least significant first */
  int used;               /* limbs in use; 0 for zero */
} rt_big;

static void rt_big_set(rt_big* a, u64 value) {
  a->used = 0;
  while (value) {
    a->limb[a->used++] = (u32)value;
    value >>= 32;
  }
}

static void rt_big_trim(rt_big* a) {
  while (a->used > 0 && a->limb[a->used - 1] == 0) a->used--;
}

/* a = a * factor + addend; the limbs are bounded by the callers. */
static void rt_big_mul_add(rt_big* a, u32 factor, u32 addend) {
  u64 carry = addend;
  int i;
  for (i = 0; i < a->used; i++) {
    u64 product = (u64)a->limb[i] * factor + carry;
    a->limb[i] = (u32)product;
    carry = product >> 32;
  }
  if (carry && a->used < RT_BIG_LIMBS) a->limb[a->used++] = (u32)carry;
}

static void rt_big_mul_pow5(rt_big* a, int n) {
  while (n >= 13) {
    rt_big_mul_add(a, 1220703125u, 0); /* 5^13 */
    n -= 13;
  }
  if (n > 0) {
    u32 factor = 1;
    while (n-- > 0) factor *= 5;
    rt_big_mul_add(a, factor, 0);
  }
}

static int rt_big_bit_length(const rt_big* a) {
  u32 top;
  int bits;
  if (a->used == 0) return 0;
  top = a->limb[a->used - 1];
  bits = (a->used - 1) * 32;
  while (top) {
    bits++;
    top >>= 1;
  }
  return bits;
}

static void rt_big_shift_left(rt_big* a, int n) {
  int words = n / 32;
  int bits = n % 32;
  int i;
  if (a->used == 0) return;
  if (bits) {
    u32 carry = 0;
    for (i = 0; i < a->used; i++) {
      u32 next = a->limb[i] >> (32 - bits);
      a->limb[i] = (a->limb[i] << bits) | carry;
      carry = next;
    }
    if (carry) a->limb[a->used++] = carry;
  }
  if (words) {
    for (i = a->used - 1; i >= 0; i--) a->limb[i + words] = a->limb[i];
    for (i = 0; i < words; i++) a->limb[i] = 0;
    a->used += words;
  }
}

static void rt_big_shift_right1(rt_big* a) {
  int i;
  for (i = 0; i < a->used; i++) {
    u32 high = i + 1 < a->used ? a->limb[i + 1] : 0;
    a->limb[i] = (a->limb[i] >> 1) | (high << 31);
  }
  rt_big_trim(a);
}

static int rt_big_compare(const rt_big* a, const rt_big* b) {
  int i;
  if (a->used != b->used) return a->used < b->used ? -1 : 1;
  for (i = a->used - 1; i >= 0; i--)
    if (a->limb[i] != b->limb[i]) return a->limb[i] < b->limb[i] ? -1 : 1;
  return 0;
}

/* a -= b, for a >= b. */
static void rt_big_subtract(rt_big* a, const rt_big* b) {
  i64 borrow = 0;
  int i;
  for (i = 0; i < a->used; i++) {
    i64 difference = (i64)a->limb[i] - (i < b->used ? (i64)b->limb[i] : 0) - borrow;
    borrow = difference < 0;
    a->limb[i] = (u32)(difference + (borrow ? 0x100000000ll : 0));
  }
  rt_big_trim(a);
}

/* a /= divisor; returns the remainder. */
static u32 rt_big_div_small(rt_big* a, u32 divisor) {
  u64 remainder = 0;
  int i;
  for (i = a->used - 1; i >= 0; i--) {
    u64 part = (remainder << 32) | a->limb[i];
    a->limb[i] = (u32)(part / divisor);
    remainder = part % divisor;
  }
  rt_big_trim(a);
  return (u32)remainder;
}

/* The top 64 bits of a (a != 0), with the most significant bit set; *sticky
 * is set when a lower bit is set; returns the bit length. */
static int rt_big_top64(const rt_big* a, u64* top, int* sticky) {
  int length = rt_big_bit_length(a);
  int low = length - 64; /* index of the lowest bit taken */
  u64 value = 0;
  int bit;
  *sticky = 0;
  for (bit = length - 1; bit >= 0 && bit >= low; bit--) {
    value = (value << 1) | ((a->limb[bit / 32] >> (bit % 32)) & 1u);
  }
  if (low < 0) value <<= -low;
  for (bit = 0; bit < low; bit++)
    if ((a->limb[bit / 32] >> (bit % 32)) & 1u) {
      *sticky = 1;
      break;
    }
  *top = value;
  return length;
}

/* The double nearest to mantissa * 2^exponent (ties to even), where the
 * mantissa has its top bit set and `sticky` says that the exact value is a
 * little more than that. */
static double rt_round_to_double(u64 mantissa, int exponent, int sticky, int negative) {
  int top = exponent + 63; /* binary exponent of the leading bit */
  int shift = 11;
  u64 kept, round_bit, bits;
  if (top > 1023) return rt_double_of((negative ? RT_SIGN_BIT : 0) | RT_EXPONENT_MASK);
  if (top < -1022) shift += -1022 - top;
  if (shift > 64) {
    kept = 0;
    round_bit = 0;
    sticky = 1;
  } else {
    kept = shift == 64 ? 0 : mantissa >> shift;
    round_bit = (mantissa >> (shift - 1)) & 1u;
    if (shift > 1 && (mantissa & ((1ull << (shift - 1)) - 1))) sticky = 1;
  }
  if (round_bit && (sticky || (kept & 1u))) kept++;
  if (top < -1022) {
    bits = kept; /* a subnormal, or the lowest normal after a carry */
  } else {
    int biased = top + 1023;
    if (kept == (1ull << 53)) {
      kept >>= 1;
      biased++;
    }
    if (biased >= 2047) return rt_double_of((negative ? RT_SIGN_BIT : 0) | RT_EXPONENT_MASK);
    bits = ((u64)biased << 52) | (kept & RT_FRACTION_MASK);
  }
  return rt_double_of((negative ? RT_SIGN_BIT : 0) | bits);
}

/* digits * 10^exponent10 rounded to the nearest double. */
static double rt_decimal_to_double(rt_big* digits, int exponent10, int negative) {
  u64 top;
  int sticky;
  if (digits->used == 0) return negative ? rt_double_of(RT_SIGN_BIT) : 0.0;
  if (exponent10 >= 0) {
    int length;
    rt_big_mul_pow5(digits, exponent10);
    length = rt_big_top64(digits, &top, &sticky);
    return rt_round_to_double(top, length - 64 + exponent10, sticky, negative);
  } else {
    /* digits / 10^m = digits / 5^m * 2^-m: 64 quotient bits by long
     * division, the remainder deciding the sticky bit. */
    int m = -exponent10;
    int shift, bit;
    rt_big divisor, step;
    u64 quotient = 0;
    rt_big_set(&divisor, 1);
    rt_big_mul_pow5(&divisor, m);
    shift = 63 + rt_big_bit_length(&divisor) - rt_big_bit_length(digits);
    for (;;) {
      rt_big numerator = *digits;
      step = divisor;
      if (shift >= 0) rt_big_shift_left(&numerator, shift);
      else rt_big_shift_left(&step, -shift);
      rt_big_shift_left(&step, 63);
      quotient = 0;
      for (bit = 63; bit >= 0; bit--) {
        if (rt_big_compare(&numerator, &step) >= 0) {
          rt_big_subtract(&numerator, &step);
          quotient |= 1ull << bit;
        }
        rt_big_shift_right1(&step);
      }
      if (quotient >> 63) {
        sticky = numerator.used != 0;
        break;
      }
      shift++; /* the estimate was one bit short */
    }
    return rt_round_to_double(quotient, -shift - m, sticky, negative);
  }
}

static int rt_is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static int rt_is_digit(char c) { return c >= '0' && c <= '9'; }

/* The text without the blanks around it. */
static const char* rt_trim_span(const char* text, u64* length) {
  u64 begin = 0, end = bestof__rt_len(text);
  while (begin < end && rt_is_blank(text[begin])) begin++;
  while (end > begin && rt_is_blank(text[end - 1])) end--;
  *length = end - begin;
  return text ? text + begin : "";
}

/* Reads the whole text (blanks around allowed) as an integer: an optional
 * sign and decimal digits, wrapping modulo 2^64 as the compile-time reading
 * does. Returns 0 when the text is not such a number. */
static int rt_read_integer(const char* text, i64* out) {
  u64 length, i = 0, value = 0;
  int negative = 0;
  const char* t = rt_trim_span(text, &length);
  if (length == 0) return 0;
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    i = 1;
  }
  if (i >= length) return 0;
  for (; i < length; i++) {
    if (!rt_is_digit(t[i])) return 0;
    value = value * 10u + (u64)(t[i] - '0');
  }
  *out = (i64)(negative ? 0u - value : value);
  return 1;
}

#define RT_DECIMAL_TEXT_LIMIT 128 /* longer texts are not read as decimals */
#define RT_DECIMAL_DIGIT_LIMIT 800 /* significant digits read exactly */

/* Reads the whole text (blanks around allowed, at most 127 bytes without
 * them) as a decimal number: an optional sign, digits with at most one
 * point and at least one digit, and an optional exponent (e or E, an
 * optional sign, digits). The result is the nearest double. Returns 0 when
 * the text is not such a number. The compiler reads constant texts by the
 * same rule. */
static int rt_read_decimal(const char* text, double* out) {
  u64 length, i = 0;
  int negative = 0, mantissa_digits = 0, exponent10 = 0, seen_point = 0;
  int kept = 0, significant = 0, dropped_nonzero = 0;
  rt_big digits;
  const char* t = rt_trim_span(text, &length);
  if (length == 0 || length >= RT_DECIMAL_TEXT_LIMIT) return 0;
  rt_big_set(&digits, 0);
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    i = 1;
  }
  for (; i < length; i++) {
    char c = t[i];
    if (c == '.' && !seen_point) {
      seen_point = 1;
      continue;
    }
    if (!rt_is_digit(c)) break;
    mantissa_digits++;
    if (c != '0' || significant) significant = 1;
    if (!significant) {
      if (seen_point) exponent10--;
      continue;
    }
    if (kept < RT_DECIMAL_DIGIT_LIMIT) {
      rt_big_mul_add(&digits, 10, (u32)(c - '0'));
      kept++;
      if (seen_point) exponent10--;
    } else {
      if (c != '0') dropped_nonzero = 1;
      if (!seen_point) exponent10++;
    }
  }
  if (mantissa_digits == 0) return 0;
  if (i < length && (t[i] == 'e' || t[i] == 'E')) {
    int exponent_negative = 0, exponent_digits = 0;
    i64 exponent = 0;
    i++;
    if (i < length && (t[i] == '-' || t[i] == '+')) {
      exponent_negative = t[i] == '-';
      i++;
    }
    for (; i < length && rt_is_digit(t[i]); i++) {
      exponent_digits++;
      if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
    }
    if (exponent_digits == 0) return 0;
    exponent10 += (int)(exponent_negative ? -exponent : exponent);
  }
  if (i != length) return 0;
  if (dropped_nonzero) {
    /* A little more than the kept digits: one more digit 1 says so. */
    rt_big_mul_add(&digits, 10, 1);
    kept++;
    exponent10--;
  }
  if (digits.used == 0) *out = negative ? rt_double_of(RT_SIGN_BIT) : 0.0;
  else if (kept - 1 + exponent10 > 309) *out = rt_double_of((negative ? RT_SIGN_BIT : 0) | RT_EXPONENT_MASK);
  else if (kept + exponent10 < -324) *out = negative ? rt_double_of(RT_SIGN_BIT) : 0.0;
  else *out = rt_decimal_to_double(&digits, exponent10, negative);
  return 1;
}

/* VAL: the text read as an integer, else as a decimal truncated toward zero
 * (0 when that is outside the i64 range), else 0. */
static i64 rt_val(const char* text) {
  i64 value = 0;
  double d;
  if (rt_read_integer(text, &value)) return value;
  if (rt_read_decimal(text, &d)) {
    if (d > -9223372036854775808.0 && d < 9223372036854775808.0) return (i64)d;
    return 0;
  }
  return 0;
}

/* VALD: the whole text read as a decimal, else 0.0. */
static double rt_vald(const char* text) {
  double d = 0.0;
  if (!rt_read_decimal(text, &d)) return 0.0;
  return d;
}

/* ---- Decimal text of numbers ---- */

/* Writes the exact decimal digits of a whole, finite, non-negative double
 * (at most 309 digits); returns the length. */
static u64 rt_write_whole_double(char* out, double whole) {
  u64 bits = rt_bits_of(whole);
  int exponent = (int)((bits >> 52) & 0x7FF);
  u64 mantissa = bits & RT_FRACTION_MASK;
  rt_big value;
  char reversed[320];
  u64 n = 0, i;
  if (exponent == 0) return bestof__rt_decimal_u(0, out); /* only 0 is whole and subnormal */
  mantissa |= 1ull << 52;
  exponent -= 1075;
  if (exponent <= 0) return bestof__rt_decimal_u(mantissa >> -exponent, out);
  rt_big_set(&value, mantissa);
  rt_big_shift_left(&value, exponent);
  while (value.used > 0) {
    u32 part = rt_big_div_small(&value, 1000000000u);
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
