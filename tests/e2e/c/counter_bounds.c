/* Loop counters next to the ends of their types: a counter whose loop test
   keeps its step inside the type (i < n before i + 1) and counters that do
   wrap (unsigned and byte counters under tests that bound nothing, or steps
   larger than the test's slack), read as 64-bit values, indexes and sums. */
#include <limits.h>
#include <stdio.h>

static unsigned char table[256];

static long long up_to(int from, int limit) {
  long long sum = 0;
  int i;
  for (i = from; i < limit; i++) sum += i - from;
  return sum * 1000 + (long long)i - (long long)limit;
}

static long long down_to(int from, int limit) {
  long long sum = 0;
  int i;
  for (i = from; i > limit; i--) sum += (long long)i;
  return (long long)i + sum;
}

static unsigned long long unsigned_up(unsigned from, unsigned limit) {
  unsigned long long last = 0;
  unsigned u;
  for (u = from; u < limit; u++) last = u;
  return last + u;
}

static void unsigned_wrap(unsigned from, int steps, unsigned step) {
  unsigned u = from;
  for (int n = 0; n < steps; u += step, n++) printf("wrap(%u)[%d]=%llu\n", step, n, (unsigned long long)u);
}

static void unsigned_wrap_bounded(unsigned from, unsigned limit) {
  int n = 0;
  for (unsigned u = from; u < limit && n < 6; u += 3, n++) printf("step3[%d]=%llu\n", n, (unsigned long long)u);
}

static void unsigned_down(unsigned from) {
  unsigned u = from;
  for (int n = 0; n < 6; u--, n++) printf("down[%d]=%lld\n", n, (long long)u);
}

static int byte_ring(unsigned char from, unsigned char until) {
  int sum = 0, turns = 0;
  for (unsigned char c = from; c != until; c++, turns++) sum += table[c] + c;
  return sum * 100 + turns;
}

static long long byte_limit(unsigned char from) {
  unsigned char c;
  long long sum = 0;
  for (c = from; c < 255; c++) sum += c;
  c++;
  return sum * 1000 + (long long)c;
}

static long long short_up(short from, short limit) {
  short s;
  long long sum = 0;
  for (s = from; s < limit; s++) sum += s;
  return sum * 100000 + (long long)s;
}

static long long signed_byte_span(signed char from, signed char limit) {
  signed char c;
  long long sum = 0;
  int turns = 0;
  for (c = from; c < limit; c++, turns++) sum += c;
  return sum * 1000 + turns + (long long)c * 1000000;
}

/* The outer counter steps after an inner loop: its test dominates the step
   through the inner loop's blocks. */
static long long nested(int rows, int cols) {
  long long sum = 0;
  int r;
  for (r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) sum += (long long)r * 10 + c;
  return sum * 100 + r;
}

/* A bound that holds on one arm of an if only says nothing after the join. */
static unsigned long long after_join(unsigned u) {
  unsigned long long arm;
  if (u < 10) {
    arm = 1;
  } else {
    arm = 2;
  }
  u++;
  return (unsigned long long)u * 10 + arm;
}

int main(int argc, char** argv) {
  (void)argv;
  int base = argc - 1; /* 0, unknown to the compiler */
  for (int k = 0; k < 256; k++) table[k] = (unsigned char)(k * 7);
  printf("up_to(max)=%lld\n", up_to(INT_MAX - 5 + base, INT_MAX + base));
  printf("up_to(small)=%lld\n", up_to(-3 + base, 4 + base));
  printf("down_to(min)=%lld\n", down_to(INT_MIN + 5 + base, INT_MIN + base));
  printf("unsigned_up(max)=%llu\n", unsigned_up(UINT_MAX - 3 + base, UINT_MAX + base));
  unsigned_wrap(UINT_MAX - 2 + base, 5, 1);
  unsigned_wrap(UINT_MAX - 4 + base, 4, 2);
  unsigned_wrap_bounded(UINT_MAX - 10 + base, UINT_MAX + base);
  unsigned_down(2 + base);
  printf("byte_ring(250,4)=%d\n", byte_ring((unsigned char)(250 + base), 4));
  printf("byte_ring(0,255)=%d\n", byte_ring((unsigned char)base, 255));
  printf("byte_limit(250)=%lld\n", byte_limit((unsigned char)(250 + base)));
  printf("short_up(max)=%lld\n", short_up((short)(32760 + base), (short)(32767 + base)));
  printf("short_up(neg)=%lld\n", short_up((short)(-32768 + base), (short)(-32760 + base)));
  printf("signed_byte(-128,127)=%lld\n", signed_byte_span((signed char)(-128 + base), (signed char)(127 + base)));
  printf("nested(3,4)=%lld\n", nested(3 + base, 4 + base));
  printf("after_join(max)=%llu\n", after_join(UINT_MAX + base));
  printf("after_join(5)=%llu\n", after_join(5 + base));
  return 0;
}
