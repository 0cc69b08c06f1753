/* Integer operators, conversions, bit and word builtins, number texts and
 * byte packing of the BASIC run time. Where the compiler folds constant
 * arguments, both follow the rules of number_rules.h. */
#include "rt_common.h"

/* ---- Operators on integers ---- */

i64 bestof_pow_i64(i64 base, i64 exponent) { return number_rule_pow(base, exponent); }
i64 bestof_eqv(i64 a, i64 b) { return ~(a ^ b); }
i64 bestof_imp(i64 a, i64 b) { return ~a | b; }
i64 bestof_eq_i64(i64 a, i64 b) { return a == b; }

i64 bestof_rotate(i64 value, i64 places) { return number_rule_rotate(value, places); }

/* ---- Choice and conversion ---- */

double bestof_vald(const char* text) { return rt_vald(text); }

/* CBYT, CWRD and CDWD keep the low bytes of the value without sign, CINT
 * and CLNG read them as a signed number (number_rule_keep_bits). */
i64 bestof_cbyt(i64 value) { return number_rule_keep_bits(value, 8, 0); }
i64 bestof_cint(i64 value) { return number_rule_keep_bits(value, 16, 1); }
i64 bestof_cwrd(i64 value) { return number_rule_keep_bits(value, 16, 0); }
i64 bestof_cdwd(i64 value) { return number_rule_keep_bits(value, 32, 0); }
i64 bestof_cqud(i64 value) { return value; }
i64 bestof_clng_trunc(i64 value) { return number_rule_keep_bits(value, 32, 1); }

/* CSNG: the value rounded to single precision. */
double bestof_csng(i64 value) {
  float single = (float)value;
  return (double)single;
}

double bestof_cdbl(i64 value) { return (double)value; }

/* ---- Bits and words ---- */

i64 bestof_popcount(i64 value) { return number_rule_popcount(value); }

i64 bestof_lo(i64 value) { return value & 0xFF; }
i64 bestof_hi(i64 value) { return (value >> 8) & 0xFF; }

i64 bestof_bit(i64 value, i64 bit) { return number_rule_bit(value, bit); }
/* A CUR amount's scaled form times a whole number; a product outside the
 * 64-bit range (the CUR range) raises error 6 and gives 0. */
i64 bestof_cur_mul(i64 scaled, i64 factor) {
  u64 a = scaled < 0 ? 0 - (u64)scaled : (u64)scaled;
  u64 b = factor < 0 ? 0 - (u64)factor : (u64)factor;
  u64 limit = (scaled < 0) != (factor < 0) ? (u64)1 << 63 : ((u64)1 << 63) - 1;
  if (a != 0 && b > limit / a) {
    bestof__rt_raise(RT_ERROR_OVERFLOW);
    return 0;
  }
  return (i64)((u64)scaled * (u64)factor);
}

/* CUR times CUR and CUR divided by CUR, from and to scaled forms: the exact
 * result rounded to four places (number_rules.h). One outside the CUR range
 * raises error 6, a divisor 0 error 11; both give 0. */
i64 bestof_cur_mul_cur(i64 x, i64 y) {
  i64 product = 0;
  if (!number_rule_cur_product(x, y, &product)) bestof__rt_raise(RT_ERROR_OVERFLOW);
  return product;
}

i64 bestof_cur_div_cur(i64 x, i64 y) {
  i64 quotient = 0;
  if (y == 0) bestof__rt_raise(RT_ERROR_DIVISION_BY_ZERO);
  else if (!number_rule_cur_quotient(x, y, &quotient)) bestof__rt_raise(RT_ERROR_OVERFLOW);
  return quotient;
}

/* ROUND of a CUR amount to decimal places, from and to scaled forms
 * (number_rules.h); a result outside the CUR range raises error 6 and
 * gives 0. */
i64 bestof_cur_round(i64 scaled, i64 places) {
  i64 rounded = 0;
  if (!number_rule_cur_round(scaled, places, &rounded)) bestof__rt_raise(RT_ERROR_OVERFLOW);
  return rounded;
}

/* DIV: a divisor of 0 raises error 11 and gives 0. */
i64 bestof_div(i64 dividend, i64 divisor) {
  if (divisor == 0) bestof__rt_raise(RT_ERROR_DIVISION_BY_ZERO);
  return number_rule_div(dividend, divisor);
}
i64 bestof_makint(i64 low, i64 high) { return number_rule_makint(low, high); }
i64 bestof_makwrd(i64 low, i64 high) { return number_rule_makwrd(low, high); }
i64 bestof_maklng(i64 low, i64 high) { return number_rule_maklng(low, high); }
i64 bestof_makdwd(i64 low, i64 high) { return number_rule_makdwd(low, high); }

/* ---- Number texts ---- */

char* bestof_i64_to_str(i64 value) {
  char text[24];
  return bestof__rt_new_string(text, bestof__rt_decimal(value, text));
}

/* STR$ of an integer (the generated routine of this name gives null, not
 * error 7, when memory runs out). */
char* bestof_str_i64(i64 value) { return bestof_i64_to_str(value); }

/* BIN$, OCT$, HEX$ and DEC$ of a variable: base 2, 8, 16 or 10. */
char* bestof_str_digits(i64 value, i64 base) {
  char text[64];
  return bestof__rt_new_string(text, number_rule_digits(value, base, text));
}

/* ---- Byte packing: MK*$ and CV* ---- */

/* The n low bytes of the value, little-endian, as a string of n bytes (and
 * a NUL after them). */
static char* rt_pack(i64 value, u64 bytes) {
  char image[8];
  number_rule_pack(value, bytes, image);
  return bestof__rt_new_string(image, bytes);
}

char* bestof_mkbyt(i64 value) { return rt_pack(value, 1); }
char* bestof_mki(i64 value) { return rt_pack(value, 2); }
char* bestof_mkl(i64 value) { return rt_pack(value, 4); }
char* bestof_mkq(i64 value) { return rt_pack(value, 8); }

/* MKS$, MKD$ and MKE$: the IEEE image of the value, as a SINGLE (4 bytes),
 * a DOUBLE (8) or an EXT as the program keeps it (the double and two zero
 * bytes, 10). */
char* bestof_mks(double value) {
  char image[4];
  number_rule_pack_single(value, image);
  return bestof__rt_new_string(image, 4);
}

char* bestof_mkd(double value) {
  char image[NUMBER_RULE_EXT_BYTES];
  number_rule_pack_double(value, 8, image);
  return bestof__rt_new_string(image, 8);
}

char* bestof_mke(double value) {
  char image[NUMBER_RULE_EXT_BYTES];
  number_rule_pack_double(value, NUMBER_RULE_EXT_BYTES, image);
  return bestof__rt_new_string(image, NUMBER_RULE_EXT_BYTES);
}

/* The first n bytes of the text as a little-endian unsigned number; a text
 * shorter than n gives the bytes it has, the rest read as zero (a null
 * text is the empty one). */
static u64 rt_unpack(const char* text, u64 bytes) {
  char image[8];
  u64 length = bestof__rt_len(text), i;
  for (i = 0; i < 8; i++) image[i] = i < bytes && i < length ? text[i] : 0;
  return number_rule_unpack(image, 8);
}

/* CVBYT, CVI (the one 16-bit reader) and CVDWD read unsigned, CVL signed. */
i64 bestof_cvb(const char* text) { return (i64)rt_unpack(text, 1); }
i64 bestof_cvi(const char* text) { return (i64)rt_unpack(text, 2); }
i64 bestof_cvl(const char* text) { return (i64)(i32)(u32)rt_unpack(text, 4); }
i64 bestof_cvdwd(const char* text) { return (i64)rt_unpack(text, 4); }
i64 bestof_cvq(const char* text) { return (i64)rt_unpack(text, 8); }
i64 bestof_cvrd(const char* text) { return (i64)rt_unpack(text, 8); }

/* CVS and CVD read back what MKS$ and MKD$ write: the IEEE images of a
 * SINGLE and a DOUBLE. CVE reads an EXT image by its double. */
double bestof_cvs(const char* text) { return number_rule_single_of((u32)rt_unpack(text, 4)); }
double bestof_cvd(const char* text) { return number_rule_double_of(rt_unpack(text, 8)); }
