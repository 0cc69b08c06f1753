/* Initializer forms: designated members and array indices at file scope,
   partially filled records, union and floating globals, compound literals
   in loops, enums stepped past their last constant, complex values. */
#include <stdio.h>
#include <string.h>
#include <stdbool.h>
/* Static tables and scalars are set up with different initializer forms, and main prints their
   elements to show which value landed where and that the rest became zero. It then goes on to
   conversions to bool, enum stepping, a record passed and returned by value, compound literals and
   a complex product. Floating values are scaled and cast to int before printing. */
struct item { const char *name; int qty[3]; struct { short w, h; } dim; };
static const struct item catalog[] = {
  { "bolt", { 1, 2, 3 }, { 4, 5 } },
  { .name = "nut", .dim = { .h = 9 }, .qty = { [2] = 7 } },
  { "gear" },
};
/* An entry without a designator continues after the previous one, so 80 goes to index 8; [1] then
   steps back. Unnamed elements are zero. */
static int sparse[10] = { [3] = 30, [7] = 70, 80, [1] = 10 };
static char msg[] = "global";
static char *msgp = msg;
static const char *const tbl[3] = { [2] = "two", [0] = "zero" };
/* The initializer sets the first member, i; c[0] reads its lowest-addressed byte, 0x44 or 'D' on a
   little-endian target. */
static union { int i; char c[4]; } gu = { 0x41424344 };
static double gd[] = { 1.5, -2.25, 1e10 };
static float gf = 3.75f;
static long long gll = -1234567890123LL;
static unsigned short gus[4] = { 65535, 1 };
static bool gb = true;
static struct item *cursor;
enum state { IDLE, RUN, STOP = 10, DONE };
static const char *state_name(enum state s) {
  switch (s) { case IDLE: return "idle"; case RUN: return "run"; case STOP: return "stop"; default: return "?"; }
}
struct wrap { int a[4]; char s[6]; };
/* w is a copy, so the caller still has 4 and "hello" while the result holds 8 and "Wello". */
static struct wrap twice(struct wrap w) { int i; for (i = 0; i < 4; i++) w.a[i] *= 2; w.s[0] = 'W'; return w; }
int main(void) {
  int i;
  struct wrap w = { { 1, 2, 3, 4 }, "hello" }, w2;
  /* Conversion to bool compares with zero and does not truncate, so 0.5 gives true. */
  bool b1 = 0.5, b2 = -3, b3 = (void *)0;
  enum state st = RUN;
  for (i = 0; i < 3; i++)
    printf("%s %d %d %d %d %d\n", catalog[i].name, catalog[i].qty[0], catalog[i].qty[1], catalog[i].qty[2], catalog[i].dim.w, catalog[i].dim.h);
  for (i = 0; i < 10; i++) printf("%d ", sparse[i]);
  printf("\n%s %s %c %d\n", msgp, tbl[2], gu.c[0], tbl[1] == 0);
  printf("%d %d %d %d %lld %u %u %d\n", (int)(gd[0] * 4), (int)(gd[1] * 4), (int)(gd[2] / 1e9), (int)(gf * 4), gll, gus[0], gus[1] + gus[2], gb);
  /* The cast drops const from a const table, so cursor may be used for reading only. */
  cursor = (struct item *)&catalog[1];
  printf("%s %d\n", cursor->name, (int)(cursor - catalog));
  printf("%d %d %d %s %s\n", b1, b2, b3, state_name(st), state_name(DONE));
  /* STOP is 10, so the increment reaches DONE, 11. */
  st = STOP; st++;
  printf("%d %s\n", st, state_name(st - 1));
  w2 = twice(w);
  printf("%d %d %s %s\n", w.a[3], w2.a[3], w.s, w2.s);
  {
    int *p = (int[]){ 10, 20, 30 };
    struct item it = (struct item){ "tmp", { 9 }, { 1, 1 } };
    int sum = 0;
    for (i = 0; i < 3; i++) {
      /* The literal is initialized again on each pass: the pairs add 0, 2 and 6, and p adds 60,
         for a sum of 68. */
      int *q = (int[2]){ i, i * i };
      sum += q[0] + q[1] + p[i];
    }
    printf("%d %s %d\n", sum, it.name, it.qty[0] + it.qty[1]);
  }
  {
    _Complex double z = __builtin_complex(1.0, 2.0);
    double re, im;
    /* (1 + 2i) squared is -3 + 4i. */
    z = z * z;
    re = __real__ z; im = __imag__ z;
    printf("%d %d\n", (int)re, (int)im);
  }
  return 0;
}
