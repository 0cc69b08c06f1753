/* The complex parts and the conjugate as C11 declares them: creal, cimag
   and conj take and give double (double _Complex), converting a float
   _Complex or a real argument; crealf, cimagf and conjf take and give
   float. The expressions around them are computed in those types. Valid C
   without <complex.h>: the program declares what it calls. */
#include <stdio.h>
#include <string.h>

double creal(double _Complex);
double cimag(double _Complex);
float crealf(float _Complex);
float cimagf(float _Complex);
double _Complex conj(double _Complex);
float _Complex conjf(float _Complex);

static unsigned long long bits_of(double d) {
  unsigned long long b;
  memcpy(&b, &d, sizeof b);
  return b;
}

static unsigned int float_bits_of(float f) {
  unsigned int b;
  memcpy(&b, &f, sizeof b);
  return b;
}

int main(void) {
  float _Complex fz = __builtin_complex(1.0f, 3.0f);
  double _Complex dz = __builtin_complex(0.1, 0.7);
  printf("sizes: creal(fz)=%d cimag(fz)=%d crealf(dz)=%d cimagf(dz)=%d\n", (int)sizeof(creal(fz)),
         (int)sizeof(cimag(fz)), (int)sizeof(crealf(dz)), (int)sizeof(cimagf(dz)));
  printf("sizes: conj(fz)=%d conjf(dz)=%d creal(2)=%d\n", (int)sizeof(conj(fz)), (int)sizeof(conjf(dz)),
         (int)sizeof(creal(2)));
  /* The quotient is a double's: a float's would round 1/3 to 24 bits. */
  printf("cimag(fz) / 9.0 = %llx\n", bits_of(cimag(fz) / 9.0));
  printf("creal(fz) / 3.0 = %llx\n", bits_of(creal(fz) / 3.0));
  /* crealf and cimagf round a double's part to float. */
  printf("crealf(dz) = %x, cimagf(dz) = %x\n", float_bits_of(crealf(dz)), float_bits_of(cimagf(dz)));
  printf("cimagf(dz) widened = %llx\n", bits_of(cimagf(dz)));
  /* A real argument is a complex with a zero imaginary part. */
  printf("creal(7) = %d, cimag(7) = %d, creal(2.5f) * 2 = %d\n", (int)creal(7), (int)cimag(7),
         (int)(creal(2.5f) * 2));
  /* The conjugate flips the imaginary part's sign, a zero's too. */
  double _Complex c = conj(fz);
  float _Complex cf = conjf(dz);
  double _Complex cr = conj(4.0);
  printf("conj(fz) = %d %d\n", (int)creal(c), (int)cimag(c));
  printf("conjf(dz) = %x %x\n", float_bits_of(crealf(cf)), float_bits_of(cimagf(cf)));
  printf("conj(4.0) = %d, imaginary part negative zero: %d\n", (int)creal(cr), 1.0 / cimag(cr) < 0);
  return 0;
}
