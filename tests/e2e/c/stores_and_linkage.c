/* What the modifiable-lvalue rule and the linkage table leave alone:
   stores through pointers to non-const objects, register objects read and
   written (register arrays through subscripts), the elements of a const
   struct's array member read, the values of a comma and of a constant
   conditional, struct results read member by member, the linkage forms C
   allows, and a block's extern declaration of an object the file defines
   later. */
#include <stdio.h>

struct pair { int a, b; };
struct big { int v[8]; };

static int counter;
extern int counter;          /* extern after static: still internal */
static int bump(void);
int bump(void) { return ++counter; }  /* no storage class: keeps internal */
extern int shared;
int shared = 40;             /* extern then a definition: external */
int later(int);
extern int later(int);
int later(int x) { return x + shared; }

struct node;
int node_value(struct node *n);
struct node { int value; struct node *next; };
int node_value(struct node *n) { return n ? n->value + node_value(n->next) : 0; }

static int from_block(void) {
  extern int defined_later;  /* names the file's object in this block */
  return defined_later += 5;
}
int defined_later = 30;

static struct big make_big(int seed) {
  struct big b;
  for (int i = 0; i < 8; ++i) b.v[i] = seed * i;
  return b;
}

int main(void) {
  register int r = 5;
  r += 3;
  r++;
  --r;
  int i = 1, j = 2;
  int k = (i++, j);          /* read, never stored into */
  int m = 1 ? i : j;
  int *const cp = &i;
  *cp = 10;
  const int *pc = &j;
  pc = &k;
  struct pair p = {1, 2};
  struct pair *const pp = &p;
  pp->a = 7;
  p.b *= 3;
  int grid[2][3] = {{0}};
  grid[1][2] = 4;
  grid[0][1] += grid[1][2];
  char text[] = "abc";
  text[0]++;
  struct node second = {5, 0}, first = {2, &second};
  printf("%d %d %d %d %d\n", r, k, m, i, *pc);
  printf("%d %d %d %d %s\n", p.a, p.b, grid[0][1], grid[1][2], text);
  int once = bump();
  int twice = bump();
  printf("%d %d %d %d\n", make_big(3).v[5], once, twice, later(2));
  printf("%d\n", node_value(&first));
  register int ra[3] = {1, 2, 3};
  register struct big rb = make_big(2);
  ra[1] += ra[2];
  ra[0] = 2[ra] * 10;
  rb.v[7] -= rb.v[1];
  const struct big cb = make_big(4);
  int sum = 0;
  for (int t = 0; t < 8; ++t) sum += cb.v[t];
  printf("%d %d %d %d %d %d\n", ra[0], ra[1], rb.v[7], sum, (int)sizeof ra, from_block());
  printf("%d\n", defined_later);
  return 0;
}
