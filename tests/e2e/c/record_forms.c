/* Less common record forms: anonymous structure and union members,
   flexible array members in heap blocks, records with constant members,
   self-referential records, records nested by value several levels deep
   and arrays of records inside records. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <stddef.h>

/* The union starts at offset 4 and takes 8 bytes for text, so the record is 12 bytes. Members of
   the unnamed union and struct are reached directly, as v.lo. */
struct variant {
  int kind;
  union {
    int i;
    struct { short lo, hi; };
    char text[8];
  };
};
/* items adds nothing to sizeof, which is 4; the allocation must add room for the elements. */
struct vec { int n; int items[]; };
/* The const members can be set by an initializer, including one copied from another record, but
   not assigned afterwards. */
struct named { const int id; const char *const label; };
struct level3 { char c; long long v; };
struct level2 { struct level3 inner[2]; short tag; };
/* The long long in level3 forces 8-byte alignment outward: level3 is 16 bytes, level2 is 34 padded
   to 40, mid starts at 8, last at 48, and the whole is 64. */
struct level1 { int head; struct level2 mid; struct level3 last; };
struct list { struct list *self; int value; };
/* Positional initializers fill an unnamed union through its first member
   only and an unnamed struct member by member. */
struct lifted { int kind; union { struct { short lo, hi; }; int whole; }; struct { char x, y; }; int tail; };
union halves { struct { char a, b; }; short both; };
static struct lifted g_lifted = {1, 2, 3, 4, 5, 6};
/* Initialization resumes after the designated member: hi gets 8, then x gets 9. kind, y and tail
   are zero. */
static struct lifted g_after_designator = {.lo = 7, 8, 9};
/* Both values go to the struct, the union's first member, so both reads 0x0201 = 513 on a
   little-endian target. */
static union halves g_halves = {1, 2};
struct deeper { int a; struct { int b; union { int c; short s; }; int e; }; int d; };
/* The unnamed union takes one value, for c, so 4 goes on to e and 5 to d. */
static struct deeper g_deeper = {1, 2, 3, 4, 5};

/* Allocates header and elements in one block, 4 + 24 bytes for n = 6. The caller releases it with
   a single free. */
static struct vec *make_vec(int n) {
  struct vec *v = malloc(sizeof *v + n * sizeof v->items[0]);
  v->n = n;
  for (int i = 0; i < n; i++) v->items[i] = i * i;
  return v;
}
/* Takes the 64-byte record by value and reads from each nesting level. deep_make(3) gives 3 + 300
   + 3 - 3 + 2^40. */
static long long deep_sum(struct level1 l) {
  return l.head + l.mid.inner[0].v + l.mid.inner[1].c + l.mid.tag + l.last.v;
}
static struct level1 deep_make(int seed) {
  struct level1 l;
  /* Fields not set below, such as last.c and inner[1].v, must read as zero, because main copies
     and prints some of them. */
  memset(&l, 0, sizeof l);
  l.head = seed;
  l.mid.inner[0].v = seed * 100ll;
  l.mid.inner[1].c = (char)seed;
  l.mid.tag = -seed;
  l.last.v = 1ll << 40;
  return l;
}

int main(void) {
  struct variant v;
  v.kind = 1;
  /* The low half lands in lo on a little-endian target: lo = 1, hi = 2. */
  v.i = 0x00020001;
  printf("1: %d %d %d %d\n", v.lo, v.hi, (int)sizeof v, (int)offsetof(struct variant, text));
  /* Overwrites the bytes lo shares: 'a' and 'b' make 0x6261 = 25185. */
  strcpy(v.text, "abc");
  printf("2: %s %d\n", v.text, v.lo);
  struct variant w = {.kind = 2, .i = 5};
  printf("3: %d %d\n", w.kind, w.i);

  struct vec *vec = make_vec(6);
  int s = 0;
  for (int i = 0; i < vec->n; i++) s += vec->items[i];
  printf("4: %d %d %d\n", s, (int)sizeof(struct vec), (int)offsetof(struct vec, items));
  free(vec);

  struct named nm = {7, "seven"};
  struct named copy = nm;
  printf("5: %d %s\n", copy.id, copy.label);

  struct level1 l = deep_make(3);
  struct level1 l2 = l;
  /* Replaces inner[1].c, which was 3, with last.c, which is 0, so deep_sum(l2) is 3 less than
     deep_sum(l). l itself is unchanged. */
  l2.mid.inner[1] = l.last;
  printf("6: %lld %lld %d %d\n", deep_sum(l), deep_sum(l2), (int)sizeof(struct level1), (int)offsetof(struct level1, last));
  struct level2 m = l.mid;
  /* m is a separate copy, so l.mid.inner[0].c still prints 0. */
  m.inner[0].c = 'k';
  printf("7: %c %d %lld\n", m.inner[0].c, l.mid.inner[0].c, m.inner[0].v);

  struct list node;
  /* The record points at itself, so any number of self steps ends at the same value, 9. */
  node.self = &node;
  node.value = 9;
  printf("8: %d\n", node.self->self->self->value);
  struct lifted a = {1, 2, 3, 4, 5, 6};
  struct lifted d = {.lo = 7, 8, 9, 10, 11};
  /* whole fills the union, so lo = 2 and hi = 1, and the next values go to x and y, not to hi. */
  struct lifted e = {.whole = 0x10002, 5, 6};
  union halves h = {1, 2};
  printf("10: %d %d %d %d %d %d\n", a.kind, a.lo, a.hi, a.x, a.y, a.tail);
  printf("11: %d %d %d %d %d %d\n", d.lo, d.hi, d.x, d.y, d.tail, (int)sizeof d);
  printf("12: %d %d %d %d %d %d %d\n", e.lo, e.hi, e.x, e.y, h.a, h.b, h.both);
  printf("13: %d %d %d %d %d %d %d %d %d\n", g_lifted.kind, g_lifted.lo, g_lifted.hi, g_lifted.x, g_lifted.tail,
         g_after_designator.lo, g_after_designator.hi, g_after_designator.x, g_halves.both);
  /* Naming s selects the union's second member; 10 then goes to e and 11 leaves the unnamed struct
     for d. */
  struct deeper dp = {.s = 9, 10, 11};
  printf("14: %d %d %d %d %d | %d %d %d\n", g_deeper.a, g_deeper.b, g_deeper.c, g_deeper.e, g_deeper.d, dp.s, dp.e, dp.d);
  /* Constants of other bases. */
  int bin = 45;
  printf("9: %d %d %d\n", bin, 0x1F, 017);
  return 0;
}
