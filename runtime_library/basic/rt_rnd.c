/* RND and RANDOMIZE: a linear congruential generator on a 32-bit state. */
#include "rt_common.h"

static u32 rt_rnd_seed;
static int rt_rnd_seeded;

/* The low 32 bits of the integer part of x (its magnitude's sign applied
 * modulo 2^32); 0 for NaN and infinities. Huge values are read from their
 * bits, so no conversion overflows. */
static u32 rt_rnd_low_bits(double x) {
  union {
    double d;
    u64 u;
  } bits;
  u64 mantissa;
  int exponent;
  u32 low;
  bits.d = x;
  exponent = (int)((bits.u >> 52) & 0x7FF);
  if (exponent == 0x7FF) return 0;
  if (x > -9223372036854775808.0 && x < 9223372036854775808.0) return (u32)(u64)(i64)x;
  mantissa = (bits.u & 0xFFFFFFFFFFFFFull) | 0x10000000000000ull;
  exponent -= 1075; /* x = mantissa * 2^exponent, exponent above 10 here */
  low = exponent >= 32 ? 0 : (u32)(mantissa << exponent);
  return (bits.u >> 63) ? 0 - low : low;
}

static void rt_rnd_set_seed(u32 seed) {
  rt_rnd_seed = seed;
  rt_rnd_seeded = 1;
}

/* RND(x): x < 0 seeds from -x and gives seed / 2^32 without a step; the
 * first call with x >= 0 seeds (from x when positive, else from the tick
 * count); every call with x >= 0 then steps seed = seed * 1103515245 + 12345
 * and gives (seed AND 0x7FFFFFFF) / 2^31, in [0, 1). */
double bestof_rnd(double x) {
  if (x < 0) {
    rt_rnd_set_seed(rt_rnd_low_bits(-x));
    return (double)rt_rnd_seed / 4294967296.0;
  }
  if (!rt_rnd_seeded) rt_rnd_set_seed(x > 0 ? rt_rnd_low_bits(x) : GetTickCount());
  rt_rnd_seed = rt_rnd_seed * 1103515245u + 12345u;
  return (double)(rt_rnd_seed & 0x7FFFFFFFu) / 2147483648.0;
}

/* RANDOMIZE without a seed: seeds the generator from n, or from the tick
 * count when n is 0 (the form without a seed passes 0). Returns 0. */
i64 bestof_randomize(i64 seed) {
  rt_rnd_set_seed(seed != 0 ? (u32)(u64)seed : GetTickCount());
  return 0;
}

/* RANDOMIZE n: seeds the generator from n, so that one n gives one sequence
 * on every run: the low 32 bits of n's integer part, with the first 32 bits
 * of its fraction mixed in (RANDOMIZE 0.5 and RANDOMIZE 0 differ). The
 * fraction's bits are spread over the low bits first: a step of the
 * generator carries a bit of its seed only upwards. */
i64 bestof_randomize_seed(double n) {
  u32 seed = rt_rnd_low_bits(n);
  if (n > -4503599627370496.0 && n < 4503599627370496.0) { /* |n| < 2^52: a fraction may stand */
    u32 fraction = (u32)(u64)(i64)((n - (double)(i64)n) * 4294967296.0);
    fraction ^= fraction >> 16;
    fraction *= 0x045D9F3Bu;
    fraction ^= fraction >> 16;
    seed ^= fraction;
  }
  rt_rnd_set_seed(seed);
  return 0;
}
