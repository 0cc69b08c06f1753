/* Function pointers: tables of them, passing and returning them, typedefs,
   comparison, calls through members and arrays, and qsort callbacks. */
#include <stdio.h>
#include <stdlib.h>

/* Small arithmetic functions are reached here only through pointers or passed as callbacks, with
   main calling them and printing the results. pick turns an operator character into an entry of
   table, fold and apply_twice call whatever they are given, and the comparison functions are
   handed to qsort. */
typedef int (*binop)(int, int);
static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
static int mul(int a, int b) { return a * b; }
static int divi(int a, int b) { return b ? a / b : 0; }

/* The order must match ops, since pick uses one index for both. */
static binop table[4] = {add, sub, mul, divi};
static const char ops[] = "+-*/";

static binop pick(char op) {
  for (int i = 0; i < 4; i++)
    if (ops[i] == op) return table[i];
  /* An unknown operator yields a null pointer, which must not be called; main asks just for '-'
     and '/'. */
  return 0;
}
static int fold(binop f, const int *v, int n, int start) {
  /* The running value is the left operand, which matters for sub: 100 - 3 - 1 - 4 - 1 - 5 = 86. */
  for (int i = 0; i < n; i++) start = f(start, v[i]);
  return start;
}
static int apply_twice(int (*f)(int), int x) { return f(f(x)); }
static int square(int x) { return x * x; }
static int inc(int x) { return x + 1; }
static long long lsum(long long a, int b, char c, short d) { return a + b + c + d; }
static double dmix(double a, float b, int c) { return a * b + c; }

struct machine {
  const char *name;
  int (*step)(int);
  binop combine;
};

static int by_value(const void *a, const void *b) {
  int x = *(const int *)a, y = *(const int *)b;
  /* Gives -1, 0 or 1 without the overflow a subtraction could cause, which also lets by_value_desc
     negate it. */
  return (x > y) - (x < y);
}
static int by_value_desc(const void *a, const void *b) { return -by_value(a, b); }
struct entry { char key[8]; int weight; };
static int by_weight(const void *a, const void *b) {
  const struct entry *x = a, *y = b;
  /* Requires the difference of the weights to fit in an int, as it does for 10 to 40. */
  return x->weight - y->weight;
}

/* A function taking an int and returning a pointer to an int(int) function. */
static int (*choose(int which))(int) { return which ? square : inc; }

int main(void) {
  int v[5] = {3, 1, 4, 1, 5};
  printf("1: %d %d %d %d\n", fold(add, v, 5, 0), fold(mul, v, 5, 1), fold(pick('-'), v, 5, 100), pick('/')(17, 5));
  printf("2: %d %d %d\n", apply_twice(square, 3), apply_twice(inc, 3), apply_twice(choose(1), 2));
  binop f = add;
  int (*g)(int, int) = &sub;
  /* Calling with or without the star is the same, because a function designator converts back to a
     pointer. */
  printf("3: %d %d %d %d\n", f(2, 3), (*g)(10, 4), (*f)(1, 1), f == add);
  f = g;
  printf("4: %d %d %d\n", f(2, 3), f == sub, f != add);
  long long (*lf)(long long, int, char, short) = lsum;
  double (*df)(double, float, int) = dmix;
  printf("5: %lld %d\n", lf(1ll << 40, -1, 'a', -300), (int)df(1.5, 2.0f, 7));
  struct machine ms[2] = {{"sq", square, mul}, {"inc", inc, add}};
  for (int i = 0; i < 2; i++) {
    struct machine *m = &ms[i];
    printf("6.%d: %s %d %d\n", i, m->name, m->step(6), ms[i].combine(m->step(2), 10));
  }
  int (*steps[3])(int) = {inc, square, inc};
  int x = 2;
  /* Each result feeds the next step: 2, 3, 9, 10. */
  for (int i = 0; i < 3; i++) x = steps[i](x);
  printf("7: %d\n", x);
  int w[8] = {5, -2, 9, 0, 7, -2, 3, 100};
  qsort(w, 8, sizeof w[0], by_value);
  for (int i = 0; i < 8; i++) printf(" %d", w[i]);
  printf("\n");
  qsort(w, 8, sizeof(int), by_value_desc);
  for (int i = 0; i < 8; i++) printf(" %d", w[i]);
  printf("\n");
  struct entry es[4] = {{"d", 40}, {"a", 10}, {"c", 30}, {"b", 20}};
  qsort(es, 4, sizeof es[0], by_weight);
  printf("8: %s%s%s%s\n", es[0].key, es[1].key, es[2].key, es[3].key);
  /* A pointer to a function pointer. */
  binop *pf = &table[2];
  /* pf points into table, so pf[1] is divi and gives 6. */
  printf("9: %d %d\n", (*pf)(6, 7), pf[1](20, 3));
  /* Conditional choice of functions. */
  int flag = 0;
  printf("10: %d\n", (flag ? add : mul)(4, 5));
  return 0;
}
