/* Remainders by powers of two and `and`s that are only tested against 0:
   the tests read the bits of the dividend (or of both operands) straight.
   Negative dividends, divisors of either sign, every integer width, masks
   up to 2^31, a remainder kept for another use, and tests in other blocks
   than the remainder. */
int printf(const char *format, ...);

static long long parity_steps(long long n) {
  long long steps = 0;
  while (n != 1) {
    if (n % 2 == 0)
      n = n / 2;
    else
      n = 3 * n + 1;
    steps++;
  }
  return steps;
}

static int count_multiples(const long long *v, int n) {
  int count = 0;
  for (int i = 0; i < n; i++) {
    if (v[i] % 4 == 0) count += 1;
    if (v[i] % -8 != 0) count += 10;
    if (v[i] % 1 == 0) count += 100;
    if (v[i] % 2147483648LL == 0) count += 1000;
  }
  return count;
}

static int narrow_tests(int x, short s, signed char c, unsigned u, unsigned short us, unsigned char uc) {
  int bits = 0;
  if (x % 16 == 0) bits |= 1;
  if (s % 8 != 0) bits |= 2;
  if (c % 4 == 0) bits |= 4;
  if (u % 32 == 0) bits |= 8;
  if (us % 2 != 0) bits |= 16;
  if (uc % 128 == 0) bits |= 32;
  if (c % -128 == 0) bits |= 64;
  if (x % (-2147483647 - 1) == 0) bits |= 128;
  if (u % 2147483648u == 0) bits |= 256;
  return bits;
}

static int and_tests(long long a, long long b, int x, unsigned y) {
  int bits = 0;
  if ((a & b) == 0) bits |= 1;
  if ((a & 0x7F) != 0) bits |= 2;
  if ((a & -16) == 0) bits |= 4;
  if ((x & 0x80) != 0) bits |= 8;
  if ((y & 0x80000000u) != 0) bits |= 16;
  if ((a & 0xFFFFFFFF00LL) == 0) bits |= 32;
  if ((x & y) == 0) bits |= 64;
  if ((128 & x) == 0) bits |= 128;
  return bits;
}

/* The remainder has a use besides the test: it is computed as well. */
static long long kept_remainder(long long n) {
  long long r = n % 8;
  if (r == 0) return 1000;
  return r;
}

/* The test in a later block than the remainder, and a truth value stored. */
static int later_test(long long n, int flag) {
  long long r = n % 16;
  int result = 0;
  if (flag) result += 5;
  if (r != 0) result += 1;
  int even = n % 2 == 0;
  return result + even * 100;
}

int main(void) {
  long long total = 0;
  for (long long i = 1; i < 2000; i++) total += parity_steps(i);
  printf("collatz %lld\n", total);
  long long values[] = {0, 1, -1, 2, -2, 4, -4, 8, -8, 12, -12, 16, -17, 2147483648LL, -2147483648LL,
                        4294967296LL, 9223372036854775807LL, -9223372036854775807LL - 1};
  int n = (int)(sizeof values / sizeof values[0]);
  printf("multiples %d\n", count_multiples(values, n));
  int xs[] = {0, 16, -16, 17, -2147483647 - 1, 2147483647, 48, -48};
  short ss[] = {0, 8, -8, 9, -32768, 32767, 24, -3};
  signed char cs[] = {0, 4, -4, 5, -128, 127, -124, 3};
  unsigned us[] = {0, 32, 33, 4294967295u, 2147483648u, 64, 96, 1};
  unsigned short uss[] = {0, 1, 2, 65535, 32768, 3, 4, 5};
  unsigned char ucs[] = {0, 128, 255, 127, 1, 64, 129, 2};
  for (int i = 0; i < 8; i++)
    printf("narrow %d %d\n", i, narrow_tests(xs[i], ss[i], cs[i], us[i], uss[i], ucs[i]));
  long long as[] = {0, 1, 0x80, -1, 0x100000000LL, 0xF0, 15, -9223372036854775807LL - 1};
  long long bs[] = {0, 2, 0x81, 0, 0x100000000LL, 0x0F, 16, -1};
  for (int i = 0; i < 8; i++)
    printf("and %d %d\n", i, and_tests(as[i], bs[i], xs[i], us[i]));
  for (long long v = -20; v <= 20; v += 3) printf("kept %lld %lld %d\n", v, kept_remainder(v), later_test(v, (int)(v & 1)));
  return 0;
}
