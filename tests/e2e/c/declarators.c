/* Declarators: every declarator of a declaration has its own pointer
   levels, arrays and function-pointer parts; a typedef names each of its
   declarators. */
#include <stdio.h>

typedef int I, *IP, A3[3], (*BINOP)(int, int);
/* The const is part of the shared base type, so it reaches all three names, while the star must be
   repeated: letters_t has none and holds three characters. */
typedef const char *name_t, *names_t[2], letters_t[3];

struct L { int *a, *b, n; };
struct M { char c, *s, **ss; int m[2], *mp[2]; };

static int add(int x, int y) { return x + y; }
static int sub(int x, int y) { return x - y; }

int g1 = 1;
int *gp = &g1;

int main(void) {
  int a[4] = {1, 2, 3, 4};
  /* p is already in scope when pp takes its address, and n is an int between pointers. */
  int *p = a, *q = a + 1, n = 5, **pp = &p;
  *q = 9;
  printf("1: %d %d %d %d n=%d size=%d\n", a[0], a[1], a[2], a[3], n, (int)sizeof n);
  printf("2: %d %d %d\n", **pp, (int)sizeof q, (int)sizeof *pp);

  int *x, y;
  y = 7;
  x = &y;
  printf("3: %d %d %d\n", *x, (int)sizeof y, (int)sizeof x);

  struct L l;
  l.a = &a[0];
  l.b = &a[3];
  l.n = 2;
  *l.b = 42;
  printf("4: %d %d %d size=%d\n", *l.a, *l.b, l.n, (int)sizeof(struct L));

  struct M m;
  char letter = 'q';
  char *word = "hello";
  m.c = 'z';
  m.s = &letter;
  m.ss = &word;
  m.m[0] = 10;
  m.m[1] = 20;
  m.mp[0] = &m.m[1];
  m.mp[1] = &m.m[0];
  printf("5: %c %c %s %d %d size=%d\n", m.c, *m.s, *m.ss, *m.mp[0], *m.mp[1], (int)sizeof(struct M));

  I i = 3;
  IP ip = &i;
  A3 arr = {7, 8, 9};
  BINOP op = add;
  printf("6: %d %d %d %d %d\n", *ip, (int)sizeof(IP), (int)sizeof(A3), arr[2], op(4, 5));
  op = sub;
  printf("7: %d\n", op(4, 5));
  name_t who = "me";
  names_t pair = {"left", "right"};
  letters_t abc = {'a', 'b', 'c'};
  printf("8: %s %s %s %d %c %d\n", who, pair[0], pair[1], (int)sizeof(names_t), abc[2], (int)sizeof(letters_t));

  int (*table[2])(int, int) = {add, sub};
  /* &a points at the whole array, so sizeof *row covers four ints and (*row)[3] is the 42 stored
     through l.b. */
  int (*row)[4] = &a;
  printf("9: %d %d %d %d\n", table[0](10, 3), table[1](10, 3), (*row)[3], (int)sizeof *row);

  /* The const after the star makes only greeting itself unchangeable; other can still be pointed
     elsewhere. */
  const char *const greeting = "hi", *other = "ho";
  char buf[4], *bp = buf, c = 'c';
  buf[0] = c;
  buf[1] = 0;
  printf("10: %s %s %s %d\n", greeting, other, bp, (int)sizeof buf);

  /* jp follows j as it counts, giving 0 0 2 and then 1 1 2. */
  for (int j = 0, *jp = &j, k = 2; j < 2; j++) printf("11: %d %d %d\n", j, *jp, k);
  printf("12: %d %d\n", *gp, (int)sizeof gp);
  return 0;
}
