/* Float values in XMM registers: many doubles live across calls (callee-saved
   XMM registers in caller and callee), int/double/float arguments in every
   register position and on the stack, float and double returns, and
   float-to-bool conversions (any value but zero is true); an operation reads
   a loaded value from memory only when nothing stores between. */
#include <stdio.h>

#define SHOW(label, x) printf("%s=%lld\n", label, (long long)((x) * 1000.0))

static int calls;

double mix4(double a, int b, double c, int d) { calls++; return a * b + c * d; }
double mix_rev(int a, double b, int c, double d) { calls++; return a - b + c - d; }
float fmix(float a, double b, float c, int d) { calls++; return a + (float)b * c + d; }
double many(double a, int b, float c, long long d, double e, int f, float g, double h) {
  calls++;
  return a + b * 2 + c * 3 + d * 4 + e * 5 + f * 6 + g * 7 + h * 8;
}

/* Holds ten doubles across a call to a function that itself holds many. */
double churn(double x) {
  double a = x + 1, b = x * 2, c = x - 3, d = x / 4, e = a * b, f = c * d, g = e - f, h = g + a;
  double i = h * 0.5, j = i + b;
  double r = mix4(a, 2, b, 3);
  return a + b + c + d + e + f + g + h + i + j + r;
}

double keep_across(double seed) {
  double v[6];
  double p = seed, q = seed * 1.5, s = seed - 0.25, t = seed * seed, u = 1 / (seed + 1), w = seed + 10;
  for (int k = 0; k < 6; k++) {
    v[k] = churn(p + k);
    p += q * 0.125; q -= s * 0.0625; s += t * 0.001; t *= 0.99; u += w * 0.01; w -= 0.5;
  }
  return v[0] + v[5] + p + q + s + t + u + w;
}

float half_of(float x) { return x / 2; }
double third_of(double x) { return x / 3; }

double dot(const double* a, const double* b, int n) {
  double s = 0;
  for (int k = 0; k < n; k++) s += a[k] * b[n - 1 - k];
  return s;
}

/* The loaded value must be the one before the store. */
double load_then_store(double* cell, double scale) {
  double old = *cell;
  *cell = 100.0;
  double later = *cell;
  return scale * old + later - old;
}

int truth(double x) { return (_Bool)x; }
int truthf(float x) { return (_Bool)x; }

int main(void) {
  SHOW("mix4", mix4(1.5, 2, 2.25, 3));
  SHOW("mix_rev", mix_rev(7, 0.5, 3, 1.25));
  SHOW("fmix", fmix(1.5f, 2.0, 0.25f, 4));
  SHOW("many", many(0.5, 1, 1.5f, 2, 2.5, 3, 3.5f, 4.5));
  SHOW("churn", churn(2.5));
  SHOW("keep_across", keep_across(1.25));
  SHOW("half_of", half_of(5.5f));
  SHOW("third_of", third_of(10.5));
  double xs[5] = {1.5, -2.25, 3.0, 0.125, 8.0}, ys[5] = {2.0, 0.5, -1.0, 4.0, 0.25};
  SHOW("dot", dot(xs, ys, 5));
  double cell = 2.5;
  SHOW("load_then_store", load_then_store(&cell, 3.0));
  SHOW("cell", cell);
  volatile double small = 0.5, zero = 0.0, negzero = -0.0, tiny = 1e-300;
  volatile float fsmall = 0.25f;
  printf("truth=%d %d %d %d %d %d\n", truth(small), truth(zero), truth(negzero), truth(tiny), truthf(fsmall),
         truthf(0.0f));
  printf("const_truth=%d %d %d\n", (_Bool)0.5, (_Bool)-0.25, (_Bool)0.0);
  printf("calls=%d\n", calls);
  return 0;
}
