/* Conversions between integer types of every width and between integers
   and floating types: truncation, sign and zero extension, values that
   round, and conversions made by assignment, arguments and returns. */
#include <stdio.h>

static double to_double(long long v) { return v; }
static float to_float(int v) { return v; }
static int from_double(double d) { return d; }
static unsigned from_double_u(double d) { return d; }
static long long from_float(float f) { return f; }
static unsigned char low_byte(int v) { return v; }
static short low_half(long long v) { return v; }
static unsigned long long widen(unsigned v) { return v; }
static long long widen_signed(int v) { return v; }

int main(void) {
  int neg = -5;
  unsigned u = 3000000000u;
  long long ll = -123456789012345ll;
  double d = -3.99;
  float f = 7.75f;

  printf("1: %d %d %d %d\n", (signed char)300, (unsigned char)300, (short)70000, (unsigned short)-70000);
  printf("2: %lld %llu %lld %llu\n", (long long)neg, (unsigned long long)neg, (long long)u, widen(u));
  printf("3: %lld %d %u\n", widen_signed(neg), (int)ll, (unsigned)ll);
  printf("4: %d %d %d %d\n", (int)d, from_double(2.5), (int)-0.5, (int)f);
  printf("5: %u %lld %lld\n", from_double_u(4000000000.0), from_float(-1e10f), (long long)1e18);
  printf("6: %d %d\n", low_byte(0x1ff), low_half(0x12348765ll));
  /* Integer to floating and back keeps exact values. */
  double big = to_double(9007199254740993ll);
  printf("7: %lld %lld\n", (long long)big, (long long)to_double(-1234567));
  printf("8: %d %d\n", (int)to_float(16777217), (int)(float)123456789);
  double du = u;
  printf("9: %u %d\n", (unsigned)du, du > 0);
  unsigned long long ubig = 18446744073709549568ull;
  double dub = (double)ubig;
  printf("10: %d %llu\n", dub > 1e19, (unsigned long long)dub);
  unsigned long long two63 = 9223372036854775808ull;
  printf("11: %llu %llu\n", (unsigned long long)(double)two63, (unsigned long long)9.3e18);
  /* float and double arithmetic, comparisons across types. */
  float third = 1.0f / 3;
  double dthird = 1.0 / 3;
  printf("12: %d %d %d\n", third == dthird, (float)dthird == third, (int)(third * 300));
  printf("13: %d %d %d\n", (int)(f * 4), (int)(f + d), (int)(neg * 1.5));
  /* Conversions in assignments. */
  char ch = 1000;
  unsigned char uch = -1;
  short sh = 1e4;
  int fromf = 1e9f;
  long long fromd = -2.5e15;
  printf("14: %d %d %d %d %lld\n", ch, uch, sh, fromf, fromd);
  /* Boolean conversions. */
  _Bool b1 = 256, b2 = 0.1, b3 = -0.0, b4 = (void *)0 == 0;
  printf("15: %d %d %d %d\n", b1, b2, b3, b4);
  _Bool bb = 0;
  bb += 2;
  printf("16: %d %d\n", bb, (int)sizeof(bb));
  /* Unsigned to signed of out-of-range values wraps two's complement. */
  printf("17: %d %d %lld\n", (int)4294967295u, (int)2147483648u, (long long)18446744073709551615ull);
  return 0;
}
