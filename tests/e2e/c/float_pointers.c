/* Addresses of double and float locals: taken, passed and written through. */
#include <stdio.h>
/* Changes double and float locals through pointers, helper functions and a double pointer, then
   prints each variable itself, scaled to an integer, to show that the writes reached it. */
int printf(const char*, ...);

static void set_double(double* out, double value) { *out = value; }
static void scale_float(float* inout) { *inout = *inout * 4.0f; }
static double sum(const double* values, int count) {
  double total = 0.0;
  for (int i = 0; i < count; i++) total += values[i];
  return total;
}

int main(void) {
  double d = 0.0;
  float f = 1.5f;
  double* p = &d;
  *p = 2.5;
  printf("%d\n", (int)(d * 10));
  set_double(&d, 7.25);
  printf("%d\n", (int)(d * 100));
  scale_float(&f);
  printf("%d\n", (int)f);
  double pair[2] = {1.25, 2.5};
  /* Only pair[1] changes, from 2.5 to 3.5, so the sum prints as 475. */
  double* q = &pair[1];
  *q += 1.0;
  printf("%d\n", (int)(sum(pair, 2) * 100));
  double** pp = &p;
  **pp = -3.0;
  printf("%d\n", (int)d);
  return 0;
}
