/* Declarator forms: pointers to arrays returned from functions through a
   typedef, arrays of pointers to functions, casts with abstract
   declarators, qualifiers in every position and typedefs built on each
   other. */
#include <stdio.h>

static int rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
typedef int row3[3];
static row3 *row_at(int i) { return &rows[i]; }
static int inc(int v) { return v + 1; }
static int dbl(int v) { return v * 2; }
static int neg(int v) { return -v; }
typedef int (*op)(int);
typedef op op_table[3];
typedef const char *const_text;
typedef int matrix[2][3];

static int run(op_table t, int v) {
  for (int i = 0; i < 3; i++) v = t[i](v);
  return v;
}

int main(void) {
  int (*r)[3] = row_at(1);
  printf("1: %d %d %d\n", (*r)[0], r[0][2], (*row_at(0))[1]);
  int (*fns[3])(int) = {inc, dbl, neg};
  op_table t = {dbl, inc, dbl};
  printf("2: %d %d %d\n", fns[1](fns[0](4)), run(fns, 5), run(t, 1));
  printf("3: %d %d %d\n", (int)sizeof fns, (int)sizeof(op_table), (int)sizeof(int (*)[3]));
  /* Casts with abstract declarators. */
  void *vp = rows;
  int (*back)[3] = (int (*)[3])vp;
  op f = (int (*)(int))fns[2];
  printf("4: %d %d %d\n", back[1][1], f(9), ((int (*)(int))dbl)(21));
  char *bytes = (char *)(int *)rows;
  printf("5: %d %d\n", bytes[4], *(int *)(bytes + 12));
  /* Qualifiers. */
  const int ci = 5;
  const int *pci = &ci;
  int value = 6;
  int *const cpi = &value;
  const int *const cpci = &ci;
  const_text names[2] = {"a", "bc"};
  *cpi = 7;
  printf("6: %d %d %d %d %s\n", *pci, *cpi, *cpci, value, names[1]);
  volatile int vol = 3;
  int *volatile pv = &value;
  *pv += vol;
  printf("7: %d\n", value);
  /* Typedefs built on typedefs. */
  matrix m = {{9, 8, 7}, {6, 5, 4}};
  matrix *pm = &m;
  printf("8: %d %d %d\n", (*pm)[1][0], (int)sizeof(matrix), (int)sizeof *pm[0]);
  /* Pointers to pointers to functions and arrays of arrays of pointers. */
  op *po = &t[1];
  op **ppo = &po;
  printf("9: %d %d\n", (*ppo)[0](10), (**ppo)(20));
  const char *grid[2][2] = {{"a", "b"}, {"c", "d"}};
  const char *(*gp)[2] = grid;
  printf("10: %s%s%s\n", gp[1][0], grid[0][1], *gp[1] + 0);
  return 0;
}
