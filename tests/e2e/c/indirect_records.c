/* Records through function pointers: calls through pointers that pass and
   return records of awkward sizes, tables of such functions, and records
   that hold function pointers returning records. */
#include <stdio.h>

/* Small functions build records of 3, 6, 12 and 32 bytes and one of two floats from a single
   integer, so the expected members are easy to work out. main calls them through struct members,
   local pointers, an array of pointers and a pointer to a pointer. Results are also passed
   straight on as arguments or stored in larger objects, and the members are printed. */
struct r3 { char a, b, c; };
struct r6 { short a[3]; };
struct r12 { int a, b, c; };
struct r32 { long long v[4]; };
struct rf { float x; float y; };

static struct r3 make3(int k) { struct r3 r = {k, k + 1, k + 2}; return r; }
static struct r6 make6(int k) { struct r6 r = {{k, -k, k * 2}}; return r; }
static struct r12 make12(int k) { struct r12 r = {k, k * k, -k}; return r; }
/* The ll suffix makes the product 64 bits wide: k = 7 gives 7000000000, which does not fit in a
   32-bit int. */
static struct r32 make32(int k) { struct r32 r = {{k, k + 1ll, k * 1000000000ll, -k}}; return r; }
static struct rf makef(int k) { struct rf r = {k * 0.5f, k * 0.25f}; return r; }
/* Takes three records of different sizes by value; dividing c.v[2] by 1000000000 recovers the k
   given to make32. */
static struct r12 combine(struct r12 a, struct r3 b, struct r32 c) {
  struct r12 r = {a.a + b.a, a.b + b.b, (int)(a.c + c.v[2] / 1000000000)};
  return r;
}

struct factory {
  struct r3 (*three)(int);
  struct r6 (*six)(int);
  struct r12 (*twelve)(int);
  struct r32 (*big)(int);
  struct rf (*floats)(int);
};

/* Functions that return pointers, called through (*fp)(...). */
typedef int (*binop)(int, int);
static int add(int a, int b) { return a + b; }
static binop ops[2] = {add, add};
static const char *word(int k) { return k ? "yes" : "no"; }
/* The result points into the caller's array, so writing through it changes that array. */
static int *slot(int *base, int k) { return base + k; }
struct namer { const char *(*name)(int); int *(*at)(int *, int); };

int main(void) {
  struct factory f = {make3, make6, make12, make32, makef};
  struct factory *fp = &f;
  struct r3 a = f.three(4);
  struct r6 b = fp->six(5);
  /* Dereferencing a function pointer gives a function that converts back to a pointer, so this
     equals f.twelve(6). */
  struct r12 c = (*f.twelve)(6);
  struct r32 d = fp->big(7);
  struct rf e = f.floats(8);
  printf("1: %d %d %d | %d %d %d | %d %d %d\n", a.a, a.b, a.c, b.a[0], b.a[1], b.a[2], c.a, c.b, c.c);
  printf("2: %lld %lld %lld %lld | %d %d\n", d.v[0], d.v[1], d.v[2], d.v[3], (int)(e.x * 100), (int)(e.y * 100));
  struct r12 (*comb)(struct r12, struct r3, struct r32) = combine;
  /* The arguments are {2, 4, -2}, {1, 2, 3} and a record whose v[2] is 3000000000, so g becomes
     {3, 6, 1}. */
  struct r12 g = comb(fp->twelve(2), f.three(1), fp->big(3));
  printf("3: %d %d %d\n", g.a, g.b, g.c);
  struct r3 (*table[2])(int) = {make3, make3};
  struct r3 t0 = table[0](10), t1 = table[1](20);
  printf("4: %d %d\n", t0.c, t1.a);
  /* A record result stored straight into an array element and a member. */
  struct r12 arr[3];
  arr[1] = f.twelve(9);
  struct { struct r6 inner; int tag; } holder;
  holder.inner = f.six(3);
  holder.tag = 1;
  printf("5: %d %d %d %d\n", arr[1].b, holder.inner.a[2], holder.inner.a[1], holder.tag);
  /* (*fp)(...) of functions returning pointers and records. */
  const char *(*wp)(int) = word;
  int cells[4] = {5, 6, 7, 8};
  struct namer nm = {word, slot};
  struct namer *np = &nm;
  /* pf points at a table slot, so (*pf) is itself a function pointer. */
  binop *pf = &ops[1];
  struct r32 (*bp)(int) = make32;
  struct r3 (*tp)(int) = make3;
  struct r32 big = (*bp)(2);
  struct r3 small = (*tp)(3);
  *(*np->at)(cells, 2) += 10;
  /* cells[2] is 17 by now, 7 plus the 10 added through slot. */
  printf("6: %s %s %d %d %d\n", (*wp)(1), (*nm.name)(0), (*pf)(2, 3), cells[2], *(*nm.at)(cells, 3));
  printf("7: %lld %d %d\n", big.v[2], small.c, (*f.twelve)(4).b);
  return 0;
}
