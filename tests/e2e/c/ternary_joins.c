/* Values joined by ?: and by short if/else assignments, of every scalar
   kind: each join is kept in a register (or chosen by a conditional move)
   and must give exactly the arm's value converted to the common type. */
#include <stdio.h>

struct pair { int a, b; };

/* Only the chosen arm is evaluated: (5, 3, 1) gives 5 - 1 = 4, (3, 5, 1) gives 5 + 1 = 6. */
static int pick_int(int a, int b, int c) { return a > b ? a - c : b + c; }
static long long pick_ll(long long a, long long b) { return a < b ? a : b; }
/* The comparison must stay unsigned: read as a signed 32-bit int, 4000000000 would be negative and
   lose to 1. */
static unsigned pick_u(unsigned a, unsigned b) { return a >= b ? a : b; }
/* The cast applies to the already negated x. With an 8-bit wrapping signed char, 200 is even and
   becomes -56, while -129 is odd, negates to 129 and becomes -127. */
static signed char pick_sc(int x) { return x & 1 ? (signed char)-x : (signed char)x; }
/* 70000 wraps to 4464, and 0 takes the second arm, where -1 becomes 65535 with a 16-bit short. */
static unsigned short pick_us(int x) { return x > 0 ? (unsigned short)x : (unsigned short)(x - 1); }
static double pick_d(double a, double b) { return a < b ? b : a; }
static float pick_f(float a, float b) { return a < b ? a * 2.0f : b; }
static const char *pick_s(int x) { return x ? "yes" : "no"; }
/* int and unsigned meet as unsigned before the result widens, so flag 1 with i = -5 returns
   4294967291, not -5. */
static long long mixed(int flag, int i, unsigned u) { return flag ? i : u; }
static struct pair pick_pair(int x, struct pair p, struct pair q) { return x ? p : q; }
static int nested(int x) { return x < 0 ? -1 : x == 0 ? 0 : x < 10 ? 1 : 2; }

/* Two values chosen together: the order of the copies matters. */
static long long sorted_pair(long long a, long long b) {
  long long lo, hi;
  /* Equal inputs take the else arm, harmlessly; (3, 9) and (9, 3) both end as 9003. */
  if (a < b) { lo = a; hi = b; } else { lo = b; hi = a; }
  return hi * 1000 + lo;
}
static unsigned long long umin3(unsigned long long a, unsigned long long b, unsigned long long c) {
  unsigned long long m = a;
  if (b < m) m = b;
  if (c < m) m = c;
  return m;
}
/* Needs n of at least 1, since v[0] is read first. second holds the maximum that best replaced,
   not the second largest value: -5, 9, 9 ends with best 9, second -5, giving 85. */
static long long running_max(const long long *v, int n) {
  long long best = v[0], second = v[0];
  for (int i = 1; i < n; i++) {
    long long x = v[i];
    /* Must run before best is updated, or the old maximum would be lost. */
    second = x > best ? best : second;
    best = x > best ? x : best;
  }
  return best * 10 + second;
}

static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

static int clamp_loop(const int *v, int n, int lo, int hi) {
  int sum = 0;
  for (int i = 0; i < n; i++) {
    int x = v[i];
    /* Clamps the local copy, so the array keeps its values for the later calls. */
    if (x < lo) x = lo;
    else if (x > hi) x = hi;
    sum += x;
  }
  return sum;
}

static int max_loop(const int *v, int n) {
  int best = v[0], at = 0;
  for (int i = 1; i < n; i++) {
    best = v[i] > best ? v[i] : best;
    /* Compares with the best just updated, so a tie moves at to the later index. */
    at = v[i] == best ? i : at;
  }
  return best * 100 + at;
}

int main(void) {
  int v[12] = {5, -7, 12, 0, 99, -100, 3, 3, 42, 41, -1, 7};
  printf("pick_int=%d %d %d\n", pick_int(5, 3, 1), pick_int(3, 5, 1), pick_int(-2147483647, 0, 1));
  printf("pick_ll=%lld %lld\n", pick_ll(-5000000000LL, 7), pick_ll(9, 8));
  printf("pick_u=%u %u\n", pick_u(4000000000u, 1u), pick_u(0u, 1u));
  printf("pick_sc=%d %d %d\n", pick_sc(3), pick_sc(200), pick_sc(-129));
  printf("pick_us=%u %u\n", (unsigned)pick_us(70000), (unsigned)pick_us(0));
  printf("pick_d=%d %d\n", (int)(pick_d(1.5, 2.5) * 10), (int)(pick_d(-1.0, -3.0) * 10));
  printf("pick_f=%d %d\n", (int)(pick_f(1.25f, 2.0f) * 100), (int)(pick_f(3.0f, 2.0f) * 100));
  printf("pick_s=%s %s\n", pick_s(1), pick_s(0));
  printf("mixed=%lld %lld\n", mixed(1, -5, 7u), mixed(0, -5, 4294967295u));
  struct pair p = {1, 2}, q = {3, 4};
  struct pair r = pick_pair(0, p, q), s = pick_pair(1, p, q);
  printf("pair=%d %d %d %d\n", r.a, r.b, s.a, s.b);
  printf("nested=%d %d %d %d\n", nested(-4), nested(0), nested(7), nested(70));
  printf("fib=%d\n", fib(20));
  printf("clamp=%d %d\n", clamp_loop(v, 12, -5, 40), clamp_loop(v, 12, 0, 0));
  printf("max=%d\n", max_loop(v, 12));
  long long lv[6] = {-5, 9, 9, -20, 4000000000LL, 3};
  printf("sorted=%lld %lld %lld\n", sorted_pair(3, 9), sorted_pair(9, 3), sorted_pair(-4, -4));
  printf("umin3=%llu %llu %llu\n", umin3(5, 3, 4), umin3(18446744073709551615ULL, 7, 8), umin3(1, 2, 0));
  printf("running_max=%lld %lld\n", running_max(lv, 6), running_max(lv, 3));
  int acc = 0;
  /* Bit 2 of i picks the sign, on two's complement for negative i too: -20 & 4 is 4, so that pass
     adds -20 * 3 = -60. The total is -316. */
  for (int i = -20; i < 20; i++) acc += (i & 4 ? i : -i) * (i < 0 ? 3 : 5);
  printf("acc=%d\n", acc);
  return 0;
}
