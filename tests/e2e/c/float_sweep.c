/* Floating point through a whole program: arithmetic, conversions with every
   integer type, float rounding, constant forms, library formatting through
   sprintf, math functions, and floats passed, returned and stored. */
#include <stdio.h>
#include <math.h>

/* msvcrt.dll's, which our stdio.h does not declare. */
int sprintf(char *buffer, const char *format, ...);

/* Sends floating values through arithmetic, integer conversions, math calls, records and compound
   assignments, and prints each result. Most results go through show, which formats one double in
   five ways so that precision, width, alignment and sign handling are checked together;
   comparisons and integer results are printed directly. The helpers mix int, float, double and
   record parameters, with main supplying their inputs and combining what they return. */
struct point { float x; double y; int tag; };
struct pair { float a, b; };

/* Distinct power-of-two weights make a misplaced argument visible; the call in main gives 1 + 5 +
   1 + 24 - 16 + 16 + 128 = 159. */
static double mix(int a, double b, float c, long long d, double e, float f, int g) {
  return a + b * 2 + c * 4 + d * 8 + e * 16 + f * 32 + g * 64;
}
static float fhalf(float v) { return v / 2; }
static double dsum(double a, double b, double c, double d, double e, double f) {
  return a + b + c + d + e + f;
}
static struct pair swap_pair(struct pair p) { struct pair q; q.a = p.b; q.b = p.a; return q; }
static struct point make_point(float x, double y, int tag) {
  struct point p; p.x = x; p.y = y; p.tag = tag; return p;
}
/* NaN fails both comparisons and so returns 0, like zero. */
static int classify(double v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

static void show(const char *label, double v) {
  char buf[1024];
  sprintf(buf, "%f|%.3f|%10.3f|%-10.2f|%+f", v, v, v, v, v);
  printf("%s: %s\n", label, buf);
}

int main(void) {
  /* Arithmetic and comparisons. */
  double a = 1.5, b = -2.25;
  float fa = 0.1f, fb = 0.2f;
  show("a1", a + b);
  show("a2", a * b);
  show("a3", a / b);
  show("a4", b - a);
  show("a5", -b);
  printf("c1: %d %d %d %d %d %d\n", a > b, a < b, a == 1.5, a != b, a >= 1.5, b <= -2.25);
  /* The float sum rounds to the same value as 0.3f, but the double sum of 0.1 and 0.2 misses 0.3
     in its last bit. */
  printf("c2: %d %d %d\n", fa + fb == 0.3f, 0.1 + 0.2 == 0.3, (double)(fa + fb) == 0.1f + 0.2f);
  /* 1e-300 is below the float range, so it counts as positive only while it stays a double. */
  printf("c3: %d %d %d\n", classify(-0.5), classify(0.0), classify(1e-300));
  /* Float vs double precision. */
  float third_f = 1.0f / 3.0f;
  double third_d = 1.0 / 3.0;
  show("p1", third_f);
  show("p2", third_d);
  printf("p3: %d %d\n", (double)third_f == third_d, third_f == (float)third_d);
  /* This is 2^24, where neighbouring floats are 2 apart, so adding 1.0f changes nothing; in double
     the sum is exact. */
  float big_f = 16777216.0f;
  printf("p4: %d %d\n", big_f + 1.0f == big_f, (double)big_f + 1.0 == big_f);
  float acc = 0;
  for (int i = 0; i < 10; i++) acc += 0.1f;
  show("p5", acc);
  /* Conversions to integers. */
  double neg = -3.99, pos = 3.99;
  /* Conversion drops the fraction toward zero, so -3.99 gives -3 and -0.5 gives 0. */
  printf("i1: %d %d %d %d\n", (int)neg, (int)pos, (int)-0.5, (int)2147483647.0);
  printf("i2: %d %d %u %u\n", (signed char)100.7, (short)-30000.9, (unsigned char)200.5, (unsigned short)65535.0);
  /* The long long constant is already rounded to -9007199254740992 as a double before the cast. */
  printf("i3: %ld %lu %lld\n", (long)-123456.7, (unsigned long)4000000000.0, (long long)-9007199254740993.0);
  /* These values are at or above 2^63, outside the signed 64-bit range, and the last is the
     largest double below 2^64. */
  printf("i4: %llu %llu %llu\n", (unsigned long long)1e19, (unsigned long long)9223372036854775808.0,
         (unsigned long long)18446744073709549568.0);
  printf("i5: %u %llu\n", (unsigned)3000000000.0, (unsigned long long)(float)1e10f);
  /* Conversions from integers. */
  unsigned long long ubig = 18446744073709551615ULL;
  unsigned long long uhalf = 9223372036854775809ULL;
  /* The constant 9223372036854775808 doesn't fit long long, so the minimum is reached by
     subtracting one. */
  long long smin = -9223372036854775807LL - 1;
  unsigned int umax = 4294967295u;
  int imin = -2147483647 - 1;
  /* The nearest double to 2^64 - 1 is 2^64 itself, so the printed value is one higher than ubig. */
  show("f1", (double)ubig);
  show("f2", (double)uhalf);
  show("f3", (double)smin);
  show("f4", (double)umax);
  show("f5", (double)imin);
  show("f6", (float)ubig);
  show("f7", (float)16777217);
  /* Each narrow value keeps its own sign when widened: 250 - 5 - 7 + 60000 = 60238. */
  show("f8", (double)(unsigned char)250 + (double)(signed char)-5 + (short)-7 + (unsigned short)60000);
  unsigned long long odd = 9007199254740993ULL;
  show("f9", (double)odd);
  long long sodd = -9007199254740993LL;
  show("f10", (double)sodd);
  /* Constants in many forms. */
  show("k1", 1e3 + 2.5e-1 + .5 + 5. + 1E2);
  /* The exponent after p is a power of two, so these are 16, 3 and 10.5. */
  show("k2", 0x1p4 + 0x1.8p1 + 0xA.8p0);
  show("k3", 1.5f + 2.5F + 3.0L);
  show("k4", 1e-5);
  show("k5", 123456789.123456789);
  show("k6", -0.000001234);
  show("k7", 1e15);
  printf("k8: %d %d\n", (int)sizeof(1.0f), (int)sizeof(1.0));
  /* Math functions. */
  show("m1", pow(2.0, 0.5));
  show("m2", floor(-7.25) + floor(7.75) * 100);
  /* floor goes down, not toward zero: -2.5 becomes -3, giving 30 + 2 = 32. */
  show("m3", -floor(-2.5) * 10 + floor(2.5));
  show("m4", pow(2.0, 0.5) * pow(3.0, 3) + pow(10.0, -3));
  show("m5", exp(1.0) + exp(-1.0));
  show("m6", log(100.0) / log(10.0));
  show("m7", log(exp(3.5)) + pow(fhalf(9.0f), 2));
  /* NaN and infinity comparisons. */
  double zero = 0.0;
  double inf = 1.0 / zero;
  double nan = zero / zero;
  /* NaN is unordered, so every comparison here is false except the inequality. */
  printf("n1: %d %d %d %d\n", nan == nan, nan != nan, nan < 1, nan > 1);
  /* Infinity minus infinity is NaN, so the last comparison is false. */
  printf("n2: %d %d %d %d\n", inf > 1e308, -inf < -1e308, inf == inf, inf - inf == inf - inf);
  printf("n3: %d %d %d\n", !(nan >= 0), nan <= nan, (nan < 0) || (nan >= 0));
  /* Calls with mixed arguments. */
  show("g1", mix(1, 2.5, 0.25f, 3, -1.0, 0.5f, 2));
  show("g2", fhalf(5.0f));
  show("g3", dsum(1, 2.5f, 3, 4.25, 5, 6));
  struct pair pr = { 1.25f, -8.5f };
  struct pair sw = swap_pair(pr);
  /* After the swap a is -8.5 and b is 1.25, giving -848.75. */
  show("g4", sw.a * 100 + sw.b);
  struct point pt = make_point(2.5f, -1.0 / 8, 9);
  show("g5", pt.x + pt.y + pt.tag);
  /* Arrays and structs. */
  float fs[5] = { 1.5f, -2.0f, 3.25f, 0.125f, 100.0f };
  double ds[4];
  for (int i = 0; i < 4; i++) ds[i] = fs[i] * fs[i + 1];
  double total = 0;
  for (int i = 0; i < 4; i++) total += ds[i];
  show("s1", total);
  struct point pts[3] = { { 1.0f, 2.0, 1 }, { -1.0f, 0.5, 2 }, { 0.25f, 1e10, 3 } };
  double dot = 0;
  for (int i = 0; i < 3; i++) dot += pts[i].x * pts[i].y * pts[i].tag;
  /* The terms are 2, -1 and 7.5e9, so the small ones survive only if the sum is kept in double. */
  show("s2", dot);
  pts[1].x *= 3; pts[1].y /= 5; pts[1].tag += 1;
  show("s3", pts[1].x + pts[1].y + pts[1].tag);
  /* Compound assignments mixing ints and floats. */
  int n = 10;
  /* The product is computed in double and then truncated back to int, so n becomes 25; adding 0.75
     afterwards leaves it at 25. */
  n *= 2.5;
  n += 0.75;
  float g = 3;
  g /= 2;
  g -= n;
  unsigned u = 7;
  /* 7 * 1.5 is 10.5, stored as 10. */
  u *= 1.5;
  printf("x1: %d %u\n", n, u);
  show("x2", g);
  double d2 = 1;
  for (int i = 0; i < 20; i++) d2 = d2 * 1.5 - i;
  show("x3", d2);
  /* Increment and decrement on floating values. */
  double dd = 0.5;
  float ff = -0.5f;
  /* Prefix and postfix forms each move the value by exactly 1.0, leaving dd at 2.5 and ff at -2.5. */
  dd++; ++dd; ff--; --ff;
  show("x4", dd * 10 + ff);
  return 0;
}
