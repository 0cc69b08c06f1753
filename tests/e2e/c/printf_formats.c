/* printf conversions: each argument is converted to the type its conversion
   and length name, unsigned conversions print unsigned values, and LF goes
   out as CR LF in literal text, strings and characters alike. */
#include <stdio.h>

int main(void) {
  int m = -1;
  unsigned char b = 200;
  signed char sc = -3;
  short sh = -300;
  unsigned short us = 65000;
  long l = -123456;
  unsigned long ul = 4000000000ul;
  long long big = 1234567890123LL;
  unsigned long long huge = ~0ULL;
  unsigned long long half = 9223372036854775808ULL;

  printf("d: %d %i %d %d %d\n", 42, -42, m, sc, sh);
  printf("u: %u %u %u %u\n", 7u, m, 3000000000u, us);
  printf("x: %x %X %x %x %X\n", 255, 48879, m, b, 0xABCDEFu);
  printf("o: %o %o %o\n", 8, 511, m);
  printf("c: [%c%c%c] [%c]\n", 'o', 'k', 33, 65 + 256);
  printf("s: [%s] [%s%s]\n", "str", "", "tail");
  printf("%%: 100%% %%d\n");
  /* Lengths: l is the 4-byte long, ll, z and t the 64-bit types. */
  printf("l: %ld %lu %lx %lo\n", l, ul, ul, 8l);
  printf("ll: %lld %llu %llx %llX %llo\n", big, huge, huge, half, 64ull);
  printf("ll min: %lld %llu\n", -9223372036854775807LL - 1, half);
  printf("z t: %zu %zd %td %tx\n", sizeof(long long), (size_t)5, (ptrdiff_t)-8, (ptrdiff_t)255);
  /* A conversion names the type: narrower and wider arguments convert. */
  printf("conv: %d %u %x %lld %llu\n", 4294967295u, -2, (unsigned)0x1FFFFFFFFull, (long long)5, (unsigned long long)-1);
  printf("char conv: %c%c%d\n", 'A' + 1, (char)('a' + 2), (char)200);
  /* Newlines inside strings and characters. */
  printf("lines: [%s] [%c]\n", "one\ntwo", '\n');
  printf("%s", "end of text\n");
  printf("\n");
  printf("no newline");
  printf("|%d|%s|%c|\n", 0, "x\n\ny", 'z');
  return 0;
}
