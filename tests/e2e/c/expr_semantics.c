/* Expression semantics: initialised globals of records, unions and bit-fields,
   integer promotions, compound assignments, comma and conditional chains. */
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
/* Walks through C expression rules in one long main, printing each result as it goes. Values carry
   over from one step to the next: x, a, i and glob_counter keep what earlier statements left, so
   reordering steps changes later output. The exit status is s.i + 5, which is 3 because s is a
   copy of gs[1]. */
struct S { char c; short s; int i; long long l; char name[5]; };
union U { int i; unsigned char b[4]; float f; };
struct Bits { unsigned a : 3; signed b : 4; unsigned c : 9; };
static struct S gs[3] = { { 'a', 1, 2, 3, "xy" }, { 'b', -1, -2, -3, "abcd" } };
static int arr2[2][3] = { { 1, 2, 3 }, { 4, 5, 6 } };
static int *parr;
static const char *strs[] = { "zero", "one", "two", 0 };
int glob_counter;
static int bump(void) { return ++glob_counter; }
static int side(int *p, int v) { *p += v; return *p; }
int main(void) {
  struct S s = gs[1], *ps = &s;
  /* Rows of arr2 are contiguous, so parr[-1] is the last element of the first row, 3. */
  parr = &arr2[1][0];
  union U u;
  struct Bits bt;
  int i, x = 5, y;
  char c = -1; unsigned char uc = 255; short sh = -32768;
  long long big = 1LL << 62;
  int a[5] = { 1, 2, 3 };
  int *p = a, **pp = &p;
  printf("%d %d %d %lld %s\n", ps->c, ps->s, s.i, ps->l, ps->name);
  printf("%d %d %s\n", gs[2].c, gs[0].s, gs[0].name);
  printf("%d %d %d\n", *parr, parr[2], parr[-1]);
  /* The null entry ends the loop, and looking one entry ahead chooses a comma or the final
     newline. */
  for (i = 0; strs[i]; i++) printf("%s%c", strs[i], strs[i + 1] ? ',' : '\n');
  u.i = 0x01020304;
  printf("%d %d %d %d\n", u.b[0], u.b[1], u.b[2], u.b[3]);
  u.f = 1.0f;
  printf("%x\n", u.i);
  /* Each value is cut to its field width: 9 in three bits is 1, 9 in four signed bits is -7, and
     1000 in nine bits is 488. */
  bt.a = 9; bt.b = 9; bt.c = 1000;
  printf("%u %d %u %d\n", bt.a, bt.b, bt.c, (int)sizeof bt);
  bt.b = -3; bt.a += 7;
  printf("%u %d\n", bt.a, bt.b);
  y = x++; y += ++x;
  printf("%d %d\n", x, y);
  printf("%d %d %d\n", c == uc, c == -1, uc == 255);
  printf("%d %d\n", sh - 1, (short)(sh - 1));
  printf("%lld %lld\n", big * 2, big >> 61);
  printf("%d %d %d\n", a[3], *(a + 2), 2[a]);
  **pp = 10; (*pp)++; **pp += 5;
  printf("%d %d %d\n", a[0], a[1], (int)(*pp - a));
  i = 0;
  printf("%d\n", (bump(), bump(), bump()));
  y = side(&x, 3); y += side(&x, 4); printf("%d %d\n", y, x);
  x = 10;
  x -= 3; x += x;
  printf("%d\n", x);
  /* x goes 28, 29, 226, 26 and then -8, since division truncates toward zero. */
  x = 7; x <<= 2; x |= 1; x ^= 0xFF; x %= 100; x /= -3;
  printf("%d\n", x);
  printf("%d %d %d\n", -7 >> 1, (unsigned)-7 >> 28, -1 / 2);
  printf("%d %d\n", !!5, ~0 == -1);
  printf("%d\n", (x = 3) ? x * 2 : x);
  printf("%d %d\n", 1 ? 2 : 3 ? 4 : 5, 0 ? 2 : 0 ? 4 : 5);
  {
    char buf[10];
    char *q = buf;
    const char *src = "hello";
    while ((*q++ = *src++)) ;
    printf("%s %d\n", buf, (int)(q - buf));
  }
  {
    unsigned long long h = 0xcbf29ce484222325ULL;
    const char *t = "abc";
    /* The cast stops a negative char from sign-extending into the upper bits of h. */
    while (*t) { h ^= (unsigned char)*t++; h *= 0x100000001b3ULL; }
    printf("%llx\n", h);
  }
  {
    int m = 0;
    /* The loop adds 0, 1, 3, 4, 5 and 6 to give 19 and leaves i at 7. */
    for (i = 0; i < 10; i++) { if (i == 2) continue; if (i == 7) break; m += i; }
    do { m--; } while (m > 20);
    printf("%d %d\n", m, i);
  }
  return s.i + 5;
}
