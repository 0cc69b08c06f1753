/* Expression forms: chained and embedded assignments, increments on
   members, elements and pointers, relational chains, logical values as
   integers, bitwise operators on negative values, literal concatenation
   and the predefined function name. */
#include <stdio.h>
#include <string.h>

struct counter { int hits; unsigned char small; long long big; int arr[3]; };

static int side;
static int bump(int v) { side = side * 10 + v; return v; }
static const char *who(void) { return __func__; }

int main(void) {
  int a, b, c;
  a = b = c = 7;
  a += b -= c *= 2;
  printf("1: %d %d %d\n", a, b, c);
  int x = 5, y = (x = 3) + x;
  printf("2: %d %d\n", x, y);
  struct counter ct = {0, 254, 1ll << 33, {1, 2, 3}};
  struct counter *p = &ct;
  ct.hits++;
  ++p->hits;
  p->small++;
  p->small++;
  int old = p->arr[1]++;
  --ct.arr[2];
  p->big--;
  printf("3: %d %d %d %d %d %lld\n", ct.hits, ct.small, old, ct.arr[1], ct.arr[2], ct.big);
  /* Relational chains compare truth values. */
  int lo = 1, mid = 5, hi = 3;
  printf("4: %d %d %d %d\n", lo < mid < hi, hi > mid > lo, lo == lo == 1, (lo < mid) + (mid < hi) * 2);
  printf("5: %d %d %d %d\n", !!42, !0, !-1, ~0 == -1);
  /* Bitwise operators on negative and mixed-width values. */
  int n = -6;
  long long ln = -6;
  unsigned short us = 0xF0F0;
  printf("6: %d %d %d %d\n", n & 0xFF, n | 1, n ^ -1, ~n);
  printf("7: %lld %lld %d %d\n", ln & 0xFFFFFFFFll, ln ^ 0xFF, us & ~0xFF, ~us);
  int s1 = 12, s2 = 34;
  s1 ^= s2; s2 ^= s1; s1 ^= s2;
  printf("8: %d %d\n", s1, s2);
  /* Operand evaluation with side effects under && and ||. */
  side = 0;
  int r = (bump(1) && bump(0)) || (bump(2) && bump(3));
  printf("9: %d %d\n", r, side);
  side = 0;
  int t = bump(4) ? bump(5) : bump(6);
  printf("10: %d %d\n", t, side);
  /* String literals. */
  const char *joined = "con" "cat" "enated";
  printf("11: %s %d %d\n", joined, (int)strlen(joined), (int)sizeof("ab" "cd"));
  printf("12: %s %d\n", who(), (int)sizeof __func__);
  printf("13: %c %c %d\n", "xyz"[1], *("xyz" + 2), (int)sizeof 'a');
  /* Wide literals have two-byte units. */
  const unsigned short *w = (const unsigned short *)L"wide";
  printf("14: %d %d %d\n", w[0], w[3], (int)sizeof L"wide");
  /* Casts in expressions. */
  int big = 300;
  printf("15: %d %d %d\n", (char)big + 1, (unsigned char)(big + 1), (short)(big * 1000));
  long long mixed = (long long)big * big * big * big;
  printf("16: %lld %d\n", mixed, (int)(mixed >> 20));
  /* Assignment results in conditions. */
  int values[5] = {3, 1, 4, 0, 5}, idx = 0, v, sum = 0;
  while ((v = values[idx++]) != 0) sum += v;
  printf("17: %d %d\n", sum, idx);
  /* Increment and decrement on pointers inside expressions. */
  char buf[] = "abcdef";
  char *q = buf;
  char first = *q++, second = *q++;
  char third = *++q;
  char back = *--q;
  printf("18: %c%c%c%c %d\n", first, second, third, back, (int)(q - buf));
  /* Conditional expressions as operands. */
  int m = 4;
  int k = (m > 3 ? m : 3) * (m < 3 ? 2 : 5) + (m ? 1 : 0);
  printf("19: %d\n", k);
  /* Unsigned arithmetic in comparisons of sizes. */
  unsigned len = 3;
  int idx2 = -1;
  printf("20: %d %d\n", idx2 < (int)len, (unsigned)idx2 < len);
  return 0;
}
