/* Flexible array members on the heap, pointer chains, arrays filled exactly
   by a string, type punning through a union, promotions of narrow operands,
   mutual recursion, recursion through a function pointer, VLA sizes. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
/* sizeof counts only len here; the room for data must be added when allocating. */
struct buf { int len; char data[]; };
struct c3 { int v; };
struct b3 { struct c3 *c; int k; };
struct a3 { struct b3 *b; };
static int is_even(unsigned n);
/* Each call hands n - 1 to the other function until zero, so the recursion is n levels deep. */
static int is_odd(unsigned n) { return n == 0 ? 0 : is_even(n - 1); }
static int is_even(unsigned n) { return n == 0 ? 1 : is_odd(n - 1); }
static int fact(int n, int (*self)(int, void *), void *ctx);
static int fact_thunk(int n, void *ctx) { return fact(n, fact_thunk, ctx); }
/* Recurses through self and counts its calls in the int that ctx must point to: fact(10) returns
   3628800 and leaves 10 there. */
static int fact(int n, int (*self)(int, void *), void *ctx) { ++*(int *)ctx; return n <= 1 ? 1 : n * self(n - 1, ctx); }
/* These sizes are computed at run time, so n must be positive. For 3 they are 7 * 4 + 3 * 3 = 37. */
static int vla_size(int n) { int v[n * 2 + 1]; char w[n][3]; return (int)(sizeof v + sizeof w); }
typedef void (*generic_fn)(void);
static int answer(void) { return 42; }
int main(void) {
  struct buf *b = malloc(sizeof(struct buf) + 10);
  struct c3 c = { 7 };
  struct b3 bb = { &c, 3 };
  struct a3 aa = { &bb }, *pa = &aa;
  /* The three letters leave no room for a terminator, so it is printed by character and must not
     be used as a string. */
  char exact[3] = "abc";
  char longer[8] = "ab";
  union { double d; unsigned long long u; struct { unsigned lo, hi; } w; } pun;
  unsigned char uc = 0x0F; unsigned short us = 1;
  int arr[5] = { 1, 2, 3, 4, 5 }, i = 0, ctx = 0;
  long long sh = 0x123456789ABCDEF0LL;
  /* generic_fn only carries the pointer; it has to be cast back to answer's type before the call. */
  generic_fn gf = (generic_fn)answer;
  b->len = 9;
  /* Nine bytes are the eight letters plus the terminator that %s relies on. */
  memcpy(b->data, "flexible", 9);
  printf("%s %d %d\n", b->data, b->len, (int)sizeof(struct buf));
  free(b);
  pa->b->c->v += pa->b->k;
  printf("%d %d\n", aa.b->c->v, (*(*pa).b).k);
  printf("%c%c%c %d %d\n", exact[0], exact[1], exact[2], (int)sizeof exact, longer[5]);
  pun.d = -2.5;
  printf("%llx %x %x\n", pun.u, pun.w.hi, pun.w.lo);
  printf("%d %d %d\n", ~uc, -us, (int)sizeof(-uc));
  /* -7 converts to unsigned 4294967289, a multiple of 3, so the remainder is 0. Shifts group from
     the left: sh << 4 drops the top digit before >> 36. */
  printf("%u %lld %lld %u\n", -7 % 3u, sh >> 32, sh << 4 >> 36, 1u << 31 >> 31);
  printf("%d %d %d\n", is_even(10), is_odd(7), is_even(7));
  i = fact(10, fact_thunk, &ctx);
  printf("%d %d\n", i, ctx);
  i = 0;
  printf("%d %d\n", vla_size(3), vla_size(10));
  printf("%d\n", ((int (*)(void))gf)());
  /* Commas inside a subscript are operators evaluated in order: i is raised twice, then arr[2],
     which is 3, is read. */
  ctx = arr[i++, i++, i];
  printf("%d %d\n", ctx, i);
  printf("%d %d %d\n", &arr[4] > &arr[1], &arr[0] == arr, (int)(&arr[4] - &arr[1]));
  {
    struct c3 x = { 5 }, y = { 5 };
    printf("%d\n", memcmp(&x, &y, sizeof x) == 0);
  }
  {
    char c8 = 0; int n = 0;
    /* With a signed 8-bit char, 150 is stored as -106 and the loop ends after three rounds; an
       unsigned char would run on until it hit zero. */
    do { c8 += 50; n++; } while (c8 > 0);
    printf("%d %d\n", c8, n);
  }
  {
    long lv = -5; unsigned long ulv = 5;
    /* The cast keeps the comparison signed. Without it -5 would convert to a huge unsigned value
       and the test would be false. */
    printf("%ld %lu %d\n", lv * 3, ulv - 6, lv < (long)ulv);
  }
  return 0;
}
