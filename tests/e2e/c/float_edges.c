/* Floating point corners: truth values, mixed-type conditionals, static
   initializers, narrowing between float and double, small records of
   floats by value, function pointers and unsigned 32-bit sources. */
#include <stdio.h>

/* Exercises floating-point corner cases and prints the outcomes as integers, so the output doesn't
   depend on how floats are formatted. MILLI turns a value into thousandths, rounding halves away
   from zero, and evaluates its argument twice, so calls inside it run twice. The small helpers
   pass records, mixed arguments and a function pointer through calls, and main feeds them values
   whose results are exact or sit close to a known rounding limit. */
#define MILLI(v) (long long)((v) * 1000.0 + ((v) < 0 ? -0.5 : 0.5))

struct one_f { float v; };
struct one_d { double v; };
struct three_f { float x, y, z; };

static float gf = 2.5f;
static double gd = -1e-3;
static float gfa[4] = { 1, 2.5f, -3, 0.1f };
static double gda[] = { 1e10, -2.5, 0.25 };
static const double scale = 1000;

static struct one_f wrap_f(float v) { struct one_f r; r.v = v * 2; return r; }
static struct one_d wrap_d(double v) { struct one_d r; r.v = v / 2; return r; }
static struct three_f cross(struct three_f a, struct three_f b) {
  struct three_f r;
  r.x = a.y * b.z - a.z * b.y;
  r.y = a.z * b.x - a.x * b.z;
  r.z = a.x * b.y - a.y * b.x;
  return r;
}
static double apply(double (*f)(double, int), double v, int n) { return f(v, n); }
static double scale_by(double v, int n) { return v * n; }
static float fmin3(float a, float b, float c) { float m = a < b ? a : b; return m < c ? m : c; }
/* The implicit conversion drops the fraction toward zero, so -7.9 gives -7. */
static int to_int(float v) { return v; }
static float from_int(int v) { return v; }
/* Alternating signs make the result depend on argument positions; the call in main yields 5.75. */
static double many(float a, float b, float c, float d, float e, float f, double g, int h, float i) {
  return a - b + c - d + e - f + g - h + i;
}

int main(void) {
  double z = 0.0, one = 1.0;
  float fz = 0.0f, fhalf = 0.5f;
  /* Truth values. */
  printf("t1: %d %d %d %d\n", !z, !one, z || fhalf, one && fz);
  int count = 0;
  if (fhalf) count++;
  if (z) count += 10;
  /* fhalf doubles from 0.5 to 4 in three passes, so count ends at 301. */
  while (fhalf < 4) { fhalf *= 2; count += 100; }
  printf("t2: %d\n", count);
  /* Negating zero gives -0.0, which still counts as false. */
  printf("t3: %d %d\n", one ? 7 : 8, -z ? 7 : 8);
  /* Mixed arms and comparisons with integers. */
  int k = 3;
  double m = k > 2 ? 1.5 : k;
  /* The int arm is converted to double because the other arm is a double, so m2 is 3.0. */
  double m2 = k > 5 ? 1.5 : k;
  printf("c1: %lld %lld\n", MILLI(m), MILLI(m2));
  printf("c2: %d %d %d %d\n", gf == 2.5, gf > 2, 3 == 3.0f, -1 < 0.5);
  unsigned u = 4000000000u;
  printf("c3: %d %d\n", u > 3.9e9, (double)u == 4e9);
  /* Static initializers. */
  printf("s1: %lld %lld %lld %lld\n", MILLI(gf), MILLI(gd), MILLI(gfa[1] + gfa[3]), MILLI(gfa[2]));
  printf("s2: %lld %lld %d\n", (long long)gda[0], MILLI(gda[1] + gda[2]), (int)(sizeof gda / sizeof gda[0]));
  printf("s3: %lld\n", MILLI(gd * scale));
  /* Narrowing and widening. */
  double precise = 0.1;
  /* 0.1 loses bits as a float and widening can't restore them, so back differs from precise by
     about 1.49e-9. */
  float narrowed = precise;
  double back = narrowed;
  printf("n1: %d %d\n", back == precise, (float)back == narrowed);
  printf("n2: %lld\n", (long long)((back - precise) * 1e12));
  float huge = 1e30f;
  /* 1e60 is beyond the float range, so prod becomes infinity, while the double product on the next
     lines stays finite. */
  float prod = huge * huge;
  printf("n3: %d %d\n", prod > 1e38f, (double)huge * huge < 1e61);
  unsigned int big_u = 4294967295u;
  /* A float has 24 significant bits, so 4294967295 rounds up to 4294967296; the double keeps it
     exactly. */
  float fu = big_u;
  double du = big_u;
  printf("n4: %lld %lld\n", (long long)fu, (long long)du);
  unsigned int mid_u = 2147483649u;
  printf("n5: %lld %lld\n", (long long)(double)mid_u, (long long)(float)mid_u);
  /* This is 2^53 + 1, the first positive integer a double can't hold; it rounds to
     9007199254740992. */
  long long l53 = 9007199254740993LL;
  printf("n6: %lld %lld\n", (long long)(double)l53, (long long)(float)l53);
  printf("n7: %u %u %d\n", (unsigned)(double)3000000000u, (unsigned)4294967295.0, (int)-2147483648.0);
  /* Doubles near 2^63 are 2048 apart and the low part is 1025, just over half, so the double
     rounds up to 9223372036854777856. The lowest bit decides this, as 1024 would be a tie. */
  unsigned long long u64 = 0x8000000000000401ULL;
  printf("n8: %llu %llu\n", (unsigned long long)(double)u64, (unsigned long long)(float)u64);
  printf("n9: %d %d %d\n", to_int(-7.9f), to_int(7.9f), (int)from_int(-12345678));
  /* 2^24 + 1 is a tie between two floats and goes to the even one, 16777216. */
  printf("n10: %lld\n", (long long)from_int(16777217));
  /* Records of floats by value. */
  struct one_f a = wrap_f(1.25f);
  struct one_d b = wrap_d(-5.0);
  printf("r1: %lld %lld\n", MILLI(a.v), MILLI(b.v));
  struct three_f i = { 1, 0, 0 }, j = { 0, 1, 0 };
  struct three_f kk = cross(i, j);
  /* The cross product of z and x is y, so w is (0, 1, 0). */
  struct three_f w = cross(kk, i);
  printf("r2: %lld %lld %lld / %lld %lld %lld\n", MILLI(kk.x), MILLI(kk.y), MILLI(kk.z), MILLI(w.x), MILLI(w.y), MILLI(w.z));
  /* Calls. */
  printf("f1: %lld %lld\n", MILLI(apply(scale_by, 2.5, 3)), MILLI(apply(scale_by, -0.25, 7)));
  printf("f2: %lld %lld\n", MILLI(fmin3(3, -1.5f, 2)), MILLI(fmin3(0.25f, 0.5f, 0.125f)));
  printf("f3: %lld\n", MILLI(many(1, 2, 3, 4, 5, 6, 7.5, 8, 9.25f)));
  double (*fp)(double, int) = scale_by;
  printf("f4: %lld\n", MILLI(fp(1.5, 4) + (*fp)(0.5, 2)));
  /* Loops and accumulations at both precisions. */
  float fs = 0;
  double ds = 0;
  for (int n = 1; n <= 1000; n++) {
    fs += 1.0f / n;
    ds += 1.0 / n;
  }
  printf("l1: %lld %lld %d\n", MILLI(fs), MILLI(ds), fs == ds);
  double x = 1;
  /* Newton's step for the square root of 2 converges well within six passes from 1. */
  for (int n = 0; n < 6; n++) x = x - (x * x - 2) / (2 * x);
  printf("l2: %lld %d\n", (long long)(x * 1e12), x * x - 2 < 1e-15 && x * x - 2 > -1e-15);
  double neg0 = -0.0;
  /* Comparison can't tell -0.0 from 0, but dividing by it gives negative infinity. */
  printf("l3: %d %d %d\n", neg0 == 0, 1 / neg0 < 0, 1 / (0.0 * -1) < 0);
  return 0;
}
