/* Calls: arguments convert to the declared parameter types, also through
   function pointers; a pointer initialized with a function calls whatever
   it holds now; unprototyped arguments get the default promotions. A
   pointer to a function typedef, or a parameter of function type, converts
   its arguments like any other function pointer. */
#include <stdio.h>

static int twice(int x) { return 2 * x; }
static int thrice(int x) { return 3 * x; }
static double half(double d) { return d / 2; }
static float third(float f) { return f / 3; }
/* The argument 3000000000u has to be zero-extended to 64 bits: the result is 12000000000, while a
   sign-extended value would come out negative. */
static long long widen(long long v) { return v * 4; }
/* The conversion to the parameter type does the work: 300 arrives as 44 and 513 as 1, each reduced
   modulo 256. */
static unsigned char low(unsigned char b) { return b; }
/* Narrowing happens before the addition. 300 becomes 44 as a char and 70000 becomes 4464 as a
   short, so the long long sum is 5000004515, and the cast to int keeps its low 32 bits, 705037219. */
static int sum4(char a, short b, long long c, unsigned d) { return (int)(a + b + c + d); }
static double mixed(int i, double d, float f, char c) { return i + d + f + c; }
static int apply(int (*f)(int), int v) { return f(v); }
/* Returns a pointer to a function taking and returning int, so the result can be called at once:
   choose(1)(4) is thrice(4), 12. */
static int (*choose(int which))(int) { return which ? thrice : twice; }
static int fact(int n) { return n <= 1 ? 1 : n * fact(n - 1); }
static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
/* Declared ahead because is_odd and is_even call each other. Each call lowers n by one until 0
   decides the answer, so n must not be negative. */
static int is_even(int n);
static int is_odd(int n) { return n == 0 ? 0 : is_even(n - 1); }
static int is_even(int n) { return n == 0 ? 1 : is_odd(n - 1); }
static void fill(int *out, int n) {
  for (int i = 0; i < n; i++) out[i] = i * i;
}
static int many(int a, int b, int c, int d, int e, int f, int g, int h) {
  return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h;
}
static double many_f(double a, float b, double c, float d, double e, float f) { return a + b + c + d + e + f; }

struct ops {
  int (*unary)(int);
  double (*real)(double);
};

typedef double real_fn(double);
typedef double (paren_fn)(double);
/* One typedef makes two names: namer is a function type returning char *, while text is a plain
   char *. */
typedef char *namer(int), *text;
static char *name_of(int k) { return k ? "odd" : "even"; }
static double through_typedef(real_fn *f, int v) { return f(v); }
/* A parameter written as a function is adjusted to a pointer to it. The prototype in its type is
   what turns the int v into a double before the call. */
static double through_function_param(double f(double), int v) { return f(v); }
static double through_typedef_param(real_fn f, char v) { return f(v); }
static double through_paren(paren_fn *f, short v) { return f(v); }
/* Returns a null pointer for k == 0, so a caller that calls the result directly must pass a
   non-zero k. */
static real_fn *pick_real(int k) { return k ? half : 0; }
static real_fn *global_real = half;
struct named_ops {
  real_fn *real;
  namer *name;
};

int main(void) {
  int (*fp)(int) = twice;
  printf("1: %d\n", fp(5));
  fp = thrice;
  printf("2: %d %d\n", fp(5), (*fp)(6));
  double (*hp)(double) = half;
  printf("3: %d %d\n", (int)(hp(9) * 10), (int)((*hp)(7) * 10));
  float (*tp)(float) = third;
  printf("4: %d\n", (int)(tp(10) * 1000));
  long long (*wp)(long long) = widen;
  printf("5: %lld\n", wp(3000000000u));
  unsigned char (*lp)(unsigned char) = low;
  printf("6: %d %d\n", low(300), lp(513));
  int (*sp)(char, short, long long, unsigned) = sum4;
  printf("7: %d %d\n", sum4(300, 70000, 5000000000LL, 7), sp(300, 70000, 5000000000LL, 7));
  printf("8: %d\n", (int)(mixed(1, 2.5, 0.25f, 'A') * 100));
  printf("9: %d %d %d\n", apply(twice, 7), apply(thrice, 7), choose(1)(4));
  struct ops o = {twice, half};
  printf("10: %d %d\n", o.unary(21), (int)o.real(3.0));
  struct ops *op = &o;
  /* op points at o itself, so this replaces o.unary as well; the next call gives 63 where the
     earlier one gave 42. */
  op->unary = thrice;
  printf("11: %d\n", op->unary(21));
  int (*table[3])(int) = {twice, thrice, twice};
  int total = 0;
  /* The entries get 1, 2 and 3 in turn: twice gives 2, thrice 6 and twice 6, for a total of 14. */
  for (int i = 0; i < 3; i++) total += table[i](i + 1);
  printf("12: %d\n", total);
  printf("13: %d %d %d %d\n", fact(10), fib(15), is_even(10), is_odd(7));
  int squares[6];
  fill(squares, 6);
  printf("14: %d %d\n", squares[5], squares[2]);
  printf("15: %d\n", many(1, 2, 3, 4, 5, 6, 7, 8));
  printf("16: %d\n", (int)(many_f(1, 2, 3, 4, 5, 6.5f) * 10));
  void (*filler)(int *, int) = fill;
  filler(squares, 3);
  printf("17: %d\n", squares[2]);
  printf("18: %d %d %d %d\n", (int)(through_typedef(half, 9) * 10), (int)(through_function_param(half, 7) * 10),
         (int)(through_typedef_param(half, 5) * 10), (int)(through_paren(half, 3) * 10));
  struct named_ops no = {half, name_of};
  text t = no.name(3);
  printf("19: %d %s %s %d\n", (int)(no.real(11) * 10), t, no.name(2), (int)(global_real(13) * 10));
  real_fn *reals[2] = {half, half};
  real_fn **rp = &reals[1];
  printf("20: %d %d %d\n", (int)(reals[0](1) * 10), (int)((*rp)(15) * 10), (int)(pick_real(1)(17) * 10));
  /* A function pointer kept in a void * must be cast back to its real type before the call, or the
     int 19 would not be converted to double. ISO C leaves this round trip to the platform. */
  void *erased = (void *)half;
  printf("21: %d\n", (int)(((real_fn *)erased)(19) * 10));
  return 0;
}
