/* Function types: functions declared through a typedef of a function type
   (extern, static, then defined and called, also through pointers to the
   type), and parameters of function type written without a pointer whose
   own parameters are named or not (int f1(int (int x), int)). */
#include <stdio.h>
typedef int functype(int);
typedef void reporter(const char *label, int value);
extern functype func;
functype twice;
functype thrice;
static reporter report;
int f1(int (int x), int);
int f2(int (int), int);
int f3(double (double scale, int (*round)(double)), double);

int func(int v) { return v * 2; }
int twice(int v) { return v + v; }
int thrice(int v) { return 3 * v; }
static void report(const char *label, int value) { printf("%s=%d\n", label, value); }
static int apply(functype *f, int v) { return f(v); }

static int negate(int);
static int negate(int x) { return -x; }
static int to_int(double d) { return (int)d; }
static double scaled(double scale, int (*round)(double)) { return round(scale * 10.0); }
int f1(int g(int x), int v) { return g(v) + 1; }
int f2(int g(int), int v) { return g(g(v)); }
int f3(double h(double scale, int (*round)(double)), double s) { return (int)h(s, to_int); }

int main(void) {
  functype *chosen = thrice;
  report("func(3)", func(3));
  report("twice(5)", twice(5));
  report("apply(thrice, 4)", apply(thrice, 4));
  report("chosen(7)", chosen(7));
  report("apply(func, -1)", apply(func, -1));
  report("f1(twice, 5)", f1(twice, 5));
  report("f1(negate, 5)", f1(negate, 5));
  report("f2(twice, 3)", f2(twice, 3));
  report("f3(scaled, 2.75)", f3(scaled, 2.75));
  return 0;
}
