/* Constants take their C types from value, base and suffix, and constant
   expressions fold to the value the operation has at run time, in the type
   the usual conversions give. */
#include <stdio.h>

#define SIZE(x) (int)sizeof(x)

int main(void) {
  /* Types of integer constants (int and long are 32 bits, long long 64). */
  printf("1: %d %d %d %d %d %d\n", SIZE(1), SIZE(2147483647), SIZE(2147483648), SIZE(0x7FFFFFFF), SIZE(0x80000000),
         SIZE(0xFFFFFFFF));
  printf("2: %d %d %d %d %d %d\n", SIZE(1u), SIZE(10UL), SIZE(1ll), SIZE(4294967296), SIZE(0x100000000), SIZE(1.5f));
  printf("3: %d %d %d\n", 0xFFFFFFFF > 0, -1 < 0u, -1 < 0x7FFFFFFF);
  printf("4: %u %u %llu\n", 0xFFFFFFFFu + 1, 3u * 2654435761u, 10000000000ULL);
  printf("5: %lld %d %lld\n", 10000000000LL / 3, 2147483647 + 1 < 0, 2147483648 + 1);
  printf("6: %d %d %d %d\n", '\377', '\x41', 'a', (unsigned char)'\377');
  printf("7: %d %d %d\n", L'a', (int)L'\xff', '\0');
  /* Folds wrap in the operation's type. */
  printf("8: %u %d %u\n", 0u - 1, (int)(0x7FFFFFFF * 2), 65536u * 65536u);
  printf("9: %d %d %d %d\n", -7 / 2, -7 % 2, 7 / -2, -(-2147483647 - 1) == -2147483647 - 1);
  printf("10: %u %d %u\n", -8u >> 1, -8 >> 1, 1u << 31);
  printf("11: %lld %llu\n", -9223372036854775807LL - 1, 18446744073709551615ULL / 3);
  printf("12: %d %d %d\n", (unsigned char)300, (signed char)200, (short)70000);
  printf("13: %d %u\n", (int)3.99, (unsigned)(1e9 * 4));
  /* Floating constants: f is float, others double. */
  float f = 1.1f;
  double d = 1.1;
  printf("14: %d %d %d %d\n", f == 1.1f, f == 1.1, d == 1.1, (float)d == f);
  printf("15: %d %d %d\n", SIZE(1.1f), SIZE(1.1), SIZE(1.1f + 1));
  printf("16: %d %d %d\n", (int)(0.1f * 10 == 1.0f), (int)(1e3), (int)0x1p4);
  /* Octal, hex and mixed arithmetic. */
  printf("17: %d %d %d %d\n", 017, 0x1F, 0XaB, 0);
  unsigned u = 1;
  long long ll = -1;
  printf("18: %d %d %d\n", u < -1, ll < u, (long long)u * -1 < 0);
  printf("19: %d %d\n", SIZE(u + ll), SIZE('a' + 'b'));
  return 0;
}
