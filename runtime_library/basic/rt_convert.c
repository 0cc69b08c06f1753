/* Integer operators, conversions, bit and word builtins, number texts and
 * byte packing of the BASIC run time. Each routine gives what the compiler
 * folds for constant arguments (see frontend/basic/pb_builtin_fold.cpp). */
#include "rt_common.h"

/* ---- Operators on integers ---- */

/* b ^ e in wrapped 64-bit arithmetic, by squaring. A negative exponent has
 * an integer power only for the bases 1 and -1; any other base gives 0. */
i64 bestof_pow_i64(i64 base, i64 exponent) {
  u64 result = 1, b = (u64)base, e = (u64)exponent;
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
  return (i64)result;
}

i64 bestof_eqv(i64 a, i64 b) { return ~(a ^ b); }
i64 bestof_imp(i64 a, i64 b) { return ~a | b; }
i64 bestof_eq_i64(i64 a, i64 b) { return a == b; }

/* The 64-bit pattern rotated left by (n AND 63) places. */
i64 bestof_rotate(i64 value, i64 places) {
  u64 v = (u64)value;
  u64 n = (u64)places & 63u;
  if (n == 0) return value;
  return (i64)((v << n) | (v >> (64u - n)));
}

/* ---- Choice and conversion ---- */

i64 bestof_iif(u8 condition, i64 when_true, i64 when_false) { return condition ? when_true : when_false; }

i64 bestof_val(const char* text) { return rt_val(text); }
double bestof_vald(const char* text) { return rt_vald(text); }

/* CBYT .. CQUD and CLNG keep the low bytes of the value, without sign. */
i64 bestof_cbyt(i64 value) { return value & 0xFF; }
i64 bestof_cint(i64 value) { return value & 0xFFFF; }
i64 bestof_cwrd(i64 value) { return value & 0xFFFF; }
i64 bestof_cdwd(i64 value) { return value & 0xFFFFFFFFll; }
i64 bestof_cqud(i64 value) { return value; }
i64 bestof_clng_trunc(i64 value) { return value & 0xFFFFFFFFll; }

/* CSNG: the value rounded to single precision. */
double bestof_csng(i64 value) {
  float single = (float)value;
  return (double)single;
}

double bestof_cdbl(i64 value) { return (double)value; }

/* ---- Bits and words ---- */

i64 bestof_popcount(i64 value) {
  u64 v = (u64)value;
  i64 count = 0;
  while (v) {
    v &= v - 1u;
    count++;
  }
  return count;
}

i64 bestof_lo(i64 value) { return value & 0xFF; }
i64 bestof_hi(i64 value) { return (value >> 8) & 0xFF; }

/* Bit n (0 to 63) of the value; 0 for any other n. */
i64 bestof_bit(i64 value, i64 bit) {
  if (bit < 0 || bit > 63) return 0;
  return (value >> bit) & 1;
}

/* Truncating division; 0 for a divisor 0, and the lowest i64 divided by -1
 * wraps to itself. */
i64 bestof_div(i64 dividend, i64 divisor) {
  if (divisor == 0) return 0;
  if (divisor == -1) return (i64)(0u - (u64)dividend);
  return dividend / divisor;
}

/* MAKINT and MAKWRD join two bytes, MAKLNG and MAKDWD two 16-bit words;
 * MAKINT and MAKLNG read the result as signed. */
i64 bestof_makint(i64 low, i64 high) {
  u64 v = ((u64)low & 0xFFu) | (((u64)high << 8) & 0xFFFFu);
  return (i64)(i16)(u16)v;
}

i64 bestof_makwrd(i64 low, i64 high) { return (i64)(((u64)low & 0xFFu) | (((u64)high << 8) & 0xFFFFu)); }

i64 bestof_maklng(i64 low, i64 high) {
  u64 v = ((u64)low & 0xFFFFu) | (((u64)high << 16) & 0xFFFFFFFFu);
  return (i64)(i32)(u32)v;
}

i64 bestof_makdwd(i64 low, i64 high) { return (i64)(((u64)low & 0xFFFFu) | (((u64)high << 16) & 0xFFFFFFFFu)); }

/* ---- Number texts ---- */

char* bestof_i64_to_str(i64 value) {
  char text[24];
  return bestof__rt_new_string(text, bestof__rt_decimal(value, text));
}

/* BIN$, OCT$, HEX$ (base 2, 8, 16) and DEC$ (base 10): the unsigned digits,
 * upper-case, no prefix; the bases other than 10 clear the sign bit first.
 * Any other base gives the empty string. */
char* bestof_str_digits(i64 value, i64 base) {
  char reversed[68];
  char text[68];
  u64 v = (u64)value, n = 0, i;
  if (base != 2 && base != 8 && base != 10 && base != 16) return bestof__rt_empty();
  if (base != 10) v &= 0x7FFFFFFFFFFFFFFFull;
  do {
    reversed[n++] = "0123456789ABCDEF"[v % (u64)base];
    v /= (u64)base;
  } while (v);
  for (i = 0; i < n; i++) text[i] = reversed[n - 1 - i];
  return bestof__rt_new_string(text, n);
}

/* ---- Byte packing: MK*$ and CV* ---- */

/* The n low bytes of the value, little-endian, as a string of n bytes (and
 * a NUL after them). */
static char* rt_pack(i64 value, u64 bytes) {
  char image[8];
  u64 i;
  for (i = 0; i < bytes; i++) image[i] = (char)((u64)value >> (8u * i));
  return bestof__rt_new_string(image, bytes);
}

char* bestof_mkbyt(i64 value) { return rt_pack(value, 1); }
char* bestof_mki(i64 value) { return rt_pack(value, 2); }
char* bestof_mkl(i64 value) { return rt_pack(value, 4); }
char* bestof_mkq(i64 value) { return rt_pack(value, 8); }

/* The first n bytes of the text as a little-endian unsigned number. The MK
 * routines write exactly these images; a null text reads as 0. */
static u64 rt_unpack(const char* text, u64 bytes) {
  const u8* t = (const u8*)text;
  u64 value = 0, i;
  if (!t) return 0;
  for (i = 0; i < bytes; i++) value |= (u64)t[i] << (8u * i);
  return value;
}

i64 bestof_cvb(const char* text) { return (i64)rt_unpack(text, 1); }
i64 bestof_cvi(const char* text) { return (i64)(i16)(u16)rt_unpack(text, 2); }
i64 bestof_cvl(const char* text) { return (i64)(i32)(u32)rt_unpack(text, 4); }
i64 bestof_cvq(const char* text) { return (i64)rt_unpack(text, 8); }
i64 bestof_cvrd(const char* text) { return (i64)rt_unpack(text, 8); }

/* CVS and CVD read back what MKS$ and MKD$ write: the 4- and 8-byte integer
 * images, as doubles. */
double bestof_cvs(const char* text) { return (double)bestof_cvl(text); }
double bestof_cvd(const char* text) { return (double)bestof_cvq(text); }
