/* The usual arithmetic conversions between every pair of integer types
   with a 4-byte long: the result's size and signedness, seen through
   sizeof, comparisons with zero and the values that wrap. */
#include <stdio.h>

#define SZ(e) (int)sizeof(e)
#define NEG(e) ((e) - (e) - 1 < 0)

int main(void) {
  char c = -1;
  unsigned char uc = 1;
  short s = -1;
  unsigned short us = 1;
  int i = -1;
  unsigned u = 1;
  long l = -1;
  unsigned long ul = 1;
  long long ll = -1;
  unsigned long long ull = 1;

  /* Size of the common type. */
  printf("1: %d %d %d %d %d\n", SZ(c + uc), SZ(s + us), SZ(i + u), SZ(l + ul), SZ(ll + ull));
  printf("2: %d %d %d %d %d\n", SZ(u + l), SZ(i + ul), SZ(u + ll), SZ(ul + ll), SZ(l + ull));
  /* Signedness of the common type: does (e) - (e) - 1 go below zero? */
  printf("3: %d %d %d %d %d\n", NEG(c + uc), NEG(s + us), NEG(i + u), NEG(l + ul), NEG(ll + ull));
  printf("4: %d %d %d %d %d\n", NEG(u + l), NEG(i + ul), NEG(u + ll), NEG(ul + ll), NEG(l + ull));
  printf("5: %d %d %d %d\n", NEG(uc + uc), NEG(us * us), NEG(u * 1ll), NEG(l * 1u));
  /* Values. */
  printf("6: %u %lu %lld %lld\n", i + u, l + ul, u + ll, ul + ll);
  printf("7: %lu %llu %d %d\n", u + l, l + ull, c + uc, s + us);
  printf("8: %d %d %d %d\n", i < u, l < ul, ll < u, l < u);
  printf("9: %d %d %d\n", s < us, c < uc, ll < ull);
  /* Division and shifts after the conversions. */
  printf("10: %u %lu %lld %llu\n", i / 2u, l / 2ul, ll / 2u, ll / 2ull);
  printf("11: %d %lld %u\n", i >> 1u, ll >> 1, (i + 0u) >> 28);
  /* Constants: types from value, base and suffix. */
  printf("12: %d %d %d %d %d\n", SZ(2147483647), SZ(2147483648), SZ(0x7FFFFFFF), SZ(0x80000000), SZ(4294967296));
  printf("13: %d %d %d %d\n", NEG(0x80000000), NEG(2147483648), NEG(0xFFFFFFFFu), NEG(1l));
  printf("14: %d %d %d %d %d\n", SZ(1l), SZ(1ul), SZ(1ll), SZ(1lu), SZ(1uLL));
  printf("15: %lld %lld\n", -2147483648, 0x80000000 + 0ll);
  return 0;
}
