/* A function whose result is a function pointer converts to a pointer to
   it wherever a pointer of that type is wanted: an initializer, an
   assignment, an argument, a member, a return and &f, each called
   through. */
#include <stdio.h>

typedef int (*IntFn)(int);
typedef IntFn (*Chooser)(int);

static int twice(int x) { return 2 * x; }
static int negate(int x) { return -x; }
static int square(int x) { return x * x; }

static IntFn pick(int k) { return k == 0 ? twice : k == 1 ? negate : square; }
static IntFn pick_reversed(int k) { return pick(2 - k); }

static int apply(IntFn (*chooser)(int), int k, int v) { return chooser(k)(v); }
static Chooser either(int reversed) { return reversed ? pick_reversed : pick; }

struct table {
  const char *name;
  Chooser choose;
};

int main(void) {
  IntFn (*chooser)(int) = pick;
  Chooser by_address = &pick;
  struct table tables[] = {{"pick", pick}, {"reversed", pick_reversed}};
  for (int k = 0; k < 3; ++k)
    printf("k=%d: %d %d %d\n", k, chooser(k)(5), by_address(k)(6), apply(pick_reversed, k, 7));
  chooser = pick_reversed;
  printf("assigned: %d\n", chooser(0)(3));
  for (int t = 0; t < 2; ++t) printf("%s: %d %d\n", tables[t].name, tables[t].choose(0)(4), either(t)(1)(8));
  return 0;
}
