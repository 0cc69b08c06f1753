/* A declarator name in parentheses is the same declarator as the bare
   name (C11 6.7.6): int *(get)(int *p) and int (twice)(int) declare
   functions, and with a body define them, as in LUA_API lua_State
   *(lua_newstate)(...). Calls go to the functions, not to data objects. */
#include <stdio.h>

int *(next_of)(int *p);
int (twice)(int);
static long long ((square))(long long x);
int (counter);
int ((table))[3] = {7, 8, 9};
typedef int (unary_fn)(int);

int (twice)(int x) { return 2 * x; }

int *(next_of)(int *p) { return p + 1; }

static long long ((square))(long long x) { return x * x; }

static int apply(unary_fn *f, int v) { return f(v); }

static int (add_one)(int (n)) { return n + 1; }

int main(void) {
  int a[3] = {3, 4, 5};
  int (local) = 6;
  counter = 11;
  printf("*next_of(a)=%d\n", *next_of(a));
  printf("twice(21)=%d\n", twice(21));
  printf("square(100000)=%lld\n", square(100000));
  printf("apply(twice, 8)=%d\n", apply(twice, 8));
  printf("add_one(local)=%d\n", add_one(local));
  printf("counter=%d table[2]=%d sizeof table=%d\n", counter, table[2], (int)sizeof table);
  printf("(next_of)(a + 1)[0]=%d\n", (next_of)(a + 1)[0]);
  return 0;
}
