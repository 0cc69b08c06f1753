/* Operators: the conditional's common type, sizeof of expressions, switch
   on unsigned and narrow selectors, scopes of for declarations, compound
   assignments, increments and shifts in their C types. */
#include <stdio.h>

#define SIZE(x) (int)sizeof(x)

static double half(double x) { return x / 2; }
static char letter(void) { return 'x'; }
static int calls;
static int bump(void) { return ++calls; }

int main(void) {
  unsigned u = 5;
  int neg = -1;
  char c = 'a';
  short s = 3;
  double d = 1.5;
  float fl = 2.5f;
  long long big = 1;

  /* ?: gives the arms' common type, also with a constant condition. */
  printf("1: %u %u %d\n", 1 ? -1 : u, 0 ? u : -2, (1 ? -1 : u) > 0);
  printf("2: %d %d %d %d\n", SIZE(1 ? c : s), SIZE(0 ? c : d), SIZE(neg ? fl : 1), SIZE(1 ? big : 1));
  printf("3: %d %d\n", neg > 0 ? 1 : 2, (neg ? u : neg) > 0);
  int pick = 1 ? 10 : bump();
  printf("4: %d %d\n", pick, calls);

  /* sizeof of expressions has the expression's type and evaluates nothing. */
  printf("5: %d %d %d %d %d\n", SIZE(d + 1), SIZE(-c), SIZE(!c), SIZE(~c), SIZE(+c));
  printf("6: %d %d %d %d\n", SIZE(half(9)), SIZE(letter()), SIZE(c + c), SIZE(s * 2L));
  printf("7: %d %d %d %d\n", SIZE(u + big), SIZE(c == c), SIZE(fl * 2), SIZE(fl * 2.0));
  printf("8: %d %d\n", SIZE(bump()), calls);
  printf("9: %d %d %d\n", SIZE(c = 1000), c, SIZE((big++, c)));

  /* switch: the selector is promoted; case constants take its type. */
  unsigned sel = 0xFFFFFFFF;
  switch (sel) {
    case -1: printf("10: minus one\n"); break;
    default: printf("10: default\n");
  }
  unsigned char small = 255;
  switch (small) {
    case -1: printf("11: wrong\n"); break;
    case 255: printf("11: 255\n"); break;
  }
  signed char sc = -1;
  switch (sc) {
    case 255: printf("12: wrong\n"); break;
    case -1: printf("12: -1\n"); break;
  }
  long long wide = 4294967296LL + 7;
  switch (wide) {
    case 7: printf("13: wrong\n"); break;
    case 4294967303LL: printf("13: wide\n"); break;
  }

  /* A for declaration lives until the end of the statement. */
  int i = 7;
  for (int i = 0; i < 3; i++) { int k = i; (void)k; }
  for (int i = 10, j = 20; i < j; i += 5, j -= 5) i += 0;
  printf("14: %d\n", i);

  /* Compound assignments convert back to the left side's type. */
  c = 'a';
  c += 300;
  s -= 70000;
  u -= 10;
  int n = 10;
  n *= 2.75;
  unsigned char uc = 250;
  uc += 10;
  printf("15: %d %d %u %d %d\n", c, s, u, n, uc);
  int sh = 1;
  sh <<= 4;
  sh |= 3;
  sh ^= 0x10;
  sh %= 5;
  printf("16: %d %d %d\n", sh, -17 >> 2, (int)(0x80000000u >> 31));
  /* Increments and decrements of every kind of operand. */
  double dd = 0.5;
  char *text = "xyz";
  char *tp = text;
  short ss = 32767;
  dd++;
  tp++;
  ss++;
  unsigned char wrap = 0;
  wrap--;
  printf("17: %d %c %d %d %d\n", (int)(dd * 10), *tp, ss, wrap, (int)(tp - text));
  printf("18: %d %d %d\n", (1, 2), (neg = 5, neg + 1), neg);
  printf("19: %d %d %d %d\n", !0, !5, ~0, -(-3));
  printf("20: %d %d %d\n", 7 & 3, 7 | 8, 7 ^ 5);
  printf("21: %d %d %d %d\n", 3 < 4, 4 <= 3, 5 == 5.0, 2 != 2);
  printf("22: %d %d %d\n", 1 && 0, 0 || 3, (neg > 0) && (u > 0));
  return 0;
}
