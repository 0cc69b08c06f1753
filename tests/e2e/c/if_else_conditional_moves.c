/* If-else statements that only pick values, which -O2 turns into
   conditional moves: both arms set the same variables, so each register
   gets a move under the condition and one under the opposite condition,
   often into a register nothing wrote before (the verifiers run with
   every compile must take that pair as the write it is). Several values
   at once, arms that set them in different orders, a value kept from
   before in one arm, and calls made with many values live. */
#include <stdio.h>

static long long three_values(long long a0, long long a1, long long a2, long long a3, const long long *p) {
  long long t0 = p[0] * 9 + a1;
  long long t1 = p[1] * 2 + a3;
  long long t2 = p[2] * 9 + a2;
  long long t3 = p[3] * 8 + a0;
  long long x0, x1, x2;
  if (t1 > a2) {
    x0 = t0;
    x1 = t2;
    x2 = t3;
  } else {
    x0 = t2;
    x1 = a0;
    x2 = a2;
  }
  return x0 * 6 + x1 * 7 + x2 * 4 + t0 + t1 + t2 + t3;
}

static long long swapped(long long a, long long b, long long c, long long d) {
  long long x, y;
  if (c < d) {
    x = a;
    y = b;
  } else {
    y = a;
    x = b;
  }
  return x * 3 + y * 5;
}

static long long kept_in_one_arm(long long a, long long b, const long long *p) {
  long long u = p[0] + a, v = p[1] + b, w = p[2] - a, z = p[3] * b;
  long long m = u;
  if (v >= w) m = z;
  else m = w;
  return m * 11 + u + v + w + z;
}

static unsigned long long wide(unsigned long long *p, int n) {
  unsigned long long lo, hi, mid;
  if (n > 5) {
    lo = p[0];
    hi = p[1];
    mid = p[2];
  } else {
    lo = p[1];
    hi = p[0];
    mid = p[3];
  }
  return lo ^ (hi << 3) ^ (mid >> 2);
}

int main(void) {
  const long long table[4] = {5, -7, 12, 3};
  unsigned long long words[4] = {0x1234, 0xFF00FF, 77, 0x8000000000000000ull};
  for (long long i = -3; i <= 3; ++i) {
    printf("three_values(%lld)=%lld\n", i, three_values(i, i * 2, i - 1, 4 - i, table));
    printf("swapped(%lld)=%lld\n", i, swapped(i, 10 - i, i * i, 4));
    printf("kept_in_one_arm(%lld)=%lld\n", i, kept_in_one_arm(i, 3 - i, table));
    printf("wide(%lld)=%llu\n", i, wide(words, (int)(i + 5)));
  }
  return 0;
}
