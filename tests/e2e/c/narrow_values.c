/* Narrow integers kept at their width: wrap-around of char, short and
   unsigned arithmetic, conversions between widths and signedness, and
   narrow values as array indexes, arguments and results. */
int printf(const char *format, ...);

/* Both operands are promoted to int, so the sum itself doesn't wrap; converting it to the return
   type does. 100 + 100 gives 200, which comes back as -56, and -128 + -1 gives 127. */
signed char add_char(signed char a, signed char b) { return a + b; }
unsigned char add_uchar(unsigned char a, unsigned char b) { return a + b; }
/* 300 * 300 is 90000 in int and returns as 90000 - 65536 = 24464, while -2 * 16384 is -32768 and
   just fits. */
short mul_short(short a, short b) { return a * b; }
/* The shift happens in int: 0x8001 << 1 is 0x10002, and the return drops bit 16, leaving 2. */
unsigned short shl_ushort(unsigned short a, int n) { return a << n; }
int to_int(unsigned int u) { return (int)u; }
unsigned int to_uint(int i) { return (unsigned int)i; }
long long widen_signed(int i) { return i; }
/* The unsigned parameter makes the upper half zero: 4294967291 stays positive here, although the
   same 32 bits passed to widen_signed give -5. */
long long widen_unsigned(unsigned int u) { return u; }
int narrow_ll(long long v) { return (int)v; }
unsigned int narrow_ull(unsigned long long v) { return (unsigned int)v; }

int main(void) {
  printf("%d %d %d\n", add_char(100, 100), add_char(-128, -1), add_char(127, 1));
  printf("%d %d\n", add_uchar(200, 100), add_uchar(255, 1));
  printf("%d %d\n", mul_short(300, 300), mul_short(-2, 16384));
  printf("%d %d\n", shl_ushort(0x8001, 1), shl_ushort(1, 15));
  printf("%d %d\n", to_int(4294967295u), to_int(2147483648u));
  printf("%u %u\n", to_uint(-1), to_uint(-2147483647 - 1));
  printf("%lld %lld\n", widen_signed(-5), widen_unsigned(4294967291u));
  printf("%d %d\n", narrow_ll(4294967296LL + 7), narrow_ll(-4294967296LL - 1));
  printf("%u %u\n", narrow_ull(18446744073709551615ULL), narrow_ull(4294967296ULL * 3 + 9));
  unsigned int u = 4000000000u;
  u += 500000000u;
  int i = 2147483647;
  /* Adding in unsigned avoids signed overflow, which is undefined; converting back gives
     -2147483648. */
  i = (int)((unsigned int)i + 1u);
  printf("%u %d\n", u, i);
  signed char c = -1;
  unsigned char uc = (unsigned char)c;
  /* The route decides the value: -1 becomes 255 through unsigned char and stays 255 in the short,
     but becomes 65535 when converted directly to unsigned short. The sum is 66044. */
  short s = (short)uc;
  unsigned short us = (unsigned short)c;
  int sum = c + uc + s + us;
  printf("%d %d %d %d %d\n", c, uc, s, us, sum);
  char text[8] = "abcdefg";
  signed char index = 3;
  unsigned char uindex = 250;
  /* 260 wraps to 4, so the subscript below reads 'e'; an index kept at int width would run far
     past the array. */
  uindex += 10;
  printf("%c %c\n", text[index], text[uindex]);
  long long acc = 0;
  for (signed char k = -5; k < 5; k++) acc = acc * 3 + k;
  unsigned char wrap = 0;
  int laps = 0;
  /* 7 and 256 share no factor, so wrap first returns to 0 after 256 laps. */
  do {
    wrap += 7;
    laps++;
  } while (wrap != 0);
  printf("%lld %d\n", acc, laps);
  unsigned int bits = 0x80000000u;
  /* The cast binds before the shift, so the sign bit is copied down and gives -134217728; the
     unsigned shift below fills with zeros and gives 134217728. */
  int shifted = (int)bits >> 4;
  unsigned int ushifted = bits >> 4;
  printf("%d %u\n", shifted, ushifted);
  return 0;
}
