/* Narrow counters stepped in loops and read whole only after them: each
   must come out as its type holds it, wrapped where the type wraps (unsigned
   values, and chars and shorts converted back from int), extended by its
   signedness when widened for the sums and prints that follow. */
#include <stdio.h>

static long long count_kinds(const char *s, int n) {
  int spaces = 0, dots = 0;
  unsigned letters = 0;
  long commas = 0;
  for (int i = 0; i < n; i++) {
    if (s[i] == ' ') spaces++;
    else letters += 3;
    if (s[i] == '.') dots += 2;
    if (s[i] == ',') commas--;
  }
  return (long long)spaces * 1000000 + dots * 1000 + letters + commas;
}

static unsigned long long wrapping(int rounds) {
  unsigned u = 4294967290u;
  unsigned char b = 250;
  signed char sc = 120;
  unsigned short us = 65530;
  short ss = 32760;
  for (int r = 0; r < rounds; r++) {
    u++;
    b += 3;
    sc++;
    us += 2;
    ss += 5;
  }
  printf("u=%u b=%d sc=%d us=%d ss=%d\n", u, b, sc, us, ss);
  return (unsigned long long)u + b + (unsigned long long)(long long)sc + us + (unsigned long long)(long long)ss;
}

static long long mixed_steps(int n) {
  int a = 0, b = -5;
  long long wide = 0;
  for (int i = 0; i < n; i++) {
    a += i & 3;
    b -= 2;
    a *= 1;
    wide += a;  /* read whole in the loop: a is extended there */
  }
  return wide * 100000 + a * 10 + b;
}

int main(void) {
  const char text[] = "one two, three. four five, six... seven";
  printf("kinds=%lld\n", count_kinds(text, (int)sizeof text - 1));
  for (int r = 0; r < 12; r += 5) printf("wrapping(%d)=%llu\n", r, wrapping(r));
  printf("mixed=%lld %lld\n", mixed_steps(10), mixed_steps(1000));
  return 0;
}
