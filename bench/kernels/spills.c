/* More values live across a loop than there are registers: twenty sums of
   int and long long, each updated from its own element every turn, so
   some of them live in the frame and are stored and read back around
   their updates. */
int printf(const char *format, ...);

static long long crowded(const int *p, const long long *q, int n, long long seed) {
  long long s0 = seed, s1 = 2, s2 = 3, s3 = 4, s4 = 5, s5 = 6, s6 = 7, s7 = 8, s8 = 9, s9 = 10;
  int t0 = 11, t1 = 12, t2 = 13, t3 = 14, t4 = 15, t5 = 16, t6 = 17, t7 = 18, t8 = -19, t9 = 20;
  for (int i = 0; i < n; i++) {
    s0 += q[i];
    s1 ^= q[i + 1] + t9;
    s2 = s2 * 3 + q[i + 2];
    s3 -= q[i + 3] * t1;
    s4 &= q[i + 4];
    s5 += s4 * q[i + 5];
    s6 = q[i + 6] - s6;
    s7 |= q[i + 7] >> (i & 7);
    s8 += s0 + q[i + 8];
    s9 = (s9 * 7) ^ q[i + 9];
    t0 += p[i];
    t1 *= p[i + 1];
    t2 -= p[i + 2] + (int)s3;
    t3 = p[i + 3] - t3;
    t4 += t3 * p[i + 4];
    t5 = t5 * 7 + p[i + 5];
    t6 += p[i + 6] - (int)(s5 >> 3);
    t7 = p[i + 7] + t7 * 2;
    t8 -= p[i + 8];
    t9 ^= t8 + p[i + 9];
  }
  return s0 + s1 + s2 + s3 + s4 + s5 + s6 + s7 + s8 + s9 + t0 + t1 + t2 + t3 + t4 + t5 + t6 + t7 + t8 + t9;
}

int main(void) {
  static int p[1024 + 16];
  static long long q[1024 + 16];
  for (int i = 0; i < 1024 + 16; i++) {
    p[i] = (i * 37) % 19 - 9;
    q[i] = (long long)(i * 7919) * (i % 3 ? 1 : -1);
  }
  long long total = 0;
  for (int r = 0; r < 60000; r++) total ^= crowded(p, q, 1024, r);
  printf("%lld\n", total);
  return 0;
}
