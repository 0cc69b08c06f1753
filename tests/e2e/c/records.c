/* Records: the natural Win64 layout (members at their own alignment, the
   record aligned as its most aligned member), copies, by-value arguments
   the callee may change without touching the caller's object, and records
   returned in registers or through a hidden pointer. */
#include <stdio.h>
#include <stddef.h>

struct tagged { int x; char tag[4]; };
/* b needs an even offset, so c sits at 4 and one trailing pad byte makes the size 6. */
struct odd { char a; short b; char c; };
struct three { char c[3]; };
/* A char array has alignment 1, so t follows c without padding: d is at 4 and the size is 5. */
struct wrap { char c; struct three t; char d; };
/* Padding appears before d (offset 8), before i (20) and after e (24), bringing the size to 32, a
   multiple of the 8-byte alignment. */
struct mix { char c; double d; short s; int i; char e; };
struct nest { char c; struct tagged t; };
struct big { int a[8]; };
struct pair { int a, b; };
union u { char c; double d; int i; };
/* The union is 8 bytes aligned to 8, so the single tail byte costs another 8: size 16. */
struct holder { union u v; char tail; };
/* The 15 bits share one 4-byte unit. a holds 0 to 7, b 0 to 31, and c, being signed, -64 to 63. */
struct bits { unsigned a : 3; unsigned b : 5; int c : 7; };

/* The cast matches the %d conversions, since offsetof yields a size_t. */
#define OFF(t, m) (int)offsetof(struct t, m)

struct tagged global_tag = {5, "gl"};
struct mix global_mix = {'m', 0.5, 6, 7, 'e'};
struct nest global_nest[2] = {{'a', {1, "p"}}, {'b', {2, "q"}}};

/* Writes to its own copy. With a[i] = i it returns 99 + 7 = 106 while the caller's a[0] stays 0,
   so the order in which printf's arguments are evaluated does not matter. */
static int poke(struct big b) {
  b.a[0] = 99;
  return b.a[0] + b.a[7];
}
static struct big make_big(int seed) {
  struct big b;
  for (int i = 0; i < 8; i++) b.a[i] = seed + i;
  return b;
}
/* The 8-byte pair fits one register both as argument and as result; q is built apart so that p.a
   is still intact when read. */
static struct pair swap(struct pair p) {
  struct pair q = {p.b, p.a};
  return q;
}
/* Changes the parameter and returns it: the result holds "zbc", the caller's t still "abc". */
static struct tagged retag(struct tagged t, char c) {
  t.tag[0] = c;
  return t;
}
/* d is truncated before the addition, so {1, 2.5, 3, 4, 5} sums to 15, not 15.5. */
static int sum_mix(struct mix m) { return m.c + (int)m.d + m.s + m.i + m.e; }

int main(void) {
  printf("1: %d %d %d %d\n", (int)sizeof(struct tagged), OFF(tagged, tag), (int)sizeof(struct odd), OFF(odd, c));
  printf("2: %d %d %d\n", (int)sizeof(struct three), (int)sizeof(struct wrap), OFF(wrap, d));
  printf("3: %d %d %d %d %d\n", (int)sizeof(struct mix), OFF(mix, d), OFF(mix, s), OFF(mix, i), OFF(mix, e));
  printf("4: %d %d %d %d\n", (int)sizeof(struct nest), OFF(nest, t), (int)sizeof(union u), (int)sizeof(struct holder));
  printf("5: %d %d\n", (int)sizeof(struct bits), (int)_Alignof(struct mix));

  struct big b;
  for (int i = 0; i < 8; i++) b.a[i] = i;
  printf("6: %d %d\n", poke(b), b.a[0]);
  struct big made = make_big(10);
  /* The last argument indexes an array inside a returned temporary: 3 + 2 = 5. */
  printf("7: %d %d %d\n", made.a[0], made.a[7], make_big(3).a[2]);
  struct pair p = {1, 2};
  struct pair q = swap(p);
  printf("8: %d %d %d %d\n", p.a, p.b, q.a, q.b);
  struct tagged t = {7, "abc"};
  struct tagged r = retag(t, 'z');
  printf("9: %d %s %s\n", r.x, r.tag, t.tag);
  struct mix m = {1, 2.5, 3, 4, 5};
  printf("10: %d\n", sum_mix(m));

  struct tagged copy = t;
  copy.x = 8;
  struct tagged arr[3] = {{1, "a"}, {2, "b"}, {3, "c"}};
  arr[1] = copy;
  printf("11: %d %d %s %d\n", t.x, arr[1].x, arr[2].tag, (int)(sizeof arr / sizeof arr[0]));
  union u un;
  /* The char shares the lowest-addressed byte, 0x44 on a little-endian target, so c prints as D. */
  un.i = 0x41424344;
  printf("12: %c %d\n", un.c, un.i);
  struct bits bf = {5, 17, -20};
  bf.a++;
  /* Unsigned bit-fields wrap at their width: 17 + 20 = 37 is stored in 5 bits as 5. The neighbours
     a and c must keep their values, 6 and -20. */
  bf.b += 20;
  printf("13: %d %d %d\n", bf.a, bf.b, bf.c);
  struct nest ns = {'n', {4, "xy"}};
  struct nest *np = &ns;
  printf("14: %c %d %s %c\n", np->c, np->t.x, np->t.tag, ns.t.tag[1]);
  struct odd o1 = {1, 2, 3}, o2;
  o2 = o1;
  /* The assignment above copied the whole record, so this leaves o1.b at 2, and o2.c keeps the
     copied 3. */
  o2.b = 20;
  printf("15: %d %d %d\n", o1.b, o2.b, o2.c);
  printf("16: %d %s %c %d %d\n", global_tag.x, global_tag.tag, global_mix.e, global_mix.i, (int)(global_mix.d * 10));
  printf("17: %c %s %d\n", global_nest[1].c, global_nest[1].t.tag, global_nest[0].t.x);
  return 0;
}
