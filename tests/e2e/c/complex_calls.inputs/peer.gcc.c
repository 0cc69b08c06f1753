/* mingw gcc's side of the complex calls: functions taking and giving
   float _Complex (one register or stack slot) and double _Complex (the
   address of the caller's copy; the result through the hidden pointer),
   a variadic reader of both, and calls back into the other compiler. */
#include <stdarg.h>

float _Complex k_fturn(float _Complex z);
double _Complex k_dmix(int k, float _Complex f, double _Complex d, double x);
double _Complex k_dstack(int a, int b, int c, int d, float _Complex f, double _Complex z, float _Complex g);
double _Complex k_dclobber(double _Complex z);

/* The product written out by parts: a * b would call libgcc's __mulsc3. */
float _Complex g_fmul(float _Complex a, float _Complex b) {
  return __builtin_complex(__real__ a * __real__ b - __imag__ a * __imag__ b,
                           __real__ a * __imag__ b + __imag__ a * __real__ b);
}

double _Complex g_dmix(int k, float _Complex f, double _Complex d, double x) { return d * k + f + x; }

/* Past the four register places: f and g in stack slots, z's copy's address in one. */
double _Complex g_dstack(int a, int b, int c, int d, float _Complex f, double _Complex z, float _Complex g) {
  return z * (a + b + c + d) + f - g;
}

/* Changes its parameter: the caller's object must keep its value. */
double _Complex g_dclobber(double _Complex z) {
  __real__ z = 100;
  __imag__ z = -100;
  return z * 2;
}

/* Variadic: a float _Complex comes in one slot, a double _Complex as an address. */
double g_va(int n, ...) {
  va_list ap;
  double sum = 0;
  va_start(ap, n);
  for (int i = 0; i < n; ++i) {
    if (va_arg(ap, int) == 1) {
      float _Complex f = va_arg(ap, float _Complex);
      sum = sum * 10 + __real__ f + 2 * __imag__ f;
    } else {
      double _Complex d = va_arg(ap, double _Complex);
      sum = sum * 10 + __real__ d + 2 * __imag__ d;
    }
  }
  va_end(ap);
  return sum;
}

/* Calls back into the other compiler's functions, by name and through a pointer. */
unsigned long long g_call_back(float _Complex (*turn)(float _Complex)) {
  float _Complex t = k_fturn(1.5f + 2.0fi);
  float _Complex u = turn(-3.0f + 0.5fi);
  double _Complex m = k_dmix(3, 0.25f - 1.0fi, 2.0 + 4.0i, 0.5);
  double _Complex s = k_dstack(1, 2, 3, 4, 1.0f + 1.0fi, 0.5 - 0.5i, 2.0f + 3.0fi);
  double _Complex keep = 7.0 + 8.0i;
  double _Complex c = k_dclobber(keep);
  unsigned long long r = 0;
  r = r * 1000 + (long long)(__real__ t * 4) + 100;
  r = r * 1000 + (long long)(__imag__ t * 4) + 100;
  r = r * 1000 + (long long)(__real__ u * 4) + 100;
  r = r * 1000 + (long long)(__imag__ u * 4) + 100;
  r = r * 1000 + (long long)(__real__ m * 4) + 100;
  r = r * 1000 + (long long)(__imag__ m * 4) + 100;
  r = r * 100 + (long long)(__real__ s * 2) + 50;
  r = r * 100 + (long long)(__imag__ s * 2) + 50;
  return r * 10 + (__real__ keep == 7 && __imag__ keep == 8 && __real__ c == 200 && __imag__ c == -200);
}
