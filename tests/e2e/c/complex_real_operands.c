/* Complex arithmetic at the edges of the range: a quotient of huge or tiny
   operands is scaled, not overflowed (a / a is 1 for a = 1e300 + 1e300i and
   for 1e-300 + 1e-300i); a real operand stays real (z / r is x/r + (y/r)i,
   z * r is xr + (yr)i, and z + r, r - z keep the sign of a zero imaginary
   part); unary minus flips both signs. Float, double and long double
   (double here). Each result prints as the bits of its parts. */
#include <stdio.h>
#include <string.h>

static void bits(const char *label, double re, double im) {
  unsigned long long r, i;
  memcpy(&r, &re, sizeof r);
  memcpy(&i, &im, sizeof i);
  printf("%s = %llx %llx\n", label, r, i);
}

static void fbits(const char *label, float re, float im) {
  unsigned r, i;
  memcpy(&r, &re, sizeof r);
  memcpy(&i, &im, sizeof i);
  printf("%s = %x %x\n", label, r, i);
}

#define D(label, e) do { double _Complex v_ = (e); bits(label, __real__ v_, __imag__ v_); } while (0)
#define F(label, e) do { float _Complex v_ = (e); fbits(label, __real__ v_, __imag__ v_); } while (0)

/* Operands the compiler cannot see through. */
static volatile double huge = 1e300;
static volatile double tiny = 1e-300;
static volatile double zero = 0.0;
static volatile double one = 1.0;
static volatile double two = 2.0;
static volatile double big = 1.7976931348623157e308;
static volatile float fhuge = 1e38f;
static volatile float ftiny = 1e-38f;
static volatile float fzero = 0.0f;
static volatile float ftwo = 2.0f;

int main(void) {
  double _Complex a = __builtin_complex(huge, huge);
  double _Complex s = __builtin_complex(tiny, tiny);
  double _Complex z0 = __builtin_complex(zero, zero);
  double _Complex zm = __builtin_complex(one, -zero);
  double _Complex m = __builtin_complex(big, big);
  double r = huge;
  D("a / r", a / r);
  D("a / a", a / a);
  D("s / s", s / s);
  D("s / a", s / a);
  D("m / m", m / m);
  D("a * r", a * (1.0 / r));
  D("r * zm", two * zm);
  D("zm * r", zm * two);
  D("zm / r", zm / two);
  D("zm + r", zm + two);
  D("r + zm", two + zm);
  D("zm - r", zm - two);
  D("r - z0", two - z0);
  D("-z0", -z0);
  D("-zm", -zm);
  D("r / zm", two / zm);
  double _Complex t = zm;
  t += two;
  D("t += r", t);
  t = a;
  t /= r;
  D("t /= r", t);
  t = a;
  t /= a;
  D("t /= a", t);

  float _Complex fa = __builtin_complex(fhuge, fhuge);
  float _Complex fs = __builtin_complex(ftiny, ftiny);
  float _Complex fz = __builtin_complex(fzero, -fzero);
  F("fa / fa", fa / fa);
  F("fs / fs", fs / fs);
  F("fa / r", fa / fhuge);
  F("fz + r", fz + ftwo);
  F("r - fz", ftwo - fz);
  F("-fz", -fz);

  long double _Complex la = __builtin_complex((long double)huge, (long double)huge);
  long double _Complex lq = la / la;
  D("long a / a", __builtin_complex((double)__real__ lq, (double)__imag__ lq));
  return 0;
}
