/* Functions of the program's own named like the complex parts (creal,
   cimag, cimagf, crealf) are the ones called, whatever their types, and a
   recursive one calls itself; a declaration as the C library has it
   (cimagl) keeps the compiler's built-in. Valid C without <complex.h>. */
int printf(const char *format, ...);
long double cimagl(long double _Complex z);

static double cimag(double x) { return x * 2.0; }
static double creal(double x) { return x + 1.0; }
static int cimagf(int *p) { return *p * 3; }

/* The digits of n added up, by calling itself. */
static int crealf(int n) { return n < 10 ? n : n % 10 + crealf(n / 10); }

struct pair {
  int re, im;
};
static struct pair conj_pair(struct pair p) {
  struct pair r = {p.re, -p.im};
  return r;
}

int main(void) {
  printf("cimag(3.0)=%d creal(3.0)=%d\n", (int)cimag(3.0), (int)creal(3.0));
  printf("creal(cimag(2.5))=%d\n", (int)creal(cimag(2.5)));
  int v = 5;
  printf("cimagf(&v)=%d\n", cimagf(&v));
  printf("crealf(98765)=%d\n", crealf(98765));
  double (*through)(double) = creal;
  printf("through a pointer=%d\n", (int)through(41.0));
  struct pair q = conj_pair((struct pair){4, 9});
  printf("conj_pair=%d %d\n", q.re, q.im);
  long double _Complex z = __builtin_complex(1.5L, -2.5L);
  printf("cimagl(z)*2=%d\n", (int)(cimagl(z) * 2));
  return 0;
}
