/* Complex values across calls, as the Windows x64 convention passes them
   and mingw gcc builds them: float _Complex in one register or stack slot
   (result in rax), double _Complex as the address of a copy the caller
   makes (result through the hidden pointer). This program calls gcc's
   functions (peer.gcc.c), gcc's code calls this program's back, and calls
   within this program give the values too: conversions at the call, a
   callee that changes its copy, function pointers, variadic arguments,
   calls nested in arguments and in expressions. */
#include <stdio.h>

#define CF(re, im) __builtin_complex((float)(re), (float)(im))
#define CD(re, im) __builtin_complex((double)(re), (double)(im))

float _Complex g_fmul(float _Complex a, float _Complex b);
double _Complex g_dmix(int k, float _Complex f, double _Complex d, double x);
double _Complex g_dstack(int a, int b, int c, int d, float _Complex f, double _Complex z, float _Complex g);
double _Complex g_dclobber(double _Complex z);
double g_va(int n, ...);
unsigned long long g_call_back(float _Complex (*turn)(float _Complex));

static void show(const char *label, double _Complex z) {
  printf("%s=%d,%d\n", label, (int)(__real__ z * 100), (int)(__imag__ z * 100));
}

static void showf(const char *label, float _Complex z) {
  printf("%s=%d,%d\n", label, (int)(__real__ z * 100), (int)(__imag__ z * 100));
}

/* Multiplies by i. */
float _Complex k_fturn(float _Complex z) { return __builtin_complex(-__imag__ z, __real__ z); }

double _Complex k_dmix(int k, float _Complex f, double _Complex d, double x) { return d * k + f + x; }

double _Complex k_dstack(int a, int b, int c, int d, float _Complex f, double _Complex z, float _Complex g) {
  return z * (a + b + c + d) + f - g;
}

double _Complex k_dclobber(double _Complex z) {
  z = 100 - 100 * __builtin_complex(0.0, 1.0);
  return z * 2;
}

float _Complex k_fclobber(float _Complex z) {
  __real__ z = 9;
  return z + z;
}

/* A real value returned where a complex one is the result, and a
   conditional one. */
double _Complex k_real(int n) { return n * 0.5; }
double _Complex k_pick(int which, double _Complex a, double _Complex b) { return which ? a : b; }
float _Complex k_fpick(int which, float _Complex a, float _Complex b) {
  if (which) return a;
  return b;
}

/* long double is double here, so long double _Complex travels as double _Complex does. */
long double _Complex k_ldswap(long double _Complex z) { return __builtin_complex(__imag__ z, __real__ z); }

/* A double _Complex result through the hidden pointer, recursively. */
double _Complex k_power(double _Complex z, int n) { return n == 0 ? 1 : z * k_power(z, n - 1); }

/* Complex values given where a real one is wanted: the real part, and
   for _Bool whether either part is non-zero. */
static double k_re(double x) { return x; }
static double k_back(double _Complex z) { return z; }
static _Bool k_nonzero(float _Complex z) { return z; }

static float _Complex apply(float _Complex (*f)(float _Complex), float _Complex z) { return f(z); }
static double _Complex apply_d(double _Complex (*f)(double _Complex), double _Complex z) { return f(z); }

int main(void) {
  /* gcc's functions called from here. */
  showf("g_fmul", g_fmul(CF(1.5f, 2.0f), CF(2.0f, -1.0f)));
  show("g_dmix", g_dmix(3, CF(0.25f, -1.0f), CD(2.0, 4.0), 0.5));
  show("g_dstack", g_dstack(1, 2, 3, 4, CF(1.0f, 1.0f), CD(0.5, -0.5), CF(2.0f, 3.0f)));
  double _Complex keep = CD(7.0, 8.0);
  show("g_dclobber", g_dclobber(keep));
  show("g_dclobber.keep", keep);
  /* Conversions at the call: an int and a double to complex parameters,
     a double _Complex to a float _Complex one. */
  show("g_dmix.converted", g_dmix(2, 3, 1.5, 0.25));
  double _Complex wide = CD(0.5, 1.5);
  showf("g_fmul.narrowed", g_fmul(wide, 2));
  float _Complex vf = CF(1.0f, 2.0f);
  double _Complex vd = CD(3.0, -1.0);
  printf("g_va=%d\n", (int)g_va(3, 1, vf, 2, vd, 1, 0.5f * vf));
  /* gcc's code calls this program's functions back. */
  printf("g_call_back=%llu\n", g_call_back(k_fturn));

  /* This program's own functions. */
  showf("k_fturn", k_fturn(CF(1.5f, 2.0f)));
  show("k_dmix", k_dmix(3, CF(0.25f, -1.0f), CD(2.0, 4.0), 0.5));
  show("k_dstack", k_dstack(1, 2, 3, 4, CF(1.0f, 1.0f), CD(0.5, -0.5), CF(2.0f, 3.0f)));
  show("k_dclobber", k_dclobber(keep));
  show("k_dclobber.keep", keep);
  float _Complex fkeep = CF(1.0f, 1.0f);
  showf("k_fclobber", k_fclobber(fkeep));
  showf("k_fclobber.keep", fkeep);
  show("k_real", k_real(5));
  show("k_pick.1", k_pick(1, CD(1.0, 2.0), CD(3.0, 4.0)));
  show("k_pick.0", k_pick(0, CD(1.0, 2.0), CD(3.0, 4.0)));
  showf("k_fpick.0", k_fpick(0, 1.0f, CF(0.0f, 2.0f)));
  show("k_ldswap", k_ldswap(CD(1.25, 2.5)));
  show("k_power", k_power(CD(1.0, 1.0), 5));
  /* Results used straight in expressions and as arguments. */
  show("nested", k_dmix(1, k_fturn(k_fturn(CF(0.5f, 0.25f))), k_dclobber(k_real(2)), 0));
  show("sum", k_real(3) + k_dclobber(0) * k_fturn(1));
  float _Complex chain = g_fmul(k_fturn(2.0f), g_fmul(CF(1.0f, 1.0f), CF(1.0f, -1.0f)));
  showf("chain", chain);
  double back = __real__ k_pick(1, 6.5, 0) + __imag__ k_fturn(4);
  printf("parts=%d\n", (int)(back * 10));
  /* Complex results and arguments converted to real types. */
  double as_real = k_dmix(1, CF(0.5f, 9.0f), CD(1.0, 9.0), 0);
  int as_int;
  as_int = k_fturn(CF(1.0f, -7.0f));
  _Bool as_bool = k_real(0), as_bool_imag = k_fturn(CF(0.0f, 0.0f)) + CF(0.0f, 1.0f);
  printf("to_real=%d,%d,%d,%d,%d\n", (int)(as_real * 10), as_int, as_bool, as_bool_imag, (int)(double)k_real(7));
  printf("to_real.calls=%d,%d,%d,%d\n", (int)(k_re(CD(1.5, 2.0)) * 10), (int)(k_back(CD(-2.5, 1.0)) * 10),
         k_nonzero(CF(0.0f, 1.0f)), k_nonzero(0));
  /* Through function pointers. */
  showf("apply", apply(k_fturn, CF(3.0f, -2.0f)));
  float _Complex (*gcc_fn)(float _Complex, float _Complex) = g_fmul;
  showf("pointer.gcc", gcc_fn(-1.0f, CF(0.5f, 0.5f)));
  show("apply_d", apply_d(k_dclobber, 1));
  return 0;
}
