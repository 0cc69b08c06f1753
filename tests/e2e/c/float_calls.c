/* Floating values that stay live across calls: many doubles and floats
   held over calls of our own functions, of C library functions and of
   callbacks the library makes, and long floating expressions mixing
   calls and arithmetic. */
#include <stdio.h>
#include <stdlib.h>
#include <math.h>

static double scale_by;
static double twice(double v) { return v * 2; }
static float third(float v) { return v / 3; }
static double churn(double a, double b) {
  double x = a * b, y = a - b, z = a / (b + 1), w = x + y + z;
  return w * 0.5;
}
static int compare_doubles(const void *pa, const void *pb) {
  double a = *(const double *)pa * scale_by, b = *(const double *)pb * scale_by;
  double t1 = a * 3 + 1, t2 = b * 3 + 1, t3 = t1 - t2;
  return (t3 > 0) - (t3 < 0);
}
#define MILLI(v) (long long)((v) * 1000 + ((v) < 0 ? -0.5 : 0.5))

int main(void) {
  double a = 1.5, b = 2.25, c = -3.125, d = 4.0, e = 0.1, f = 6.5, g = 7.75, h = -8.5;
  float fa = 1.25f, fb = 2.5f, fc = 3.75f;
  double r1 = twice(a) + churn(b, c);
  double r2 = a + b + c + d + e + f + g + h + fa + fb + fc;
  double r3 = pow(a, 2) + floor(g) + twice(third(fc));
  printf("1: %lld %lld %lld\n", MILLI(r1), MILLI(r2), MILLI(r3));
  printf("2: %lld %lld %lld %lld\n", MILLI(a * b), MILLI(c * d), MILLI(e + f), MILLI(g - h));
  double vals[6] = {3.5, -1.25, 9.0, 0.5, -7.75, 2.0};
  scale_by = 1.0;
  qsort(vals, 6, sizeof vals[0], compare_doubles);
  printf("3: %lld %lld %lld %lld\n", MILLI(vals[0]), MILLI(vals[5]), MILLI(a + h), MILLI(fa * fc));
  double long_expr = twice(a) * churn(c, d) - twice(b) / (twice(e) + 1) + churn(f, g) * (h + twice(c)) -
                     pow(d, 0.5) * third(fb) + exp(0) * log(1) + floor(-e);
  printf("4: %lld\n", MILLI(long_expr));
  double acc = 0;
  for (int i = 0; i < 10; i++) acc += churn(i * 0.5, a) + twice(acc * 0.01);
  printf("5: %lld %lld %lld\n", MILLI(acc), MILLI(a + b + c + d), MILLI(e + f + g + h));
  return 0;
}
