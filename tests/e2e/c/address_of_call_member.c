/* &f()->m takes the address of the member of the record that the call's
   result points to (postfix binds tighter than &), as in lz4's
   &LZ4_initStream(...)->internal_donotuse; *&get()->a reads it back, and a
   function designator dereferenced twice, (**fp)(5), is still the function. */
#include <stdio.h>

struct state {
  int a;
  int b;
  int table[4];
};

static struct state shared;

static struct state *get(void) { return &shared; }

static struct state *init(struct state *s) {
  s->a = 1;
  s->b = 2;
  return s;
}

static int plus_one(int x) { return x + 1; }

int main(void) {
  struct state local;
  int *pb = &get()->b;
  int *pt = &init(&local)->table[2];
  int (*fp)(int) = plus_one;
  *pb = 7;
  *pt = 30;
  get()->a = 3;
  printf("shared.b=%d\n", shared.b);
  printf("*&get()->a=%d\n", *&get()->a);
  printf("local.a=%d local.table[2]=%d\n", local.a, local.table[2]);
  printf("(pb == &shared.b)=%d\n", pb == &shared.b);
  printf("(*fp)(5)=%d (**fp)(5)=%d (***fp)(5)=%d\n", (*fp)(5), (**fp)(5), (***fp)(5));
  printf("(*plus_one)(9)=%d (**plus_one)(9)=%d\n", (*plus_one)(9), (**plus_one)(9));
  return 0;
}
