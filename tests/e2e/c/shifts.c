/* Shifts of every width: arithmetic right shifts of negative values,
   logical shifts of unsigned ones, shifts by variable counts and the type
   of a shift (the promoted left operand). */
#include <stdio.h>

static int sar(int v, int n) { return v >> n; }
static unsigned shr(unsigned v, int n) { return v >> n; }
static long long sarl(long long v, int n) { return v >> n; }
static unsigned long long shrl(unsigned long long v, int n) { return v >> n; }
static unsigned long long shll(unsigned long long v, unsigned char n) { return v << n; }

int main(void) {
  int neg = -100;
  unsigned big = 0x80000000u;
  long long lneg = -1000000000000ll;
  unsigned long long lbig = 0x8000000000000000ull;
  signed char c = -128;
  unsigned char uc = 0x80;
  short s = -2;
  unsigned short us = 0x8000;

  printf("1: %d %d %d %d\n", neg >> 1, neg >> 4, neg >> 31, sar(neg, 3));
  printf("2: %u %u %u %u\n", big >> 1, big >> 31, shr(big, 4), big << 1);
  printf("3: %lld %lld %lld\n", lneg >> 3, lneg >> 63, sarl(lneg, 20));
  printf("4: %llu %llu %llu\n", lbig >> 1, shrl(lbig, 63), shll(1, 63));
  /* Narrow operands shift as int. */
  printf("5: %d %d %d %d\n", c >> 1, uc >> 1, c << 1, uc << 1);
  printf("6: %d %d %d %d\n", s >> 1, us >> 1, s << 20, us << 16);
  printf("7: %d %d\n", (int)sizeof(uc << 1), (int)sizeof(1 << lbig));
  /* The count's type does not change the result's type. */
  long long cnt = 3;
  printf("8: %d %u\n", neg >> cnt, big >> cnt);
  /* Shift results that go back into narrow objects. */
  uc = 0xF0; uc <<= 2;
  c = 0x40; c <<= 1;
  us = 0xFFFF; us >>= 4;
  s = -16; s >>= 2;
  printf("9: %d %d %d %d\n", uc, c, us, s);
  /* Building and taking apart values with shifts and masks. */
  unsigned long long packed = 0;
  for (int k = 0; k < 8; k++) packed |= (unsigned long long)(k + 1) << (k * 8);
  printf("10: %llx\n", packed);
  int sum = 0;
  for (int k = 0; k < 8; k++) sum += (int)((packed >> (k * 8)) & 0xFF);
  printf("11: %d\n", sum);
  unsigned rot = 0x12345678u;
  int r = 8;
  printf("12: %x %x\n", (rot << r) | (rot >> (32 - r)), (rot >> r) | (rot << (32 - r)));
  unsigned long long lrot = 0x0123456789ABCDEFull;
  printf("13: %llx\n", (lrot << 12) | (lrot >> 52));
  /* Sign bit tests. */
  int vals[4] = {0, 1, -1, -2147483647 - 1};
  for (int k = 0; k < 4; k++) printf("14.%d: %d %u\n", k, vals[k] >> 31, (unsigned)vals[k] >> 31);
  return 0;
}
