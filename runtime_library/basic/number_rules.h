/* The rules of the BASIC number builtins and operators, written once for
 * both of their forms: the compiler folds a call or an operator with
 * constant operands by them (C++, frontend/basic), and the run-time object
 * computes it for variables by them (C, this folder). So 2 ^ -1 and a ^ b,
 * HEX$(255) and HEX$(n), FRAC(2.75) and FRAC(x) can never disagree.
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

/* CBYT, CWRD and CDWD keep the low 8, 16 or 32 bits of the value as an
 * unsigned number; CINT and CLNG keep 16 or 32 bits read as a signed one
 * (CINT(-1) and CINT(65535) are -1, CWRD(-1) is 65535). 64 bits keep the
 * value. */
static inline nr_i64 number_rule_keep_bits(nr_i64 value, nr_u32 bits, int is_signed) {
  nr_u64 mask, kept;
  if (bits >= 64) return value;
  mask = ((nr_u64)1 << bits) - 1;
  kept = (nr_u64)value & mask;
  if (is_signed && (kept >> (bits - 1)) != 0) kept |= ~mask;
  return (nr_i64)kept;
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

/* BIN$, OCT$ and HEX$ (base 2, 8, 16): the digits of the value's 64-bit
 * two's-complement image read unsigned, upper-case, no prefix (HEX$(-1) is
 * sixteen F). DEC$ (base 10): the value's decimal digits, a negative one
 * after a "-" (DEC$(-5) is -5).
 * Writes at most 64 bytes to out; returns the count, 0 for another base. */
static inline nr_u64 number_rule_digits(nr_i64 value, nr_i64 base, char* out) {
  char reversed[64];
  nr_u64 v = (nr_u64)value, n = 0, i, sign = 0;
  if (base != 2 && base != 8 && base != 10 && base != 16) return 0;
  if (base == 10 && value < 0) {
    out[sign++] = '-';
    v = 0 - v;
  }
  do {
    reversed[n++] = "0123456789ABCDEF"[v % (nr_u64)base];
    v /= (nr_u64)base;
  } while (v);
  for (i = 0; i < n; i++) out[sign + i] = reversed[n - 1 - i];
  return sign + n;
}

/* A CUR amount (its scaled form, the amount times 10000) in fixed notation
 * with `places` fraction digits, as FORMAT$ lays out a number by a mask: an
 * optional "-", the integer digits, then "." and the fraction digits when
 * places is above 0. Fewer than four places round half away from zero;
 * more append zeros. Writes NUMBER_RULE_CURRENCY_TEXT_BOUND(places) bytes
 * at most; returns the count. 1234567 with 2 places is "123.46". */
#define NUMBER_RULE_CURRENCY_FACTOR 10000u
#define NUMBER_RULE_CURRENCY_PLACES 4u
#define NUMBER_RULE_CURRENCY_TEXT_BOUND(places) (22u + (places))
static inline nr_u64 number_rule_currency_text(nr_i64 scaled, nr_u64 places, char* out) {
  nr_u64 magnitude = scaled < 0 ? 0 - (nr_u64)scaled : (nr_u64)scaled, step = 1, fraction, shown, n = 0, i;
  char digits[24];
  if (places < NUMBER_RULE_CURRENCY_PLACES) {
    for (i = places; i < NUMBER_RULE_CURRENCY_PLACES; i++) step *= 10u;
    /* half a step or more rounds up; the sum cannot wrap */
    magnitude = magnitude / step + (magnitude % step >= step - magnitude % step ? 1u : 0u);
  }
  shown = places < NUMBER_RULE_CURRENCY_PLACES ? places : NUMBER_RULE_CURRENCY_PLACES;
  for (i = 0, step = 1; i < shown; i++) step *= 10u;
  fraction = magnitude % step;
  magnitude /= step;
  if (scaled < 0) out[n++] = '-';
  i = 0;
  do {
    digits[i++] = (char)('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude);
  while (i > 0) out[n++] = digits[--i];
  if (places == 0) return n;
  out[n++] = '.';
  for (i = shown; i-- > 0;) {
    out[n + i] = (char)('0' + fraction % 10u);
    fraction /= 10u;
  }
  n += shown;
  for (i = shown; i < places; i++) out[n++] = '0';
  return n;
}

/* A CUR amount as BASIC writes it (PRINT, STR$, a VARIANT's text): exact,
 * with up to four decimal places and without trailing zeros or a point
 * left alone: 125000 is "12.5", -1 is "-0.0001", 30000 is "3". Writes
 * NUMBER_RULE_CURRENCY_TEXT_BOUND(4) bytes at most; returns the count. */
static inline nr_u64 number_rule_currency_shortest(nr_i64 scaled, char* out) {
  nr_u64 n = number_rule_currency_text(scaled, NUMBER_RULE_CURRENCY_PLACES, out);
  while (out[n - 1] == '0') n--;
  if (out[n - 1] == '.') n--;
  return n;
}

/* The 128-bit product of two magnitudes, as high and low words. */
static inline void number_rule_wide_product(nr_u64 a, nr_u64 b, nr_u64* high, nr_u64* low) {
  nr_u64 mask = 0xFFFFFFFFu, a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
  nr_u64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  nr_u64 middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
  *low = (p00 & mask) | (middle << 32);
  *high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

/* The magnitude (high:low) / divisor rounded half away from zero, when it
 * is at most `limit`; 0 when it is larger. Shift and subtract, one quotient
 * bit a step: the partial remainder stays below the divisor, and a bit
 * shifted out of it means it exceeds the divisor. */
static inline int number_rule_wide_rounded_quotient(nr_u64 high, nr_u64 low, nr_u64 divisor, nr_u64 limit,
                                                    nr_u64* out) {
  nr_u64 remainder = high, quotient = 0, carry, up;
  int i;
  if (divisor == 0 || high >= divisor) return 0; /* the quotient needs more than 64 bits */
  for (i = 0; i < 64; i++) {
    carry = remainder >> 63;
    remainder = (remainder << 1) | (low >> 63);
    low <<= 1;
    quotient <<= 1;
    if (carry || remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1u;
    }
  }
  up = remainder >= divisor - remainder ? 1u : 0u;
  if (quotient > limit || (up && quotient == limit)) return 0;
  *out = quotient + up;
  return 1;
}

/* The scaled result of a CUR operation whose exact value is (a * b) / d
 * with magnitudes, rounded half away from zero to four places and given
 * the sign `negative`; 0 when it lies outside the CUR range. */
static inline int number_rule_cur_scaled_ratio(nr_u64 a, nr_u64 b, nr_u64 d, int negative, nr_i64* out) {
  nr_u64 high, low, magnitude, limit = negative ? (nr_u64)1 << 63 : ((nr_u64)1 << 63) - 1;
  number_rule_wide_product(a, b, &high, &low);
  if (!number_rule_wide_rounded_quotient(high, low, d, limit, &magnitude)) return 0;
  *out = (nr_i64)(negative ? 0 - magnitude : magnitude);
  return 1;
}

static inline nr_u64 number_rule_magnitude(nr_i64 v) { return v < 0 ? 0 - (nr_u64)v : (nr_u64)v; }

/* CUR times CUR, from and to scaled forms: the exact product rounded half
 * away from zero to four places (0.3333 * 0.3333 is 0.1111). Returns 0
 * when it lies outside the CUR range. */
static inline int number_rule_cur_product(nr_i64 x, nr_i64 y, nr_i64* out) {
  return number_rule_cur_scaled_ratio(number_rule_magnitude(x), number_rule_magnitude(y), NUMBER_RULE_CURRENCY_FACTOR,
                                      (x < 0) != (y < 0), out);
}

/* CUR divided by CUR, from and to scaled forms: the exact quotient rounded
 * half away from zero to four places (1 / 3 is 0.3333). Returns 0 when it
 * lies outside the CUR range; the divisor is not 0. */
static inline int number_rule_cur_quotient(nr_i64 x, nr_i64 y, nr_i64* out) {
  return number_rule_cur_scaled_ratio(number_rule_magnitude(x), NUMBER_RULE_CURRENCY_FACTOR, number_rule_magnitude(y),
                                      (x < 0) != (y < 0), out);
}

/* ROUND of a CUR amount to `places` decimal places, from and to scaled
 * forms: the exact amount rounded half away from zero, as CUR arithmetic
 * rounds (2.335 to 2 places is 2.34, -2.335 is -2.34, 1.005 is 1.01).
 * Four places or more keep the amount; a negative count rounds to tens,
 * hundreds and so on. Returns 0 when the result lies outside the CUR range
 * (the largest amounts rounded up to the next power of ten). */
static inline int number_rule_cur_round(nr_i64 scaled, nr_i64 places, nr_i64* out) {
  nr_u64 magnitude = number_rule_magnitude(scaled), step = 1, rest, limit;
  nr_i64 k;
  if (places >= (nr_i64)NUMBER_RULE_CURRENCY_PLACES) {
    *out = scaled;
    return 1;
  }
  /* a step of 10^20 is more than twice every magnitude: it rounds to 0 */
  if (places <= (nr_i64)NUMBER_RULE_CURRENCY_PLACES - 20) {
    *out = 0;
    return 1;
  }
  for (k = places; k < (nr_i64)NUMBER_RULE_CURRENCY_PLACES; k++) step *= 10u;
  rest = magnitude % step;
  magnitude -= rest;
  limit = scaled < 0 ? (nr_u64)1 << 63 : ((nr_u64)1 << 63) - 1;
  if (rest >= step - rest) {
    if (step > limit || magnitude > limit - step) return 0;
    magnitude += step;
  }
  *out = (nr_i64)(scaled < 0 ? 0 - magnitude : magnitude);
  return 1;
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

typedef union {
  nr_u32 bits;
  float value;
} nr_single_image;

static inline double number_rule_single_of(nr_u32 bits) {
  nr_single_image image;
  image.bits = bits;
  return (double)image.value;
}

/* The bytes of an image, little-endian, as a number. */
static inline nr_u64 number_rule_unpack(const char* image, nr_u64 bytes) {
  nr_u64 value = 0, i;
  for (i = 0; i < bytes && i < 8; i++) value |= (nr_u64)(nr_u8)image[i] << (8u * i);
  return value;
}

/* An EXT value as the program keeps it: the double and two zero bytes. */
#define NUMBER_RULE_EXT_BYTES 10

/* MKS$: the 4 bytes of the value rounded to a SINGLE. */
static inline void number_rule_pack_single(double value, char* out) {
  nr_single_image image;
  image.value = (float)value;
  number_rule_pack((nr_i64)image.bits, 4, out);
}

/* MKD$ (8 bytes) and MKE$ (10): the 8 bytes of the double, then zeros. */
static inline void number_rule_pack_double(double value, nr_u64 bytes, char* out) {
  nr_u64 i;
  number_rule_pack((nr_i64)number_rule_bits_of(value), 8, out);
  for (i = 8; i < bytes; i++) out[i] = 0;
}

/* ---- VAL ---- */

/* How a text reads as a whole number for VALI and for a store into an
 * integer place (INPUT, INPUT #, READ, a VARIANT's text). */
#define NUMBER_RULE_WHOLE_NONE 0 /* not of the form asked for */
#define NUMBER_RULE_WHOLE_READ 1 /* *out holds the number */
#define NUMBER_RULE_WHOLE_PAST 2 /* past the 64-bit integers (or NaN): a store raises 6, as
                                    the assignment of that number does */

/* A double as a store into an integer place takes it: truncated toward
 * zero; a NaN or a value outside the 64-bit range is PAST. */
static inline int number_rule_whole_of_double(double d, nr_i64* out) {
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return NUMBER_RULE_WHOLE_PAST;
  *out = (nr_i64)d;
  return NUMBER_RULE_WHOLE_READ;
}

/* A text of an optional sign and decimal digits only (nothing around them):
 * its exact value, or PAST when it lies beyond the 64-bit range; NONE when
 * the text is not of that form. */
static inline int number_rule_val_integer(const char* text, nr_u64 length, nr_i64* out) {
  nr_u64 i = 0, v = 0, limit;
  int negative = 0, over = 0;
  if (length > 0 && (text[0] == '+' || text[0] == '-')) negative = text[i++] == '-';
  if (i == length) return NUMBER_RULE_WHOLE_NONE;
  limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
  for (; i < length; i++) {
    nr_u64 digit;
    if (text[i] < '0' || text[i] > '9') return NUMBER_RULE_WHOLE_NONE;
    digit = (nr_u64)(text[i] - '0');
    if (over || v > (limit - digit) / 10) over = 1;
    else v = v * 10 + digit;
  }
  if (over) return NUMBER_RULE_WHOLE_PAST;
  *out = negative ? (nr_i64)(0 - v) : (nr_i64)v;
  return NUMBER_RULE_WHOLE_READ;
}

static inline int number_rule_is_nan(double x) { return x != x; }

/* A floating value as BASIC writes it (PRINT, STR$, FORMAT$, USING): a
 * zero is written 0, whatever its sign bit (VAL("-0"), -0 * 1). */
static inline double number_rule_written(double x) { return x == 0.0 ? 0.0 : x; }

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

#ifdef __cplusplus
}  // namespace number_rules
}  // namespace korvex
#endif

#endif
