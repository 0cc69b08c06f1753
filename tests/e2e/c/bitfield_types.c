/* Bit-fields of every declared type: char, short, long long and _Bool
   fields, wide fields beyond 32 bits, their promotions in arithmetic and
   comparisons, and records of bit-fields passed and returned by value. */
#include <stdio.h>

struct wide { long long big : 40; unsigned long long ubig : 24; };
struct narrow { char c : 3; unsigned char uc : 5; short s : 9; unsigned short us : 7; };
struct flags { _Bool a : 1; _Bool b : 1; unsigned rest : 30; };
struct full { unsigned all : 32; int sall : 32; };

static struct wide twice(struct wide w) { w.big *= 2; w.ubig += 1; return w; }
static int count_set(struct flags f) { return f.a + f.b + (f.rest != 0); }

int main(void) {
  struct wide w = {0, 0};
  w.big = -1;
  w.ubig = 0xFFFFFF;
  printf("1: %lld %llu %d\n", w.big, w.ubig, (int)sizeof w);
  w.big = 0x7FFFFFFFFFll;    /* largest positive 40-bit value */
  w.ubig++;                  /* wraps at 24 bits */
  printf("2: %lld %llu\n", w.big, w.ubig);
  w.big += 1;                /* wraps to the most negative */
  printf("3: %lld %d\n", w.big, w.big < 0);
  w.big = 123456789012ll;
  struct wide w2 = twice(w);
  printf("4: %lld %llu %lld\n", w2.big, w2.ubig, w.big);

  struct narrow n = {-4, 31, -256, 127};
  printf("5: %d %d %d %d %d\n", n.c, n.uc, n.s, n.us, (int)sizeof n);
  n.c += 5;   /* -4 + 5 = 1 */
  n.uc += 2;  /* wraps to 1 */
  n.s = -n.s; /* 256 does not fit: -256 */
  n.us = n.us * 2;
  printf("6: %d %d %d %d\n", n.c, n.uc, n.s, n.us);
  /* Promotions: narrow unsigned fields become int. */
  n.uc = 3;
  printf("7: %d %d %d\n", n.uc - 5, n.uc - 5 < 0, (int)sizeof(n.uc + 0));
  struct full fl = {0xFFFFFFFFu, -1};
  printf("8: %u %d %d %d\n", fl.all, fl.sall, fl.all > 0, fl.all + 1 == 0);
  printf("9: %lld %lld\n", (long long)fl.all - 1, fl.all - 1ll);

  struct flags f = {1, 0, 5};
  f.b = 7;  /* any non-zero value gives 1 */
  printf("10: %d %d %d %d\n", f.a, f.b, f.rest, count_set(f));
  f.a = 0;
  f.rest = 0;
  printf("11: %d %d\n", count_set(f), f.a ? 10 : 20);
  /* Conditional and comparison between fields. */
  struct narrow m = {1, 2, -3, 4};
  int pick = m.c < m.s ? m.uc : m.us;
  printf("12: %d %d %d\n", pick, m.s < m.c, m.s * m.us);
  return 0;
}
