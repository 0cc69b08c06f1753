/* Declarators read alike in parameters, prototypes, members and type
   names: a parameter of function type written with and without a name or
   through a typedef (a pointer to the function), a function taking a
   function that takes a function, a member that points at a function
   returning a function pointer, arrays of pointers to arrays, and casts and
   sizeof of such types. */
#include <stdio.h>
typedef int F(int);
static int twice(int x) { return 2 * x; }
static int call1(int g(int), int v) { return g(v); }
static int call2(int (int), int);
static int call2(int (*g)(int), int v) { return g(v) + 1; }
static int call3(F, int);
static int call3(F *g, int v) { return g(v) + 2; }
static int hof(int (*h)(int (*)(int), int)) { return h(twice, 5); }
static F *pk(int k) { (void)k; return twice; }
int (*ext(int))(int);
struct S { int (*(*m)(int))(int); int (*arr[2])[3]; };
int main(void) {
  int (x) = 1; int ((*p)) = &x;
  int row[3] = {4, 5, 6};
  int (*a[2])[3] = {&row, &row};
  struct S s = {pk, {&row, 0}};
  printf("%d %d %d %d\n", call1(twice, 3), call2(twice, 3), call3(twice, 3), hof(call1));
  printf("%d %d %d\n", *p, (*a[1])[2], (*s.arr[0])[1]);
  printf("%d %d\n", (int)sizeof(int (*(*)(void))[3]), (int)sizeof(int (*[4])(int)));
  printf("%d\n", s.m(0)(11));
  printf("%d\n", ext(3)(4));
  void *vp = row;
  printf("%d\n", (*(int (*)[3])vp)[2]);
  return 0;
}
int (*ext(int k))(int) { (void)k; return twice; }
