/* Bit-fields in arrays and unions with compound assignments, pointers to
   arrays, short-circuit side effects, a goto into a loop body, large stack
   frames and recursion over records. */
#include <stdio.h>
#include <string.h>
/* A series of short checks in main covers record fields, row pointers, evaluation order and
   control flow, with helpers for side effects, a large frame and two recursions. The helper t
   counts its calls in a shared counter, which main clears before measuring short-circuiting.
   Otherwise the checks mostly reuse the same local variables, each setting them anew. */
struct flags { unsigned ready : 1, mode : 3, count : 12; int level : 5; unsigned char tail; };
union reg { unsigned int word; struct { unsigned lo : 16, hi : 16; } half; };
static int calls;
static int t(int v) { calls++; return v; }
static long big_frame(int n) {
  char buf[200000];
  int i; long s = 0;
  memset(buf, n, sizeof buf);
  /* One byte per 4096 is read, 49 in all, so big_frame(3) returns 49 * 3 + 1 = 148. */
  for (i = 0; i < (int)sizeof buf; i += 4096) s += buf[i];
  buf[sizeof buf - 1] = 1;
  return s + buf[sizeof buf - 1];
}
/* Each level checks its own pad after the deeper calls return, so a frame overwritten by another
   would lower the result; deep(500) gives 500. */
static int deep(int n) { int pad[300]; pad[n % 300] = n; if (n == 0) return 0; return deep(n - 1) + (pad[n % 300] == n); }
struct lnode { int v; struct lnode *next; };
static struct lnode *reverse(struct lnode *n, struct lnode *acc) {
  struct lnode *next;
  if (!n) return acc;
  /* next must be saved before the link is turned back to acc, which holds the part already
     reversed. */
  next = n->next; n->next = acc;
  return reverse(next, n);
}
int main(void) {
  struct flags fl[3];
  union reg r;
  int m[3][4], (*pm)[4] = m, i, j, x;
  unsigned char a = 200, b = 100;
  char sc = -5;
  struct lnode nodes[5], *h;
  memset(fl, 0, sizeof fl);
  for (i = 0; i < 3; i++) { fl[i].ready = i & 1; fl[i].mode = i + 5; fl[i].count = 4000 + i * 50; fl[i].level = -i * 7; fl[i].tail = 0xAB; }
  /* Fields wrap at their widths: count 4050 + 100 becomes 54 in twelve bits, and mode 7 + 1
     becomes 0. */
  fl[1].count += 100; fl[2].mode++; fl[0].level -= 9; fl[2].count *= 2;
  for (i = 0; i < 3; i++) printf("%u %u %u %d %x | ", fl[i].ready, fl[i].mode, fl[i].count, fl[i].level, fl[i].tail);
  printf("%d\n", (int)sizeof(struct flags));
  r.word = 0x12345678; r.half.hi ^= 0xFFFF; r.half.lo >>= 4;
  printf("%x %x %x\n", r.word, r.half.hi, r.half.lo);
  for (i = 0; i < 3; i++) for (j = 0; j < 4; j++) m[i][j] = i * 10 + j;
  /* The step is a whole row of four ints, so (*pm)[2] is now m[1][2], which is 12. */
  pm++;
  printf("%d %d %d %d\n", (*pm)[2], pm[1][3], *(*(pm - 1) + 1), (int)(sizeof *pm));
  printf("%d %d %u\n", a * b, (unsigned char)(a * b), (unsigned)(a + b) >> 1);
  switch (sc) { case -5: printf("neg five\n"); break; default: printf("other\n"); }
  x = 0;
  printf("%d %d\n", (int)sizeof(x++), x);
  calls = 0;
  /* Only needed operands run: one call, then one, then three, giving x = 2 and calls = 5. */
  x = t(0) && t(1); x += t(1) || t(2); x += t(0) || (t(0) && t(5)) || t(3);
  printf("%d %d\n", x, calls);
  i = 0;
  /* Entering at the label skips the first test and print, so the output is <2><4>. */
  goto inside;
  while (i < 5) {
    printf("<%d>", i);
  inside:
    i += 2;
  }
  printf("\n");
  printf("%ld %ld\n", big_frame(3), big_frame(-1));
  printf("%d\n", deep(500));
  for (i = 0; i < 5; i++) { nodes[i].v = i * i; nodes[i].next = i < 4 ? &nodes[i + 1] : 0; }
  for (h = reverse(nodes, 0); h; h = h->next) printf("%d ", h->v);
  printf("\n");
  {
    unsigned int k; int cnt = 0; int arr[7];
    for (k = 0; k < sizeof arr / sizeof *arr; k++) cnt++;
    /* Without the cast, -1 would be converted to a huge unsigned value and the loop would not run. */
    for (i = -1; i < (int)sizeof arr; i++) cnt++;
    printf("%d\n", cnt);
  }
  return 0;
}
