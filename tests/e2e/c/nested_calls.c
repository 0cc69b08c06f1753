/* Register pressure: calls nested in arguments mixing int, long long,
   double and char, sixteen values live across a loop, records by value
   nested in calls. */
#include <stdio.h>
static int k(int x) { return x * 3 - 1; }
static double kd(double x, int y) { return x / 2 + y; }
static long long h(long long a, int b) { return a * b - (a >> 2); }
/* The double is truncated before it is added, so an 11.5 contributes 11. */
static int g(int a, long long b, double c) { return (int)(a + b % 1000 + (long long)c); }
/* Seven integer arguments surround one double, one more than the System V x86-64 convention passes
   in registers, so last travels on the stack there. */
static int f(int a, int b, int c, double d, int e, long long f6, char ch, int last) {
  return a - b + c * 2 + (int)(d * 10) - e + (int)(f6 % 97) + ch + last * 3;
}
struct pt { int x, y; };
/* Division truncates toward zero: the midpoint of x values -2 and 1 is -1 / 2 = 0, not -1. */
static struct pt mid(struct pt a, struct pt b) { struct pt r = { (a.x + b.x) / 2, (a.y + b.y) / 2 }; return r; }
static int dot(struct pt a, struct pt b) { return a.x * b.x + a.y * b.y; }
int main(void) {
  int a = 3, b = 7, c = 11, d = 13, e = 17, i;
  long long acc = 0;
  double dacc = 0;
  struct pt p = { 4, 6 }, q = { -2, 10 };
  int v1 = 1, v2 = 2, v3 = 3, v4 = 4, v5 = 5, v6 = 6, v7 = 7, v8 = 8, v9 = 9, v10 = 10, v11 = 11, v12 = 12, v13 = 13, v14 = 14, v15 = 15, v16 = 16;
  /* C leaves the order of evaluating arguments open, but these helpers only compute from their
     parameters, so the result is 378 in any order. */
  printf("%d\n", f(k(a), g(b, h(c, d), kd(e, a)), k(k(b)), kd(kd(1.5, a), b), g(k(c), h(h(d, 2), 3), 0.5), h(e, k(a)), 'x', k(d) + k(e)));
  for (i = 0; i < 100; i++) {
    /* Each update reads values already changed in this pass, so reordering the statements changes
       the printed results. */
    v1 += v16 ^ i; v2 += v1 * 3; v3 ^= v2 >> 1; v4 += v3 & 0xFF; v5 -= v4 / 3; v6 += v5 % 7; v7 ^= v6 << 2; v8 += v7 | i;
    v9 += v8 - v1; v10 ^= v9 + v2; v11 += v10 >> 3; v12 -= v11 & v3; v13 += v12 * (i & 3); v14 ^= v13; v15 += v14 % 11; v16 = v15 - v16 + (v1 & 7);
    acc += (long long)v16 * v1 - v8;
    /* Setting the low bit of v4 keeps the divisor from ever being zero. */
    dacc += (double)v12 / (v4 | 1) + kd(v5 & 15, i & 3);
  }
  printf("%d %d %d %d %d %d %d %d\n", v1, v2, v3, v4, v5, v6, v7, v8);
  printf("%d %d %d %d %d %d %d %d\n", v9, v10, v11, v12, v13, v14, v15, v16);
  printf("%lld %lld\n", acc, (long long)(dacc * 1000));
  /* mid(p, q) is {1, 8} and mid(q, {1, 8}) is {0, 9}, so the first dot is 72; the second is {1, 8}
     with q, 78. */
  printf("%d %d\n", dot(mid(p, q), mid(q, mid(p, q))), dot(mid(mid(p, q), mid(q, p)), q));
  /* The product is divided last, from left to right: -4 * 30 / 3 = -40. The whole sum is 93. */
  printf("%d\n", a * b + c * d - e * a + (b - c) * (d + e) / (a | 1) + (a << 3) - (e >> 1) + (c % b) * (d % a));
  return 0;
}
