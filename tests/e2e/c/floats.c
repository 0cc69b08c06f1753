/* Floating arithmetic in float and double: mixed operands, comparisons
   including NaN and signed zeros, conversions at the edges, many floating
   arguments passed in registers and on the stack, and floating returns. */
#include <stdio.h>

static double dsum(double a, double b, double c, double d, double e, double f, double g) {
  return a + b * 2 + c * 3 + d * 4 + e * 5 + f * 6 + g * 7;
}
static float fmix(int a, float b, double c, char d, float e, long long f) {
  return a + b + (float)c + d + e + f;
}
static double poly(double x) { return ((2 * x - 3) * x + 4) * x - 5; }
static float fabs_f(float v) { return v < 0 ? -v : v; }
static double sqrt_newton(double v) {
  double x = v;
  for (int i = 0; i < 30; i++) x = (x + v / x) / 2;
  return x;
}
static int fcmp(double a, double b) { return (a < b) * 1 + (a > b) * 2 + (a == b) * 4 + (a != b) * 8 + (a <= b) * 16 + (a >= b) * 32; }
#define MILLI(v) (long long)((v) * 1000)

int main(void) {
  double zero = 0.0;
  double nan = zero / zero;
  double inf = 1.0 / zero;
  double negz = -zero;
  printf("1: %d %d %d %d\n", fcmp(1, 2), fcmp(2, 1), fcmp(3, 3), fcmp(nan, 1));
  printf("2: %d %d %d %d\n", fcmp(nan, nan), nan == nan, nan != nan, !(nan < 1));
  printf("3: %d %d %d %d\n", inf > 1e308, -inf < -1e308, negz == 0, 1 / negz < 0);
  float fz = 0.0f, fnegz = -fz;
  double back = -negz, diff = 2.5 - 2.5;
  printf("3b: %d %d %d %d\n", 1 / fnegz < 0, 1 / back > 0, 1 / -diff < 0, 1 / -(-fz) > 0);
  printf("4: %lld %lld\n", MILLI(dsum(1, 2, 3, 4, 5, 6, 7)), MILLI(fmix(1, 2.5f, 3.25, 4, 0.125f, 100)));
  printf("5: %lld %lld %lld\n", MILLI(poly(1.5)), MILLI(poly(-2)), MILLI(sqrt_newton(2)));
  float f = 0.1f;
  double d = 0.1;
  printf("6: %d %d %d\n", f == d, (double)f == d, f == (float)d);
  float acc = 0;
  for (int i = 0; i < 10; i++) acc += 0.1f;
  double dacc = 0;
  for (int i = 0; i < 10; i++) dacc += 0.1;
  printf("7: %d %d %lld %lld\n", acc == 1.0f, dacc == 1.0, MILLI(acc), MILLI(dacc));
  /* Conversions toward zero and of large values. */
  double vals[6] = {2.9, -2.9, 0.5, -0.5, 1e10, -1e10};
  for (int i = 0; i < 6; i++) printf("%lld ", (long long)vals[i]);
  printf("\n");
  printf("8: %d %d %u\n", (int)2147483647.0, (int)-2147483648.0, (unsigned)4294967295.0);
  printf("9: %d %d\n", (unsigned char)200.7, (short)-1234.9);
  /* Float arithmetic rounds to float. */
  float big = 16777216.0f;
  float bigger = big + 1.0f;
  printf("10: %d %lld\n", bigger == big, (long long)(big + 2.0f));
  float third = 1.0f / 3.0f;
  printf("11: %lld %lld\n", MILLI(third * 3.0f), (long long)(third * 1e9));
  /* Compound operators and increments on floating values. */
  double g = 1.5;
  g++;
  g *= g;
  g -= 0.25;
  ++g;
  float h = 2.0f;
  h /= 8;
  h--;
  printf("12: %lld %lld\n", MILLI(g), MILLI(h));
  printf("13: %lld %lld\n", MILLI(fabs_f(-3.5f)), MILLI(-fabs_f(2.25f)));
  /* Mixed integer and floating comparisons. */
  int i = 3;
  unsigned u = 4000000000u;
  long long ll = -9000000000ll;
  printf("14: %d %d %d %d\n", i < 3.5, u > 3.9e9, ll < -8.9e9, i == 3.0f);
  /* Conditionals and logic on floating values. */
  double tiny = 1e-300;
  printf("15: %d %d %d %d\n", !tiny, tiny && 1, zero || 0, nan ? 1 : 0);
  /* Floating values in arrays and structures. */
  struct { float x; double y; float z; } s = {1.5f, 2.5, 3.5f};
  s.x += s.z;
  s.y *= s.x;
  printf("16: %lld %lld %d\n", MILLI(s.x), MILLI(s.y), (int)sizeof s);
  double arr[4] = {4, 3, 2, 1};
  double prod = 1;
  for (double *p = arr; p < arr + 4; p++) prod *= *p + 0.5;
  printf("17: %lld\n", MILLI(prod));
  return 0;
}
