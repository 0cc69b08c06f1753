/* Arithmetic in every integer type: wrap-around, division and remainder
   of negative operands, mixed signed and unsigned operands, and the
   integer promotions of the narrow types. */
#include <stdio.h>

static signed char sc_add(signed char a, signed char b) { return a + b; }
static unsigned char uc_mul(unsigned char a, unsigned char b) { return a * b; }
static short s_sub(short a, short b) { return a - b; }
static unsigned short us_neg(unsigned short a) { return -a; }
static unsigned u_div(unsigned a, unsigned b) { return a / b; }
static long l_rem(long a, long b) { return a % b; }
static unsigned long long ull_mul(unsigned long long a, unsigned long long b) { return a * b; }
static long long ll_div(long long a, long long b) { return a / b; }

int main(void) {
  signed char sc = 100;
  unsigned char uc = 200;
  short s = 30000;
  unsigned short us = 60000;
  int i = 2000000000;
  unsigned u = 4000000000u;
  long l = -7;
  unsigned long ul = 3000000000ul;
  long long ll = 9000000000000000000ll;
  unsigned long long ull = 18000000000000000000ull;

  /* Narrow operands are promoted to int before the operation. */
  printf("1: %d %d %d %d\n", sc + sc, uc + uc, s + s, us + us);
  printf("2: %d %d %d %d\n", sc_add(sc, sc), uc_mul(uc, 2), s_sub(-s, s), us_neg(1));
  /* int and unsigned wrap; unsigned long long too. */
  printf("3: %u %u %u\n", u + u, u * 3u, 0u - 1u);
  printf("4: %llu %llu %lld\n", ull + ull, ull_mul(ull, 3), ll + ll / 2);
  /* Division truncates toward zero; the remainder takes the dividend's sign. */
  printf("5: %d %d %d %d\n", -7 / 2, -7 % 2, 7 / -2, 7 % -2);
  printf("6: %ld %ld %lld %lld\n", l / 2, l_rem(l, 3), ll_div(-9000000000ll, 7), -9000000000ll % 7);
  printf("7: %u %u %lu %lu\n", u_div(u, 7), u % 7, ul / 9, ul % 9);
  printf("8: %llu %llu\n", ull / 1000000007ull, ull % 1000000007ull);
  /* Mixed signed and unsigned: the signed operand converts. */
  printf("9: %d %d %d %d\n", -1 < 1u, -1 < 1, (unsigned char)-1 < 1, (unsigned short)-1 > 0);
  printf("10: %d %d %d\n", -1 < 1ull, -1ll < 1u, (long long)-1 < (unsigned)1);
  printf("11: %u %lld %llu\n", -1 + 0u, -1 + 0ull == 18446744073709551615ull ? 1ll : 0ll, (unsigned long long)(unsigned)-1);
  /* Multiplication that needs the full width of its type. */
  printf("12: %lld %lld %d\n", (long long)i * 4, i * 4ll, i * 2);
  printf("13: %llu %lld\n", 4294967296ull * 4294967295ull, 3037000499ll * 3037000499ll);
  /* Division by powers of two of negative values rounds toward zero. */
  int n = -9;
  long long nn = -9;
  printf("14: %d %d %d %d\n", n / 2, n / 4, n / 8, n % 4);
  printf("15: %lld %lld %lld\n", nn / 2, nn / 16, nn % 8);
  unsigned un = 0xFFFFFFF7u;
  printf("16: %u %u %u\n", un / 2, un / 16, un % 8);
  /* Extremes. */
  int imin = -2147483647 - 1;
  long long llmin = -9223372036854775807ll - 1;
  printf("17: %d %d %lld %lld\n", imin, -(imin + 1), llmin, llmin + 1);
  printf("18: %d %d %d\n", imin / 1, imin % 7, (imin + 1) / -1);
  /* Narrow stores truncate, narrow loads extend by signedness. */
  sc = (signed char)200;
  uc = (unsigned char)-56;
  s = (short)40000;
  us = (unsigned short)-1;
  printf("19: %d %d %d %d\n", sc, uc, s, us);
  sc = 127; sc++;
  uc = 255; uc++;
  s = 32767; s += 1;
  us = 0; us--;
  printf("20: %d %d %d %d\n", sc, uc, s, us);
  return 0;
}
