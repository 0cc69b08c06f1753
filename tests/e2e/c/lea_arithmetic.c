/* Sums and small products that the code generator forms with lea: a copy
   and an addition, three-term additions with constants, and products by 3,
   5 and 9, in every integer width and signedness, including values whose
   products wrap (unsigned) and whose narrow results must be cut back. */
#include <stdio.h>

static long long sum3(long long a, long long b, long long k) { return a + b + 7 + k * 0; }
static long long mul3p1(long long n) { return 3 * n + 1; }
static int imul5(int n) { return n * 5; }
static unsigned umul9(unsigned n) { return n * 9u; }
static unsigned char bmul3(unsigned char c) { return (unsigned char)(c * 3); }
static short smul9(short s) { return (short)(s * 9); }
static long long keep_both(long long a, long long b) {
  long long c = a + b;
  return c * 1000 + a - b;
}
static int minus_copy(int n) {
  int m = n - 12;
  return m * n;
}

static int collatz(long long n) {
  int steps = 0;
  while (n != 1) {
    n = n % 2 == 0 ? n / 2 : 3 * n + 1;
    steps++;
  }
  return steps;
}

int main(void) {
  long long vals[] = {0, 1, -1, 7, -7, 123456789, -987654321, 4611686018427387903LL, -4611686018427387903LL};
  for (int i = 0; i < 9; i++) {
    long long v = vals[i];
    printf("v=%lld sum3=%lld mul3p1=%lld keep=%lld\n", v, sum3(v, v / 3, i), mul3p1(v / 4), keep_both(v / 1000, i));
  }
  int ints[] = {0, 1, -1, 429496729, -429496729, 1000, -77};
  for (int i = 0; i < 7; i++)
    printf("i=%d imul5=%d umul9=%u minus=%d\n", ints[i], imul5(ints[i]), umul9((unsigned)ints[i]),
           minus_copy(ints[i] % 40000));
  unsigned big[] = {0u, 1u, 477218588u, 477218589u, 4294967295u};
  for (int i = 0; i < 5; i++) printf("u=%u umul9=%u\n", big[i], umul9(big[i]));
  for (int c = 80; c < 260; c += 45) printf("c=%d bmul3=%d smul9=%d\n", c, bmul3((unsigned char)c), smul9((short)(c * 40)));
  long long total = 0;
  for (int n = 1; n < 3000; n++) total += collatz(n);
  printf("collatz=%lld %d\n", total, collatz(27));
  return 0;
}
