/* The rules of the BASIC number builtins and operators, written once for
 * both of their forms: the compiler folds a call or an operator with
 * constant operands by them (C++, frontend/basic), and the run-time object
 * computes it for variables by them (C, this folder). So 2 ^ -1 and a ^ b,
 * VAL("0.1") and VAL(s$), HEX$(255) and HEX$(n) can never disagree.
 *
 * Integers wrap modulo 2^64 and never trap. Texts are bytes with explicit
 * lengths. The file is plain C that is also valid C++; it includes
 * nothing. */
#ifndef KORVEX_NUMBER_RULES_H
#define KORVEX_NUMBER_RULES_H

#ifdef __cplusplus
namespace korvex {
namespace number_rules {
#endif

typedef unsigned char nr_u8;
typedef unsigned short nr_u16;
typedef short nr_i16;
typedef unsigned int nr_u32;
typedef int nr_i32;
typedef long long nr_i64;
typedef unsigned long long nr_u64;

#define NUMBER_RULE_I64_LOWEST (-9223372036854775807LL - 1)

/* ---- integer operators and builtins ---- */

/* x ^ n by squaring. A negative n has an integer power only for the bases
 * 1 and -1 (-1 ^ n is -1 for odd n); any other base gives 0. 3 ^ 4 is 81,
 * 2 ^ -1 is 0. */
static inline nr_i64 number_rule_pow(nr_i64 base, nr_i64 exponent) {
  nr_u64 result = 1, b = (nr_u64)base, e = (nr_u64)exponent;
  if (exponent < 0) {
    if (base == 1) return 1;
    if (base == -1) return (exponent & 1) ? -1 : 1;
    return 0;
  }
  while (e) {
    if (e & 1u) result *= b;
    b *= b;
    e >>= 1;
  }
  return (nr_i64)result;
}

/* The 64-bit pattern rotated left by (places AND 63): -2 rotated by 1 is
 * -3, the top bit coming back at the bottom. */
static inline nr_i64 number_rule_rotate(nr_i64 value, nr_i64 places) {
  nr_u64 v = (nr_u64)value, n = (nr_u64)places & 63u;
  return (nr_i64)(n == 0 ? v : (v << n) | (v >> (64u - n)));
}

/* DIV: truncating division; 0 for a divisor 0, and the lowest i64 divided
 * by -1 wraps to itself. */
static inline nr_i64 number_rule_div(nr_i64 dividend, nr_i64 divisor) {
  if (divisor == 0) return 0;
  if (divisor == -1) return (nr_i64)(0u - (nr_u64)dividend);
  return dividend / divisor;
}

/* ABS: the lowest i64 keeps its value. */
static inline nr_i64 number_rule_abs(nr_i64 value) {
  return value < 0 && value != NUMBER_RULE_I64_LOWEST ? -value : value;
}

/* ABS of a float: negated when below 0.0, so -0.0 stays -0.0. */
static inline double number_rule_abs_float(double value) { return value < 0.0 ? -value : value; }

/* SGN of a float: 1 above 0.0, -1 below, else 0 (also for a NaN). */
static inline nr_i64 number_rule_sgn_float(double value) { return value > 0.0 ? 1 : (value < 0.0 ? -1 : 0); }

static inline nr_i64 number_rule_popcount(nr_i64 value) {
  nr_u64 v = (nr_u64)value;
  nr_i64 count = 0;
  while (v) {
    v &= v - 1u;
    count++;
  }
  return count;
}

/* BIT(x, n): bit n of x for 0 <= n <= 63, else 0. */
static inline nr_i64 number_rule_bit(nr_i64 value, nr_i64 bit) {
  if (bit < 0 || bit > 63) return 0;
  return (nr_i64)(((nr_u64)value >> bit) & 1u);
}

/* MAKINT and MAKWRD join two bytes, MAKLNG and MAKDWD (and MAKPTR) two
 * 16-bit words; MAKINT and MAKLNG read the result as signed. MAKINT(0,
 * &H80) is -32768, MAKWRD(0, &H80) 32768. */
static inline nr_i64 number_rule_makwrd(nr_i64 low, nr_i64 high) {
  return (nr_i64)(((nr_u64)low & 0xFFu) | (((nr_u64)high << 8) & 0xFFFFu));
}
static inline nr_i64 number_rule_makint(nr_i64 low, nr_i64 high) {
  return (nr_i64)(nr_i16)(nr_u16)number_rule_makwrd(low, high);
}
static inline nr_i64 number_rule_makdwd(nr_i64 low, nr_i64 high) {
  return (nr_i64)(((nr_u64)low & 0xFFFFu) | (((nr_u64)high << 16) & 0xFFFFFFFFu));
}
static inline nr_i64 number_rule_maklng(nr_i64 low, nr_i64 high) {
  return (nr_i64)(nr_i32)(nr_u32)number_rule_makdwd(low, high);
}

/* BIN$, OCT$, HEX$ (base 2, 8, 16) and DEC$ (base 10): the unsigned digits,
 * upper-case, no prefix; the bases other than 10 clear the sign bit first.
 * Writes at most 64 bytes to out; returns the count, 0 for another base. */
static inline nr_u64 number_rule_digits(nr_i64 value, nr_i64 base, char* out) {
  char reversed[64];
  nr_u64 v = (nr_u64)value, n = 0, i;
  if (base != 2 && base != 8 && base != 10 && base != 16) return 0;
  if (base != 10) v &= 0x7FFFFFFFFFFFFFFFull;
  do {
    reversed[n++] = "0123456789ABCDEF"[v % (nr_u64)base];
    v /= (nr_u64)base;
  } while (v);
  for (i = 0; i < n; i++) out[i] = reversed[n - 1 - i];
  return n;
}

/* MK*$: the n (1 to 8) low bytes of the value, little-endian. */
static inline void number_rule_pack(nr_i64 value, nr_u64 bytes, char* out) {
  nr_u64 i;
  for (i = 0; i < bytes && i < 8; i++) out[i] = (char)(nr_u8)((nr_u64)value >> (8u * i));
}

/* ---- the bits of a double ---- */

typedef union {
  nr_u64 bits;
  double value;
} nr_double_image;

#define NUMBER_RULE_SIGN_BIT 0x8000000000000000ull
#define NUMBER_RULE_EXPONENT_MASK 0x7FF0000000000000ull
#define NUMBER_RULE_FRACTION_MASK 0x000FFFFFFFFFFFFFull

static inline double number_rule_double_of(nr_u64 bits) {
  nr_double_image image;
  image.bits = bits;
  return image.value;
}

static inline nr_u64 number_rule_bits_of(double value) {
  nr_double_image image;
  image.value = value;
  return image.bits;
}

static inline int number_rule_is_nan(double x) { return x != x; }

static inline int number_rule_exponent_field(double x) { return (int)((number_rule_bits_of(x) >> 52) & 0x7FF); }

/* Truncation toward zero, exact for every double: the fraction bits below
 * the binary point are cleared. */
static inline double number_rule_trunc(double x) {
  nr_u64 bits = number_rule_bits_of(x);
  int exponent = (int)((bits >> 52) & 0x7FF) - 1023;
  if (exponent >= 52) return x; /* already whole, or infinite, or NaN */
  if (exponent < 0) return number_rule_double_of(bits & NUMBER_RULE_SIGN_BIT);
  return number_rule_double_of(bits & ~(NUMBER_RULE_FRACTION_MASK >> exponent));
}

/* FRAC: x minus its whole part, with the sign of x; 0 for an infinity. */
static inline double number_rule_frac(double x) {
  if (number_rule_exponent_field(x) == 0x7FF && !number_rule_is_nan(x)) return 0.0;
  return x - number_rule_trunc(x);
}

/* ---- big unsigned integers, enough for every double in decimal ---- */

#define NUMBER_RULE_BIG_LIMBS 104

typedef struct {
  nr_u32 limb[NUMBER_RULE_BIG_LIMBS]; /* least significant first */
  int used;                           /* limbs in use; 0 for zero */
} nr_big;

static inline void number_rule_big_set(nr_big* a, nr_u64 value) {
  a->used = 0;
  while (value) {
    a->limb[a->used++] = (nr_u32)value;
    value >>= 32;
  }
}

static inline void number_rule_big_trim(nr_big* a) {
  while (a->used > 0 && a->limb[a->used - 1] == 0) a->used--;
}

/* a = a * factor + addend; the callers keep the result within the limbs. */
static inline void number_rule_big_mul_add(nr_big* a, nr_u32 factor, nr_u32 addend) {
  nr_u64 carry = addend;
  int i;
  for (i = 0; i < a->used; i++) {
    nr_u64 product = (nr_u64)a->limb[i] * factor + carry;
    a->limb[i] = (nr_u32)product;
    carry = product >> 32;
  }
  if (carry && a->used < NUMBER_RULE_BIG_LIMBS) a->limb[a->used++] = (nr_u32)carry;
}

static inline void number_rule_big_mul_pow5(nr_big* a, int n) {
  while (n >= 13) {
    number_rule_big_mul_add(a, 1220703125u, 0); /* 5^13 */
    n -= 13;
  }
  if (n > 0) {
    nr_u32 factor = 1;
    while (n-- > 0) factor *= 5;
    number_rule_big_mul_add(a, factor, 0);
  }
}

static inline int number_rule_big_bit_length(const nr_big* a) {
  nr_u32 top;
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

static inline void number_rule_big_shift_left(nr_big* a, int n) {
  int words = n / 32, bits = n % 32, i;
  if (a->used == 0) return;
  if (bits) {
    nr_u32 carry = 0;
    for (i = 0; i < a->used; i++) {
      nr_u32 next = a->limb[i] >> (32 - bits);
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

static inline void number_rule_big_shift_right1(nr_big* a) {
  int i;
  for (i = 0; i < a->used; i++) {
    nr_u32 high = i + 1 < a->used ? a->limb[i + 1] : 0;
    a->limb[i] = (a->limb[i] >> 1) | (high << 31);
  }
  number_rule_big_trim(a);
}

static inline int number_rule_big_compare(const nr_big* a, const nr_big* b) {
  int i;
  if (a->used != b->used) return a->used < b->used ? -1 : 1;
  for (i = a->used - 1; i >= 0; i--)
    if (a->limb[i] != b->limb[i]) return a->limb[i] < b->limb[i] ? -1 : 1;
  return 0;
}

/* a -= b, for a >= b. */
static inline void number_rule_big_subtract(nr_big* a, const nr_big* b) {
  nr_u64 borrow = 0;
  int i;
  for (i = 0; i < a->used; i++) {
    nr_u64 subtrahend = (i < b->used ? (nr_u64)b->limb[i] : 0) + borrow;
    nr_u64 minuend = a->limb[i];
    borrow = minuend < subtrahend;
    a->limb[i] = (nr_u32)(minuend + (borrow ? 0x100000000ull : 0) - subtrahend);
  }
  number_rule_big_trim(a);
}

/* a /= divisor; returns the remainder. */
static inline nr_u32 number_rule_big_div_small(nr_big* a, nr_u32 divisor) {
  nr_u64 remainder = 0;
  int i;
  for (i = a->used - 1; i >= 0; i--) {
    nr_u64 part = (remainder << 32) | a->limb[i];
    a->limb[i] = (nr_u32)(part / divisor);
    remainder = part % divisor;
  }
  number_rule_big_trim(a);
  return (nr_u32)remainder;
}

static inline int number_rule_big_bit(const nr_big* a, int bit) { return (int)((a->limb[bit / 32] >> (bit % 32)) & 1u); }

/* The top 64 bits of a (a != 0), with the most significant bit set; *sticky
 * is set when a lower bit is set; returns the bit length. */
static inline int number_rule_big_top64(const nr_big* a, nr_u64* top, int* sticky) {
  int length = number_rule_big_bit_length(a);
  int low = length - 64; /* the lowest bit taken */
  nr_u64 value = 0;
  int bit;
  *sticky = 0;
  for (bit = length - 1; bit >= 0 && bit >= low; bit--) value = (value << 1) | (nr_u64)number_rule_big_bit(a, bit);
  if (low < 0) value <<= -low;
  for (bit = 0; bit < low; bit++)
    if (number_rule_big_bit(a, bit)) {
      *sticky = 1;
      break;
    }
  *top = value;
  return length;
}

/* ---- decimal texts to doubles ---- */

static inline double number_rule_infinity(int negative) {
  return number_rule_double_of((negative ? NUMBER_RULE_SIGN_BIT : 0) | NUMBER_RULE_EXPONENT_MASK);
}

static inline double number_rule_zero(int negative) { return number_rule_double_of(negative ? NUMBER_RULE_SIGN_BIT : 0); }

/* The double nearest to mantissa * 2^exponent (ties to even), where the
 * mantissa has its top bit set and `sticky` says that the exact value is a
 * little more than that. */
static inline double number_rule_round_to_double(nr_u64 mantissa, int exponent, int sticky, int negative) {
  int top = exponent + 63; /* the binary exponent of the leading bit */
  int shift = 11;
  nr_u64 kept, round_bit, bits;
  if (top > 1023) return number_rule_infinity(negative);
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
    if (biased >= 2047) return number_rule_infinity(negative);
    bits = ((nr_u64)biased << 52) | (kept & NUMBER_RULE_FRACTION_MASK);
  }
  return number_rule_double_of((negative ? NUMBER_RULE_SIGN_BIT : 0) | bits);
}

/* digits * 10^exponent10 (digits != 0) rounded to the nearest double. */
static inline double number_rule_decimal_to_double(nr_big* digits, int exponent10, int negative) {
  nr_u64 top, quotient;
  int sticky, shift, bit, m;
  nr_big divisor, step, numerator;
  if (exponent10 >= 0) {
    int length;
    number_rule_big_mul_pow5(digits, exponent10);
    length = number_rule_big_top64(digits, &top, &sticky);
    return number_rule_round_to_double(top, length - 64 + exponent10, sticky, negative);
  }
  /* digits / 10^m = digits / 5^m * 2^-m: 64 quotient bits by long division,
   * the remainder deciding the sticky bit. */
  m = -exponent10;
  number_rule_big_set(&divisor, 1);
  number_rule_big_mul_pow5(&divisor, m);
  shift = 63 + number_rule_big_bit_length(&divisor) - number_rule_big_bit_length(digits);
  for (;;) {
    numerator = *digits;
    step = divisor;
    if (shift >= 0) number_rule_big_shift_left(&numerator, shift);
    else number_rule_big_shift_left(&step, -shift);
    number_rule_big_shift_left(&step, 63);
    quotient = 0;
    for (bit = 63; bit >= 0; bit--) {
      if (number_rule_big_compare(&numerator, &step) >= 0) {
        number_rule_big_subtract(&numerator, &step);
        quotient |= 1ull << bit;
      }
      number_rule_big_shift_right1(&step);
    }
    if (quotient >> 63) break;
    shift++; /* the estimate was one bit short */
  }
  sticky = numerator.used != 0;
  return number_rule_round_to_double(quotient, -shift - m, sticky, negative);
}

/* Blanks around a number: space, tab, LF, VT, FF and CR. */
static inline int number_rule_is_blank(nr_u8 c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static inline int number_rule_is_digit(nr_u8 c) { return c >= '0' && c <= '9'; }

/* The text without the blanks around it: returns the length, stores the
 * offset. */
static inline nr_u64 number_rule_trim(const nr_u8* text, nr_u64 length, nr_u64* offset) {
  nr_u64 begin = 0, end = length;
  while (begin < end && number_rule_is_blank(text[begin])) begin++;
  while (end > begin && number_rule_is_blank(text[end - 1])) end--;
  *offset = begin;
  return end - begin;
}

/* The whole text (blanks around allowed) as an integer: an optional sign
 * and decimal digits, wrapping modulo 2^64. Returns 0 when the text is not
 * such a number. */
static inline int number_rule_read_integer(const nr_u8* text, nr_u64 length, nr_i64* out) {
  nr_u64 offset, i = 0, value = 0;
  int negative = 0;
  nr_u64 n = number_rule_trim(text, length, &offset);
  const nr_u8* t = text + offset;
  if (n == 0) return 0;
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    i = 1;
  }
  if (i >= n) return 0;
  for (; i < n; i++) {
    if (!number_rule_is_digit(t[i])) return 0;
    value = value * 10u + (nr_u64)(t[i] - '0');
  }
  *out = (nr_i64)(negative ? 0u - value : value);
  return 1;
}

#define NUMBER_RULE_DECIMAL_TEXT_LIMIT 128 /* longer texts are not read as decimals */
#define NUMBER_RULE_DECIMAL_DIGIT_LIMIT 800 /* significant digits read exactly */

/* The whole text (blanks around allowed, fewer than 128 bytes without them)
 * as a decimal number: an optional sign, digits with at most one point and
 * at least one digit, and an optional exponent (e or E, an optional sign,
 * digits). The result is the nearest double (correctly rounded, so "0.1"
 * gives the double nearest to 0.1); beyond the double range it is an
 * infinity or zero of the number's sign. Hex digits, "inf" and "nan" are no
 * decimals. Returns 0 when the text is not such a number. */
static inline int number_rule_read_decimal(const nr_u8* text, nr_u64 length, double* out) {
  nr_u64 offset, i = 0;
  int negative = 0, mantissa_digits = 0, exponent10 = 0, seen_point = 0;
  int kept = 0, significant = 0, dropped_nonzero = 0;
  nr_big digits;
  nr_u64 n = number_rule_trim(text, length, &offset);
  const nr_u8* t = text + offset;
  if (n == 0 || n >= NUMBER_RULE_DECIMAL_TEXT_LIMIT) return 0;
  number_rule_big_set(&digits, 0);
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    i = 1;
  }
  for (; i < n; i++) {
    nr_u8 c = t[i];
    if (c == '.' && !seen_point) {
      seen_point = 1;
      continue;
    }
    if (!number_rule_is_digit(c)) break;
    mantissa_digits++;
    if (c != '0') significant = 1;
    if (!significant) {
      if (seen_point) exponent10--;
      continue;
    }
    if (kept < NUMBER_RULE_DECIMAL_DIGIT_LIMIT) {
      number_rule_big_mul_add(&digits, 10, (nr_u32)(c - '0'));
      kept++;
      if (seen_point) exponent10--;
    } else {
      if (c != '0') dropped_nonzero = 1;
      if (!seen_point) exponent10++;
    }
  }
  if (mantissa_digits == 0) return 0;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    int exponent_negative = 0, exponent_digits = 0;
    nr_i64 exponent = 0;
    i++;
    if (i < n && (t[i] == '-' || t[i] == '+')) {
      exponent_negative = t[i] == '-';
      i++;
    }
    for (; i < n && number_rule_is_digit(t[i]); i++) {
      exponent_digits++;
      if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
    }
    if (exponent_digits == 0) return 0;
    exponent10 += (int)(exponent_negative ? -exponent : exponent);
  }
  if (i != n) return 0;
  if (dropped_nonzero) {
    /* A little more than the kept digits: one more digit 1 says so. */
    number_rule_big_mul_add(&digits, 10, 1);
    kept++;
    exponent10--;
  }
  if (digits.used == 0) *out = number_rule_zero(negative);
  else if (kept - 1 + exponent10 > 309) *out = number_rule_infinity(negative);
  else if (kept + exponent10 < -324) *out = number_rule_zero(negative);
  else *out = number_rule_decimal_to_double(&digits, exponent10, negative);
  return 1;
}

/* VAL: the text read as an integer, else as a decimal truncated toward zero
 * (0 when that is outside the i64 range), else 0. */
static inline nr_i64 number_rule_val(const nr_u8* text, nr_u64 length) {
  nr_i64 value = 0;
  double d;
  if (number_rule_read_integer(text, length, &value)) return value;
  if (number_rule_read_decimal(text, length, &d) && d > -9223372036854775808.0 && d < 9223372036854775808.0)
    return (nr_i64)d;
  return 0;
}

#ifdef __cplusplus
}  // namespace number_rules
}  // namespace korvex
#endif

#endif
