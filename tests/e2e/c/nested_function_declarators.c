/* Declarators with parentheses inside parentheses, read inside out: pointers
   to functions returning function pointers, arrays of them, parameters,
   members, casts and sizeof of such types. */
#include <stdio.h>

static int twice(int x) { return 2 * x; }
static int negate(int x) { return -x; }
/* Takes an int and returns a pointer to a function from int to int; any nonzero k selects twice,
   zero selects negate. */
static int (*pick(int k))(int) { return k ? twice : negate; }

static void on_signal(int s) { printf("signal %d\n", s); }
/* Calls f before returning it, so handler(11, on_signal)(12) prints signal 11 inside install and
   signal 12 from the returned pointer. */
static void (*install(int s, void (*f)(int)))(int) {
  f(s);
  return f;
}

struct chooser {
  int (*(*get)(int))(int);
  int (*(*table[2])(int))(int);
};

/* Two calls in a row: get(k) yields the function, which then receives v. With pick, 1 and 8 the
   result is 16. */
static int apply(int (*(*get)(int))(int), int k, int v) { return get(k)(v); }

int main(void) {
  int (*(*raw)(int))(int) = pick;
  int (*(*table[2])(int))(int) = {pick, pick};
  int (*(**indirect)(int))(int) = &raw;
  void (*(*handler)(int, void (*)(int)))(int) = install;
  struct chooser c = {pick, {pick, pick}};
  printf("%d %d %d\n", raw(1)(21), raw(0)(21), table[1](1)(5));
  printf("%d %d\n", (*indirect)(0)(7), apply(pick, 1, 8));
  handler(11, on_signal)(12);
  printf("%d %d\n", c.get(1)(3), c.table[0](0)(3));
  int (*pair[2])(int) = {twice, negate};
  /* Points to the whole array, so it must be dereferenced before subscripting, and sizeof *to_pair
     covers both pointers. */
  int (*(*to_pair)[2])(int) = &pair;
  printf("%d %d %d\n", (*to_pair)[0](4), (*to_pair)[1](4), (int)sizeof *to_pair);
  /* ISO C doesn't define converting a function pointer to void *, though POSIX platforms support
     it. The cast back must restore pick's exact type before the call. */
  void *erased = (void *)pick;
  printf("%d\n", ((int (*(*)(int))(int))erased)(1)(50));
  printf("%d %d\n", (int)sizeof(int (*(*)(int))(int)), (int)sizeof table);
  return 0;
}
