/* Division and remainder by constants, signed and unsigned, 8 to 64 bits:
   powers of two of both signs (rounding toward zero), 1 and -1, divisors
   that need the wide multiplier, divisors of the top half, and dividends at
   the ends of their range. */
int printf(const char *format, ...);

/* These macros read the caller's x and paste the divisor in as a constant. The parentheses keep a
   divisor such as -2147483647 - 1 whole; without them the 1 would be subtracted from the quotient. */
#define S32(d) printf("%d %d|", x / (d), x % (d))
#define U32(d) printf("%u %u|", x / (d), x % (d))
#define S64(d) printf("%lld %lld|", x / (d), x % (d))
#define U64(d) wide(x / (d)), wide(x % (d)), printf("|")

/* An unsigned 64-bit value as its two 32-bit halves. */
void wide(unsigned long long v) { printf("%u:%u ", (unsigned int)(v >> 32), (unsigned int)v); }

/* Division truncates toward zero, so for x = -7 the divisor 2 must give -3 and -1, where an
   arithmetic shift alone would give -4. */
void s32(int x) {
  S32(1); S32(2); S32(-2); S32(3); S32(-3); S32(7); S32(10); S32(-10); S32(16); S32(-16);
  S32(641); S32(-1000); S32(2147483647); S32(-2147483647 - 1); S32(1073741824);
  printf("\n");
}

/* Separate from s32 because that list is also run on the smallest int, whose quotient by -1 does
   not fit. The remainder is 0, so the result is -x. */
int s32_minus_one(int x) { return x / -1 + x % -1; }

void u32(unsigned int x) {
  U32(1u); U32(2u); U32(3u); U32(7u); U32(10u); U32(16u); U32(641u); U32(2147483647u);
  /* With divisors from 2^31 up the quotient can only be 0 or 1. */
  U32(2147483648u); U32(2147483649u); U32(3000000000u); U32(4294967295u);
  printf("\n");
}

void s64(long long x) {
  S64(1LL); S64(-1LL); S64(3LL); S64(-7LL); S64(10LL); S64(1000000007LL); S64(4294967296LL); S64(-4294967297LL);
  S64(9223372036854775807LL); S64(-9223372036854775807LL - 1); S64(1LL << 62);
  printf("\n");
}

void u64(unsigned long long x) {
  U64(3ULL); U64(7ULL); U64(10ULL); U64(6700417ULL); U64(1ULL << 63); U64((1ULL << 63) + 1);
  U64(10000000000000000000ULL); U64(18446744073709551615ULL); U64(4294967296ULL);
  printf("\n");
}

/* Operands promote to int before dividing, so -128 / -4 gives 32. For s = -1001, s / 256 is -3 and
   the remainder -233. */
void narrow(signed char c, short s, unsigned char uc, unsigned short us) {
  printf("%d %d %d %d ", c / 3, c % 7, c / -4, c % -4);
  printf("%d %d %d %d ", s / -5, s % 5, s / 256, s % 256);
  printf("%d %d %d %d\n", uc / 10, uc % 10, us / 1000, us % 1000);
}

int main(void) {
  /* The last two values sit at the edges of multiples of 641: 1923 is exactly 3 * 641, while -1922
     gives -2 and -640. */
  int xs[] = {0, 1, -1, 7, -7, 100, -100, 2147483647, -2147483647 - 1, 1000000000, -999999999, 1923, -1922};
  for (int i = 0; i < 13; i++) s32(xs[i]);
  printf("%d %d\n", s32_minus_one(2147483647), s32_minus_one(-5));
  unsigned int us[] = {0u, 1u, 9u, 2147483647u, 2147483648u, 2147483649u, 3000000000u, 4294967295u, 4294967294u};
  for (int i = 0; i < 9; i++) u32(us[i]);
  long long ls[] = {0LL, 5LL, -5LL, 9223372036854775807LL, -9223372036854775807LL - 1, 4294967296LL * 3 + 1,
                    -1000000007LL * 12345};
  for (int i = 0; i < 7; i++) s64(ls[i]);
  unsigned long long uls[] = {0ULL, 7ULL, 18446744073709551615ULL, 9223372036854775808ULL, 9223372036854775807ULL,
                              10000000000000000000ULL, 12345678901234567890ULL};
  for (int i = 0; i < 7; i++) u64(uls[i]);
  /* The first two calls cover both ends of each narrow type's range, apart from 1000, which
     divides exactly. */
  narrow(-128, -32768, 255, 65535);
  narrow(127, 32767, 0, 1000);
  narrow(-7, -1001, 99, 12345);
  return 0;
}
