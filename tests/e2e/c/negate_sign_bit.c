/* Unary minus of a floating value flips its sign bit for every value, a
   NaN's included, at run time as in a constant: the bits of -x are x's
   with the top bit changed, for doubles and floats, read from variables,
   from memory and from constants. */
#include <stdio.h>
#include <string.h>

static unsigned long long double_bits(double d) {
  unsigned long long u;
  memcpy(&u, &d, sizeof u);
  return u;
}

static unsigned float_bits(float f) {
  unsigned u;
  memcpy(&u, &f, sizeof u);
  return u;
}

static double negated(double x) { return -x; }
static float negated_float(float x) { return -x; }
static double negated_at(const double *values, int i) { return -values[i]; }

int main(void) {
  volatile double zero = 0.0;
  double nan = zero / zero;  /* the default NaN of x86, sign bit set */
  double values[] = {nan, -nan, 0.0, -0.0, 1.5, -2.25, 1e308, -1e-310};
  for (int i = 0; i < 8; ++i)
    printf("double %d: %llx -> %llx %llx\n", i, double_bits(values[i]), double_bits(negated(values[i])),
           double_bits(negated_at(values, i)));
  float fvalues[] = {(float)nan, (float)-nan, 0.0f, -0.0f, 3.5f};
  for (int i = 0; i < 5; ++i)
    printf("float %d: %x -> %x\n", i, float_bits(fvalues[i]), float_bits(negated_float(fvalues[i])));
  printf("constant: %llx %llx\n", double_bits(-(0.0 / 0.0)), double_bits(-(-(0.0 / 0.0))));
  double x = nan;
  x = -x;
  printf("in place: %llx\n", double_bits(x));
  return 0;
}
