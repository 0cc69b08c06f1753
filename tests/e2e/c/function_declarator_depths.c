/* Declarators at every depth: functions returning pointers to functions
   and to arrays, typedefs of such function types, parameters of function
   type, and pointers to arrays of function pointers. */
#include <stdio.h>

typedef int (*Pick(int))(int);
typedef int Unary(int);

static int twice(int x) { return 2 * x; }
static int thrice(int x) { return 3 * x; }
static int negate(int x) { return -x; }

static int (*table[3])(int) = {twice, thrice, negate};
static int grid[2][5] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};

int (*pick(int k))(int) { return k ? twice : thrice; }

Pick chosen;
int (*chosen(int k))(int) { return table[k % 3]; }

/* A parameter of function type is a pointer to it. */
int apply(int (*g(int))(int), int k, int v) { return g(k)(v); }
int apply_unary(Unary u, int v) { return u(v); }

int (**first_entry(void))(int) { return &table[0]; }
int (*(*whole_table(void))[3])(int) { return &table; }
int (*row(int i))[5] { return &grid[i]; }
static double (*(*nested(void))(double))(int);

static double half(int x) { return x / 2.0; }
static double (*halver(double scale))(int) { (void)scale; return half; }
static double (*(*nested(void))(double))(int) { return halver; }

int main(void) {
  printf("%d %d\n", pick(1)(5), pick(0)(5));
  printf("%d %d %d\n", chosen(0)(7), chosen(1)(7), chosen(2)(7));
  printf("%d %d\n", apply(pick, 1, 10), apply(chosen, 2, 10));
  printf("%d\n", apply_unary(negate, 4));
  int (**e)(int) = first_entry();
  printf("%d %d\n", e[0](3), e[1](3));
  int (*(*t)[3])(int) = whole_table();
  printf("%d\n", (*t)[2](9));
  int (*r)[5] = row(1);
  printf("%d %d\n", (*r)[0], r[0][4]);
  double (*h)(int) = nested()(1.0);
  printf("%d\n", (int)(h(9) * 10));
  Unary *u = twice;
  printf("%d\n", (*u)(21));
  /* *u designates the function: as a value it is the function's address. */
  int (*again)(int) = *u;
  int (*(*picker)(int))(int) = *&pick;
  printf("%d %d\n", again(4), (*picker)(0)(4));
  printf("%d\n", (int)sizeof(int (*(*)(void))[3]));
  return 0;
}
