/* printf's value is the number of characters it wrote (a LF counts one);
   an integer argument of another size than its conversion reads prints
   as gcc's program prints it: %d of a long long its low 32 bits, %lld of
   an int that int's 32 bits zero-extended (in the argument registers,
   where gcc's code is sure to pass them so); extra arguments are
   evaluated and not printed. */
#include <stddef.h>
#include <stdio.h>

static int calls;
static int bump(int v) {
  calls++;
  return v;
}

int main(void) {
  int n[13];
  n[0] = printf("abc\n");
  n[1] = printf("");
  n[2] = printf("%d|%i|%u\n", -2147483647 - 1, 0, 4294967295u);
  n[3] = printf("%x %X %o\n", 0xbeefu, 0xbeefu, 8u);
  n[4] = printf("%lld %llu %llx\n", -9223372036854775807LL - 1, 18446744073709551615ULL, 0x1234567890abcdefULL);
  n[5] = printf("%s|%s|%c%c\n", "hello", "", 'x', '\n');
  n[6] = printf("%%%d%%\n", 100);
  n[7] = printf("%zu %td %ld %lu\n", sizeof(long long), (ptrdiff_t)-3, -7L, 7UL);
  printf("counts: %d %d %d %d %d %d %d %d\n", n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
  int total = 0;
  for (int i = 0; i < 3; i++) total += printf("%d,", i * 100);
  printf("\nloop total=%d\n", total);

  /* Arguments of another size: warned at compile time, printed as gcc's
     code passes them. */
  long long big = 0x1234567890LL, minus = -5;
  int m = -5;
  char c = -1;
  short s = -2;
  unsigned u = 4000000000u;
  n[8] = printf("%d %u %x\n", big, big, minus);
  n[9] = printf("%lld %llu %llx\n", m, m, m);
  n[10] = printf("%lld %lld %lld\n", c, s, u);
  n[11] = printf("%i %c\n", big, big + 0x41 - 0x90);
  n[12] = printf("extra %d\n", 1, bump(2), bump(3));
  printf("counts: %d %d %d %d %d calls=%d\n", n[8], n[9], n[10], n[11], n[12], calls);
  return printf("end\n") == 4 ? 0 : 1;
}
