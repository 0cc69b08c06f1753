/* Function pointers that C converts without a cast: each form is given a
   function of the same type (through typedefs, members, arrays, parameters,
   results, &f and *f, ?:, void * and back, a pointer declared without a
   parameter list), and each call through them is checked. gcc 14 refuses
   the incompatible ones; korvex refuses them the same way. */
#include <stdio.h>
#include <stdlib.h>

typedef int (*binary_fn)(int, int);
typedef int unary_type(int);

static int add(int a, int b) { return a + b; }
static int mul(int a, int b) { return a * b; }
static int twice(int x) { return 2 * x; }
static int negate(const int x) { return -x; }
static const int *first(const int *p) { return p; }
static void note(const char *s) { printf("note=%s\n", s); }
static double halve(double d) { return d / 2; }

struct ops {
  binary_fn combine;
  int (*apply)(int);
  void (*say)(const char *);
};

static binary_fn pick(int k) { return k ? mul : add; }
static int (*pick_unary(int k))(int) { return k ? twice : negate; }
static int run(binary_fn f, int a, int b) { return f(a, b); }
static int run_unary(unary_type *f, int x) { return f(x); }
static int compare(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }
static int old_style_twice(int x) { return twice(x); }

int main(void) {
  binary_fn b = add;
  int (*u)(int) = &twice;
  unary_type *v = *negate;  /* *f designates f */
  printf("typedef=%d address=%d star=%d\n", b(3, 4), u(5), v(6));
  struct ops o = {mul, negate, note};
  o.say("member");
  printf("members=%d %d\n", o.combine(6, 7), o.apply(8));
  binary_fn table[2] = {add, mul};
  int (*unary_table[])(int) = {twice, negate};
  printf("arrays=%d %d %d\n", table[0](1, 2), table[1](3, 4), unary_table[1](9));
  printf("results=%d %d %d\n", pick(0)(5, 6), pick(1)(5, 6), pick_unary(1)(21));
  printf("parameters=%d %d\n", run(mul, 3, 3), run_unary(twice, 11));
  b = 1 ? add : mul;
  u = o.apply ? o.apply : twice;
  printf("conditional=%d %d\n", b(1, 1), u(2));
  void *opaque = (void *)twice;
  int (*back)(int) = (int (*)(int))opaque;
  printf("cast_back=%d\n", back(30));
  const int *(*walk)(const int *) = first;
  int n = 17;
  printf("pointer_result=%d\n", *walk(&n));
  double (*h)(double) = halve;
  printf("double=%d\n", (int)(h(9.0) * 10));
  int (*unspecified)() = old_style_twice;  /* no parameter list: any promoted one */
  printf("unprototyped=%d\n", unspecified(12));
  int values[5] = {5, 3, 9, 1, 7};
  qsort(values, 5, sizeof values[0], compare);
  printf("qsort=%d %d %d %d %d\n", values[0], values[1], values[2], values[3], values[4]);
  binary_fn null_fn = 0;
  printf("null=%d\n", null_fn == 0);
  return 0;
}
