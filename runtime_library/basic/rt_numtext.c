/* Doubles as decimal text and back, exactly: the text of a double is made
 * from its exact decimal expansion and rounded half to even, and a decimal
 * text becomes the double nearest to its exact value. So the run time gives
 * the same digits as the compiler's own C library does when it folds the
 * same number. Big integers of up to 4096 bits carry the exact values. */
#include "number_rules.h"
#include "rt_common.h"

#define RT_BN_WORDS 128

typedef struct rt_bn {
  u32 w[RT_BN_WORDS]; /* least significant word first */
  int n;              /* words in use; the top one is not 0 */
} rt_bn;

static void rt_bn_set(rt_bn* a, u64 v) {
  a->n = 0;
  while (v) {
    a->w[a->n++] = (u32)v;
    v >>= 32;
  }
}

/* a = a * mul + add; 0 when the result does not fit. */
static int rt_bn_mul_add(rt_bn* a, u32 mul, u32 add) {
  u64 carry = add;
  int i;
  for (i = 0; i < a->n; i++) {
    u64 t = (u64)a->w[i] * mul + carry;
    a->w[i] = (u32)t;
    carry = t >> 32;
  }
  if (carry) {
    if (a->n == RT_BN_WORDS) return 0;
    a->w[a->n++] = (u32)carry;
  }
  return 1;
}

/* a = a / d; returns the remainder. */
static u32 rt_bn_div_small(rt_bn* a, u32 d) {
  u64 rest = 0;
  int i;
  for (i = a->n - 1; i >= 0; i--) {
    u64 t = rest << 32 | a->w[i];
    a->w[i] = (u32)(t / d);
    rest = t % d;
  }
  while (a->n > 0 && a->w[a->n - 1] == 0) a->n--;
  return (u32)rest;
}

static int rt_bn_bit_length(const rt_bn* a) {
  u32 top;
  int bits;
  if (a->n == 0) return 0;
  top = a->w[a->n - 1];
  bits = (a->n - 1) * 32;
  while (top) {
    bits++;
    top >>= 1;
  }
  return bits;
}

static int rt_bn_bit(const rt_bn* a, int i) { return i / 32 < a->n ? (int)((a->w[i / 32] >> (i % 32)) & 1) : 0; }

/* a = a * 2^bits; 0 when the result does not fit. */
static int rt_bn_shift_left(rt_bn* a, int bits) {
  int words = bits / 32, shift = bits % 32, i, n;
  if (a->n == 0) return 1;
  n = a->n + words + 1;
  if (n > RT_BN_WORDS) {
    if (rt_bn_bit_length(a) + bits > RT_BN_WORDS * 32) return 0;
    n = RT_BN_WORDS;
  }
  for (i = n - 1; i >= 0; i--) {
    int from = i - words;
    u32 high = from >= 0 && from < a->n ? a->w[from] : 0;
    u32 low = from - 1 >= 0 && from - 1 < a->n ? a->w[from - 1] : 0;
    a->w[i] = shift ? (high << shift | low >> (32 - shift)) : high;
  }
  a->n = n;
  while (a->n > 0 && a->w[a->n - 1] == 0) a->n--;
  return 1;
}

static int rt_bn_compare(const rt_bn* a, const rt_bn* b) {
  int i;
  if (a->n != b->n) return a->n < b->n ? -1 : 1;
  for (i = a->n - 1; i >= 0; i--)
    if (a->w[i] != b->w[i]) return a->w[i] < b->w[i] ? -1 : 1;
  return 0;
}

/* a = a - b, with a >= b. */
static void rt_bn_subtract(rt_bn* a, const rt_bn* b) {
  u64 borrow = 0;
  int i;
  for (i = 0; i < a->n; i++) {
    u64 t = (u64)a->w[i] - (i < b->n ? b->w[i] : 0) - borrow;
    a->w[i] = (u32)t;
    borrow = (t >> 32) & 1;
  }
  while (a->n > 0 && a->w[a->n - 1] == 0) a->n--;
}

typedef union rt_double_bits {
  double d;
  u64 u;
} rt_double_bits;

/* ---- double to text ---- */

/* The exact decimal digits of a finite, non-zero |v|: digits[0 .. n) most
 * significant first, without trailing zeros, and the exponent of the first
 * digit (v = d0.d1d2... * 10^exponent). Needs 800 bytes of digits. */
static int rt_exact_digits(double v, char* digits, int* exponent) {
  rt_double_bits bits;
  rt_bn n;
  char reversed[800];
  int count = 0, i, k = 0, binary;
  u64 mantissa;
  bits.d = v;
  binary = (int)((bits.u >> 52) & 0x7FF);
  mantissa = bits.u & 0xFFFFFFFFFFFFFull;
  if (binary == 0)
    binary = -1074;
  else {
    mantissa |= 0x10000000000000ull;
    binary -= 1075;
  }
  /* v = mantissa * 2^binary = mantissa * 5^k / 10^k for binary = -k. */
  rt_bn_set(&n, mantissa);
  if (binary >= 0) {
    rt_bn_shift_left(&n, binary);
  } else {
    k = -binary;
    for (i = k; i >= 13; i -= 13) rt_bn_mul_add(&n, 1220703125u, 0); /* 5^13 */
    for (; i > 0; i--) rt_bn_mul_add(&n, 5, 0);
  }
  while (n.n > 0) {
    u32 chunk = rt_bn_div_small(&n, 1000000000u);
    for (i = 0; i < 9; i++) {
      reversed[count++] = (char)('0' + chunk % 10);
      chunk /= 10;
    }
  }
  while (count > 0 && reversed[count - 1] == '0') count--;
  *exponent = count - 1 - k;
  for (i = 0; i < count; i++) digits[i] = reversed[count - 1 - i];
  while (count > 1 && digits[count - 1] == '0') count--;
  return count;
}

int bestof__rt_decimal_digits(double v, char* digits, int* exponent) {
  rt_double_bits bits;
  bits.d = v;
  bits.u &= ~(1ull << 63);
  if (bits.u == 0) {
    digits[0] = '0';
    *exponent = 0;
    return 1;
  }
  return rt_exact_digits(bits.d, digits, exponent);
}

/* ---- the first digits of a double, fast ----
 *
 * "%.*g" with up to 17 significant digits needs only those digits of the
 * exact value and where the rest lies against a half. With |v| = m * 2^e
 * and 10^k <= |v| < 10^(k+1), q = floor(|v| * 10^p) for p = P - 1 - k has
 * P digits; it is found as m * 2^e * 10^p divided out exactly in the
 * shape the signs of e and p give: a shift after a product for small
 * values, divisions by 10^9 for large ones, 64-bit arithmetic between. */

#define RT_SHORT_PRECISION 17

/* Where a fraction lies against one half. */
enum { RT_BELOW_HALF, RT_HALF, RT_ABOVE_HALF };

static const u64 rt_powers_of_ten[20] = {1ull,
                                         10ull,
                                         100ull,
                                         1000ull,
                                         10000ull,
                                         100000ull,
                                         1000000ull,
                                         10000000ull,
                                         100000000ull,
                                         1000000000ull,
                                         10000000000ull,
                                         100000000000ull,
                                         1000000000000ull,
                                         10000000000000ull,
                                         100000000000000ull,
                                         1000000000000000ull,
                                         10000000000000000ull,
                                         100000000000000000ull,
                                         1000000000000000000ull,
                                         10000000000000000000ull};

/* Where r / 10^j lies against a half, with `sticky` set when further
 * non-zero digits follow r's (they add less than one unit of r). */
static int rt_decimal_half(u64 r, int j, int sticky) {
  u64 twice = 2 * r, whole = rt_powers_of_ten[j];
  if (twice > whole) return RT_ABOVE_HALF;
  if (twice == whole) return sticky ? RT_ABOVE_HALF : RT_HALF;
  return RT_BELOW_HALF;
}

/* Whether any of the `bits` lowest bits is set. */
static int rt_bn_any_below(const rt_bn* a, int bits) {
  int i, whole = bits / 32;
  for (i = 0; i < whole && i < a->n; i++)
    if (a->w[i]) return 1;
  if (whole < a->n && bits % 32) return (a->w[whole] & ((1u << (bits % 32)) - 1)) != 0;
  return 0;
}

/* Word i of a big number, 0 past its top. */
static u32 rt_bn_word(const rt_bn* a, int i) { return i < a->n ? a->w[i] : 0; }

/* The value of a big number that fits 64 bits. */
static u64 rt_bn_low64(const rt_bn* a) {
  return a->n == 0 ? 0 : (u64)a->w[0] | (a->n > 1 ? (u64)a->w[1] << 32 : 0);
}

/* floor(m * 2^e * 10^p) and where the rest lies against a half. m is not
 * 0 and below 2^53; the result is below 10^18. */
static u64 rt_scaled_floor(u64 m, int e, int p, int* half) {
  rt_bn a;
  int i;
  if (e >= 0 && p >= 0) {
    /* a whole number (|v| >= 2^52 and p >= 0 only for tiny precisions) */
    rt_bn_set(&a, m);
    for (i = p; i >= 9; i -= 9) rt_bn_mul_add(&a, 1000000000u, 0);
    rt_bn_mul_add(&a, (u32)rt_powers_of_ten[i], 0);
    rt_bn_shift_left(&a, e);
    *half = RT_BELOW_HALF;
    return rt_bn_low64(&a);
  }
  if (e < 0 && p >= 0) {
    /* m * 10^p shifted right by -e */
    int shift = -e, sticky, word, offset;
    u64 q;
    rt_bn_set(&a, m);
    for (i = p; i >= 9; i -= 9) rt_bn_mul_add(&a, 1000000000u, 0);
    rt_bn_mul_add(&a, (u32)rt_powers_of_ten[i], 0);
    /* q fits 64 bits: the three words from the one holding bit `shift` */
    word = shift / 32;
    offset = shift % 32;
    q = (u64)rt_bn_word(&a, word) | (u64)rt_bn_word(&a, word + 1) << 32;
    if (offset) q = q >> offset | (u64)rt_bn_word(&a, word + 2) << (64 - offset);
    sticky = rt_bn_any_below(&a, shift - 1);
    *half = !rt_bn_bit(&a, shift - 1) ? RT_BELOW_HALF : (sticky ? RT_ABOVE_HALF : RT_HALF);
    return q;
  }
  if (e >= 0) {
    /* m * 2^e divided by 10^-p: by 10^9 while more than nine places are
     * left, then by the rest, the remainders kept as a sticky bit */
    int left = -p, sticky = 0;
    u32 r;
    rt_bn_set(&a, m);
    rt_bn_shift_left(&a, e);
    for (; left > 9; left -= 9) sticky = rt_bn_div_small(&a, 1000000000u) != 0 || sticky;
    r = rt_bn_div_small(&a, (u32)rt_powers_of_ten[left]);
    *half = rt_decimal_half(r, left, sticky);
    return rt_bn_low64(&a);
  }
  {
    /* m divided by 10^-p, then shifted right by -e (both in 64 bits:
     * here |v| < 2^53, so -p is at most 17) */
    int shift = -e, j = -p;
    u64 q1 = m / rt_powers_of_ten[j], r1 = m % rt_powers_of_ten[j], low, mid;
    if (shift >= 64) {
      *half = RT_BELOW_HALF; /* cannot happen for a normal m */
      return 0;
    }
    low = q1 & ((1ull << shift) - 1);
    mid = 1ull << (shift - 1);
    if (low > mid) *half = RT_ABOVE_HALF;
    else if (low == mid) *half = r1 != 0 ? RT_ABOVE_HALF : RT_HALF;
    else *half = RT_BELOW_HALF;
    return q1 >> shift;
  }
}

/* The first `precision` (1 to 17) digits of a finite, non-zero |v|,
 * rounded half to even on its exact value, and the exponent of the first
 * (|v| ~ d0.d1d2... * 10^exponent). Returns the count of digits written,
 * without trailing zeros. */
static int rt_significant_digits(double v, int precision, char* digits, int* exponent) {
  rt_double_bits bits;
  u64 m, q, top = rt_powers_of_ten[precision], bottom = rt_powers_of_ten[precision - 1];
  int e, k, binary, half = RT_BELOW_HALF, n, i;
  bits.d = v;
  binary = (int)((bits.u >> 52) & 0x7FF);
  m = bits.u & 0xFFFFFFFFFFFFFull;
  if (binary == 0) {
    e = -1074;
  } else {
    m |= 0x10000000000000ull;
    e = binary - 1075;
  }
  /* k from the binary exponent: log10(2) is a little above 78913 / 2^18,
   * so the estimate is k or one below it; a miss is found by q's size. */
  {
    int bit_length = 0;
    u64 t = m;
    while (t) {
      bit_length++;
      t >>= 1;
    }
    k = ((bit_length - 1 + e) * 78913) >> 18;
  }
  for (;;) {
    q = rt_scaled_floor(m, e, precision - 1 - k, &half);
    if (q >= top) {
      k++;
    } else if (q < bottom) {
      k--;
    } else {
      break;
    }
  }
  if (half == RT_ABOVE_HALF || (half == RT_HALF && (q & 1))) {
    q++;
    if (q == top) {
      q = bottom;
      k++;
    }
  }
  for (i = precision - 1; i >= 0; i--) {
    digits[i] = (char)('0' + q % 10);
    q /= 10;
  }
  n = precision;
  while (n > 1 && digits[n - 1] == '0') n--;
  *exponent = k;
  return n;
}

/* Rounds the digits to `keep` of them, half to even; a carry out of the
 * first digit raises the exponent. keep may be 0 or below (the value then
 * rounds to 0 or to one unit of the first place kept). Returns the new
 * count; digits past it are zeros. */
static int rt_round_digits(char* digits, int count, int* exponent, int keep) {
  int up, i;
  if (keep >= count) return count;
  if (keep < 0) return 0;
  up = digits[keep] > '5';
  if (digits[keep] == '5') {
    int rest = 0;
    for (i = keep + 1; i < count; i++) rest = rest || digits[i] != '0';
    up = rest || (keep > 0 && (digits[keep - 1] - '0') % 2 == 1);
  }
  if (!up) {
    while (keep > 0 && digits[keep - 1] == '0') keep--;
    return keep;
  }
  for (i = keep - 1; i >= 0; i--) {
    if (digits[i] < '9') {
      digits[i]++;
      return i + 1;
    }
  }
  /* All nines (or nothing kept): the value becomes one unit of the place
   * above. */
  digits[0] = '1';
  (*exponent)++;
  return 1;
}

static void rt_append_zeros(bestof__rt_text* out, int count) {
  while (count-- > 0) bestof__rt_text_append_byte(out, '0');
}

/* Fixed notation of digits * 10^exponent with `fraction` digits after the
 * point (none and no point for 0); digits past the count are zeros. */
static void rt_append_fixed(bestof__rt_text* out, const char* digits, int count, int exponent, int fraction) {
  int i;
  if (exponent < 0) {
    bestof__rt_text_append_byte(out, '0');
  } else {
    for (i = 0; i <= exponent; i++) bestof__rt_text_append_byte(out, i < count ? digits[i] : '0');
  }
  if (fraction <= 0) return;
  bestof__rt_text_append_byte(out, '.');
  for (i = 1; i <= fraction; i++) {
    int index = exponent + i;
    bestof__rt_text_append_byte(out, index >= 0 && index < count ? digits[index] : '0');
  }
}

/* Drops trailing zeros after a point, and the point when nothing is left. */
static void rt_strip_fraction_zeros(bestof__rt_text* out, u64 start) {
  u64 i;
  int has_point = 0;
  for (i = start; i < out->length; i++) has_point = has_point || out->data[i] == '.';
  if (!has_point) return;
  while (out->length > start && out->data[out->length - 1] == '0') out->length--;
  if (out->length > start && out->data[out->length - 1] == '.') out->length--;
}

/* Appends v as C's printf does in the C locale: style 'f' gives "%.*f" with
 * `precision` fraction digits, style 'g' gives "%.*g" with `precision`
 * significant digits (0 counts as 1). Infinities and NaNs are "inf" and
 * "nan", with "-" when the sign bit is set. */
void bestof__rt_format_double(bestof__rt_text* out, double v, int style, int precision) {
  rt_double_bits bits;
  char digits[800];
  int count, exponent, binary;
  u64 start;
  bits.d = v;
  if (bits.u >> 63) bestof__rt_text_append_byte(out, '-');
  bits.u &= ~(1ull << 63);
  binary = (int)(bits.u >> 52);
  if (binary == 0x7FF) {
    bestof__rt_text_append_cstr(out, (bits.u & 0xFFFFFFFFFFFFFull) ? "nan" : "inf");
    return;
  }
  if (precision < 0) precision = 6;
  start = out->length;
  if (bits.u == 0) {
    bestof__rt_text_append_byte(out, '0');
    if (style == 'f' && precision > 0) {
      bestof__rt_text_append_byte(out, '.');
      rt_append_zeros(out, precision);
    }
    return;
  }
  if (style == 'g' && precision == 0) precision = 1;
  if (style == 'g' && precision <= RT_SHORT_PRECISION) {
    count = rt_significant_digits(bits.d, precision, digits, &exponent);
  } else {
    count = rt_exact_digits(bits.d, digits, &exponent);
    if (style == 'f') {
      count = rt_round_digits(digits, count, &exponent, exponent + 1 + precision);
      if (count == 0) exponent = 0;
      rt_append_fixed(out, digits, count, exponent, precision);
      return;
    }
    count = rt_round_digits(digits, count, &exponent, precision);
  }
  if (exponent >= -4 && exponent < precision) {
    rt_append_fixed(out, digits, count, exponent, precision - 1 - exponent);
  } else {
    char e[8];
    u64 n;
    int magnitude = exponent < 0 ? -exponent : exponent;
    rt_append_fixed(out, digits, count, 0, precision - 1);
    rt_strip_fraction_zeros(out, start);
    bestof__rt_text_append_byte(out, 'e');
    bestof__rt_text_append_byte(out, exponent < 0 ? '-' : '+');
    if (magnitude < 10) bestof__rt_text_append_byte(out, '0');
    n = bestof__rt_decimal_u((u64)magnitude, e);
    bestof__rt_text_append(out, e, n);
    return;
  }
  rt_strip_fraction_zeros(out, start);
}

/* A floating value as BASIC writes it (PRINT, STR$, a VARIANT's text):
 * printf's "%.*G" with `digits` significant digits, 15 for DOUBLE and EXT
 * and 7 for SINGLE, so no trailing zeros and an exponent of at least two
 * digits (1E+20, 1.234E-05); infinities are INF and -INF, every NaN is NAN
 * and a zero is 0, never -0. The compiler folds a constant to the same
 * text. */
void bestof__rt_number_text(bestof__rt_text* out, double v, int digits) {
  u64 i, start = out->length;
  v = number_rule_written(v);
  if (number_rule_is_nan(v)) {
    bestof__rt_text_append_cstr(out, "NAN");
    return;
  }
  bestof__rt_format_double(out, v, 'g', digits);
  if (out->failed) return;
  for (i = start; i < out->length; i++)
    if (out->data[i] >= 'a' && out->data[i] <= 'z') out->data[i] = (char)(out->data[i] - 32);
}

/* STR$ of a floating value, as a new text: its BASIC text with `digits`
 * significant digits (7 or 15; any other count is taken as 15). */
char* bestof_float_text(double v, i64 digits) {
  bestof__rt_text out;
  bestof__rt_text_init(&out);
  bestof__rt_number_text(&out, v, digits == 7 ? 7 : 15);
  return bestof__rt_text_finish(&out);
}

/* STR$ of a CUR amount, as a new text, from its scaled form (the amount
 * times 10000): exact, with up to four decimal places and no trailing
 * zeros, so 125000 is 12.5 and -1 is -0.0001. */
char* bestof_currency_text(i64 scaled) {
  char text[NUMBER_RULE_CURRENCY_TEXT_BOUND(NUMBER_RULE_CURRENCY_PLACES)];
  return bestof__rt_new_string(text, number_rule_currency_shortest(scaled, text));
}


/* ---- text to double ---- */

/* The double nearest to top * 2^binary, with `sticky` set when bits below
 * top are not all 0: round half to even, overflow to infinity, subnormals
 * and underflow to 0 as IEEE arithmetic gives them. top is not 0. */
static double rt_make_double(u64 top, int binary, int sticky, int negative) {
  rt_double_bits bits;
  int exponent, keep, shift;
  u64 mantissa;
  while (!(top >> 63)) {
    top <<= 1;
    binary--;
  }
  exponent = binary + 63; /* the value lies in [2^exponent, 2^(exponent + 1)) */
  keep = exponent >= -1022 ? 53 : 53 - (-1022 - exponent);
  shift = 64 - keep;
  if (shift > 64) {
    mantissa = 0;
  } else if (shift == 64) {
    mantissa = ((top << 1) != 0 || sticky) ? 1 : 0; /* above half of the smallest step */
  } else {
    int round = (int)((top >> (shift - 1)) & 1);
    int rest = (top & ((1ull << (shift - 1)) - 1)) != 0 || sticky;
    mantissa = top >> shift;
    if (round && (rest || (mantissa & 1))) mantissa++;
  }
  if (exponent >= -1022) {
    if (mantissa >> 53) {
      mantissa >>= 1;
      exponent++;
    }
    bits.u = exponent > 1023 ? 0x7FF0000000000000ull
                             : ((u64)(exponent + 1023) << 52) | (mantissa & 0xFFFFFFFFFFFFFull);
  } else {
    bits.u = mantissa; /* a carry into bit 52 gives the smallest normal */
  }
  if (negative) bits.u |= 1ull << 63;
  return bits.d;
}

static int rt_is_space_byte(u8 c) { return c == ' ' || (c >= 9 && c <= 13); }

static int rt_lower_byte(u8 c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

/* A case-insensitive word at p; its length or 0. */
static u64 rt_word_at(const u8* p, u64 left, const char* word) {
  u64 i;
  for (i = 0; word[i]; i++)
    if (i >= left || rt_lower_byte(p[i]) != (u8)word[i]) return 0;
  return i;
}

static int rt_hex_value(u8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = (u8)rt_lower_byte(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

/* An exponent at p[i]: the letter `marker` in either case, an optional
 * sign and digits (their value capped, so a huge exponent cannot wrap)
 * added to *exponent. Returns the position after it, or i when there is
 * none (a letter without digits is no exponent). */
static u64 rt_parse_exponent(const u8* p, u64 left, u64 i, int marker, long long* exponent) {
  u64 j = i + 1;
  int sign = 1;
  long long e = 0;
  if (i >= left || rt_lower_byte(p[i]) != marker) return i;
  if (j < left && (p[j] == '+' || p[j] == '-')) sign = p[j++] == '-' ? -1 : 1;
  if (j >= left || p[j] < '0' || p[j] > '9') return i;
  for (; j < left && p[j] >= '0' && p[j] <= '9'; j++)
    if (e < 100000) e = e * 10 + (p[j] - '0');
  *exponent += sign * e;
  return j;
}

/* The decimal number at p: digits with an optional point and exponent. */
static u64 rt_parse_decimal(const u8* p, u64 left, int negative, double* value) {
  char digits[781]; /* 780 significant digits; a last "1" stands for any further non-zero ones */
  int count = 0, any_digit = 0, point = 0;
  long long exponent = 0, dropped = 0, e10, scale;
  u64 i = 0;
  rt_bn n;
  for (; i < left; i++) {
    u8 c = p[i];
    if (c == '.' && !point) {
      point = 1;
      continue;
    }
    if (c < '0' || c > '9') break;
    any_digit = 1;
    if (count == 0 && c == '0') {
      if (point) exponent--; /* leading zero after the point */
      continue;
    }
    if (count < 780) {
      digits[count++] = (char)c;
      if (point) exponent--;
    } else {
      if (c != '0') dropped = 1;
      if (!point) exponent++;
    }
  }
  if (!any_digit) return 0;
  i = rt_parse_exponent(p, left, i, 'e', &exponent);
  if (dropped) {
    digits[count++] = '1';
    exponent--;
  }
  if (count == 0) {
    *value = negative ? -0.0 : 0.0;
    return i;
  }
  /* value = D * 10^exponent, D the integer of the digits. */
  if (count + exponent > 310) {
    *value = rt_make_double(1, 2000, 0, negative);
    return i;
  }
  if (count + exponent < -326) {
    *value = negative ? -0.0 : 0.0;
    return i;
  }
  n.n = 0;
  for (e10 = 0; e10 < count; e10++) rt_bn_mul_add(&n, 10, (u32)(digits[e10] - '0'));
  if (exponent >= 0) {
    int length, low_bits, b;
    u64 top = 0;
    int sticky = 0;
    for (e10 = 0; e10 < exponent; e10++) rt_bn_mul_add(&n, 10, 0);
    length = rt_bn_bit_length(&n);
    low_bits = length > 64 ? length - 64 : 0;
    for (b = length - 1; b >= low_bits; b--) top = top << 1 | (u64)rt_bn_bit(&n, b);
    for (b = 0; b < low_bits && !sticky; b++) sticky = rt_bn_bit(&n, b);
    *value = rt_make_double(top, low_bits, sticky, negative);
    return i;
  }
  {
    /* value = D / 10^k: the quotient of D * 2^s by 10^k, s chosen so that
     * it has 56 or 57 bits, and whether a remainder is left. A D far
     * larger than 10^k (many digits before the point) takes s below 0:
     * the divisor is 10^k * 2^-s instead. */
    rt_bn m, r;
    u64 q = 0;
    int s, lift, b;
    rt_bn_set(&m, 1);
    for (scale = 0; scale < -exponent; scale++) rt_bn_mul_add(&m, 10, 0);
    s = rt_bn_bit_length(&m) - rt_bn_bit_length(&n) + 56;
    if (s < 0) rt_bn_shift_left(&m, -s);
    lift = s > 0 ? s : 0; /* the zero bits below D's own */
    r.n = 0;
    for (b = rt_bn_bit_length(&n) - 1 + lift; b >= 0; b--) {
      rt_bn_shift_left(&r, 1);
      if (b >= lift && rt_bn_bit(&n, b - lift)) {
        if (r.n == 0) r.n = 1, r.w[0] = 0;
        r.w[0] |= 1;
      }
      q <<= 1;
      if (rt_bn_compare(&r, &m) >= 0) {
        rt_bn_subtract(&r, &m);
        q |= 1;
      }
    }
    *value = rt_make_double(q, -s, r.n != 0, negative);
    return i;
  }
}

/* The hexadecimal number after "0x": hex digits with an optional point and
 * a binary exponent after "p". */
static u64 rt_parse_hex(const u8* p, u64 left, int negative, double* value) {
  u64 top = 0, i = 0;
  int any_digit = 0, point = 0, sticky = 0;
  long long exponent = 0;
  for (; i < left; i++) {
    int d;
    if (p[i] == '.' && !point) {
      point = 1;
      continue;
    }
    d = rt_hex_value(p[i]);
    if (d < 0) break;
    any_digit = 1;
    if (top >> 60) {
      sticky = sticky || d != 0;
      if (!point) exponent += 4;
    } else {
      top = top << 4 | (u64)d;
      if (point) exponent -= 4;
    }
  }
  if (!any_digit) return 0;
  i = rt_parse_exponent(p, left, i, 'p', &exponent);
  if (top == 0)
    *value = negative ? -0.0 : 0.0;
  else if (exponent > 2000)
    *value = rt_make_double(1, 2000, 0, negative);
  else if (exponent < -2000)
    *value = negative ? -0.0 : 0.0;
  else
    *value = rt_make_double(top, (int)exponent, sticky, negative);
  return i;
}

/* Reads a number as C's strtod does in the C locale: white space, a sign,
 * then a decimal number with an optional point and exponent, "0x" and a
 * hexadecimal one with an optional binary exponent, "inf", "infinity" or
 * "nan" (with an optional parenthesised tail), letters in any case. Stores
 * the correctly rounded value and returns the bytes read, 0 when the text
 * holds no number. */
u64 bestof__rt_parse_double(const char* text, u64 length, double* value) {
  const u8* p = (const u8*)text;
  u64 i = 0, n, word;
  int negative = 0;
  *value = 0.0;
  while (i < length && rt_is_space_byte(p[i])) i++;
  if (i < length && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  if ((word = rt_word_at(p + i, length - i, "infinity")) != 0 || (word = rt_word_at(p + i, length - i, "inf")) != 0) {
    *value = rt_make_double(1, 2000, 0, negative);
    return i + word;
  }
  if ((word = rt_word_at(p + i, length - i, "nan")) != 0) {
    rt_double_bits bits;
    u64 j = i + word;
    bits.u = 0x7FF8000000000000ull | (negative ? 1ull << 63 : 0);
    *value = bits.d;
    if (j < length && p[j] == '(') {
      u64 k = j + 1;
      while (k < length && ((p[k] >= '0' && p[k] <= '9') || (rt_lower_byte(p[k]) >= 'a' && rt_lower_byte(p[k]) <= 'z') ||
                            p[k] == '_'))
        k++;
      if (k < length && p[k] == ')') j = k + 1;
    }
    return j;
  }
  if (i + 1 < length && p[i] == '0' && (p[i + 1] == 'x' || p[i + 1] == 'X')) {
    n = rt_parse_hex(p + i + 2, length - i - 2, negative, value);
    if (n) return i + 2 + n;
    *value = negative ? -0.0 : 0.0; /* "0x" alone reads as the 0 */
    return i + 1;
  }
  n = rt_parse_decimal(p + i, length - i, negative, value);
  return n ? i + n : 0;
}

/* The text VAL and VALI read: `text` without the white space around it;
 * its length, 0 for an empty or blank text. */
static u64 rt_val_span(const char* text, const char** start) {
  const u8* p = (const u8*)(text ? text : "");
  u64 begin = 0, end = bestof__rt_len(text);
  while (begin < end && rt_is_space_byte(p[begin])) begin++;
  while (end > begin && rt_is_space_byte(p[end - 1])) end--;
  *start = (const char*)p + begin;
  return end - begin;
}

/* VALI, and the whole number a text gives a store into an integer place
 * (INPUT, INPUT #, a VARIANT's text): the text, trimmed of white space, as
 * a decimal integer (an optional sign and digits only); else, as a number
 * that C's strtod reads to its end (of any length), truncated toward zero;
 * else 0. A number past the 64-bit integers (or a
 * NaN) raises error 6 "Overflow" and gives 0, as the assignment of that
 * number does; the compiler folds a constant text by the same rules
 * (number_rules.h).
 * VALI("42") is 42, VALI("3.7") 3, VALI("1e3") 1000, VALI("12abc") 0. */
i64 bestof_val(const char* text) {
  const char* start;
  u64 length = rt_val_span(text, &start);
  i64 v = 0;
  double d;
  int read;
  if (length == 0) return 0;
  read = number_rule_val_integer(start, length, &v);
  if (read == NUMBER_RULE_WHOLE_NONE) {
    if (bestof__rt_parse_double(start, length, &d) != length) return 0;
    read = number_rule_whole_of_double(d, &v);
  }
  if (read == NUMBER_RULE_WHOLE_PAST) {
    bestof__rt_raise(RT_ERROR_OVERFLOW);
    return 0;
  }
  return v;
}

/* VAL: the same texts as VALI, read as the nearest double with their
 * fraction and exponent (an integer of any length too, so one above 2^53
 * keeps only its 53 highest bits); 0 for a text that reads as no number.
 * VAL("2.75") is 2.75, VAL("1E3") 1000, VAL("12abc") 0. */
double bestof_val_number(const char* text) {
  const char* start;
  u64 length = rt_val_span(text, &start);
  double d;
  if (length == 0) return 0.0;
  if (bestof__rt_parse_double(start, length, &d) != length) return 0.0;
  return d;
}

/* ---- rounding to decimal places ---- */

/* ROUND(x, places): x rounded to that many decimal places, half to even on
 * its exact value (as "%.*f" rounds), the nearest double to the rounded
 * decimal; a negative count rounds to tens, hundreds and so on (x is
 * divided by the power of ten, rounded to a whole number and multiplied
 * back). Past the places a double can have, x is unchanged; below -308 the
 * result is 0 with x's sign. The compiler folds a constant the same way. */
double bestof_round_places(double x, i64 places) {
  bestof__rt_text fixed;
  double scale = 1.0, result = x;
  char* text;
  i64 k;
  if (number_rule_exponent_field(x) == 0x7FF || places > 1100) return x;
  if (places < -308) return x * 0.0;
  for (k = 0; k < -places; k++) scale *= 10.0;
  bestof__rt_text_init(&fixed);
  bestof__rt_format_double(&fixed, places < 0 ? x / scale : x, 'f', places < 0 ? 0 : (int)places);
  text = bestof__rt_text_finish(&fixed);
  if (!text) return x;
  bestof__rt_parse_double(text, bestof__rt_len(text), &result);
  bestof__rt_free(text);
  return places < 0 ? result * scale : result;
}
