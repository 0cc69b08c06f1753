/* Loops the optimizer rewrites: aliasing stores, invariant loads through
   pointers, counting down with unsigned wrap, narrow induction variables,
   switch with continue and goto inside a loop, many live values. */
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
struct op { const char *name; int (*fn)(int, int); int prec; };
static int f_add(int a, int b) { return a + b; }
static int f_shl(int a, int b) { return a << b; }
/* A zero divisor yields -1 instead of reaching the undefined a % 0. */
static int f_mod(int a, int b) { return b ? a % b : -1; }
static struct op optab[] = { { "add", f_add, 1 }, { "shl", f_shl, 3 }, { "mod", f_mod, 2 } };
/* *a has to be read again after the store to *b: distinct pointers return 1, but the same pointer
   twice returns 2. */
static int alias_test(int *a, int *b) { *a = 1; *b = 2; return *a; }
/* *k can be the very int that *p increments, so its load may not be moved out of the loop. With
   both pointing at 3 and n = 4, s is 3 + 4 + 5 + 6 = 18 and the int ends at 7. */
static int loop_inv(int *p, int n, int *k) { int s = 0, i; for (i = 0; i < n; i++) { s += *k; *p += 1; } return s; }
/* The test compares i before decrementing it, so the body sees n - 1 down to 0 and n = 0 runs no
   pass, even though i still wraps. For 100000 the sum itself wraps modulo 2^32, to 704982704. */
static unsigned sum_down(unsigned n) { unsigned s = 0, i; for (i = n; i-- > 0;) s += i; return s; }
static int count_chars(const char *s, char c) { int n = 0; for (; *s; s++) n += *s == c; return n; }
static long long tri(int n) { long long s = 0; int i; for (i = 1; i <= n; i++) s += (long long)i * i * i; return s; }
static int many(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j) {
  int x1 = a * b, x2 = c * d, x3 = e * f, x4 = g * h, x5 = i * j;
  int y1 = a + j, y2 = b + i, y3 = c + h, y4 = d + g, y5 = e + f;
  return x1 - x2 + x3 - x4 + x5 + y1 * y2 - y3 * y4 + y5 + (x1 ^ y5) - (x5 | y1);
}
/* Each level rotates the five values by one place and puts a + n last. The addition after the call
   leaves work for every return, adding 1 for each odd n. */
static int rec_many(int n, int a, int b, int c, int d, int e) {
  if (n == 0) return a + 2 * b + 3 * c + 4 * d + 5 * e;
  return rec_many(n - 1, b, c, d, e, a + n) + (n & 1);
}
int main(void) {
  int i, x = 0, y = 0, k = 3;
  unsigned char bytes[300];
  signed char sc;
  int hist[8] = { 0 };
  for (i = 0; i < 3; i++) printf("%s %d %d\n", optab[i].name, optab[i].fn(13, 3), optab[i].prec);
  printf("%d %d\n", alias_test(&x, &y), alias_test(&x, &x));
  x = 0;
  y = loop_inv(&x, 5, &k);
  printf("%d %d\n", y, x);
  y = loop_inv(&k, 4, &k);
  printf("%d %d\n", y, k);
  printf("%u %u %u\n", sum_down(0), sum_down(1), sum_down(100000));
  printf("%d %lld\n", count_chars("mississippi", 's'), tri(1000));
  for (i = 0; i < 300; i++) bytes[i] = (unsigned char)(i * 7);
  /* A byte shifted right by 5 is 0 to 7, which stays within hist's eight slots. */
  for (i = 0; i < 300; i++) hist[bytes[i] >> 5]++;
  for (i = 0; i < 8; i++) printf("%d ", hist[i]);
  printf("\n");
  x = 0;
  /* The bound stops at 127 before sc could step past its range; -128 to 126 sums to -255. */
  for (sc = -128; sc < 127; sc++) x += sc;
  printf("%d\n", x);
  {
    unsigned short us; int cnt = 0;
    /* us wraps from 65535 to 0: six passes before the wrap and four after it make 10. */
    for (us = 65530; us != 4; us++) cnt++;
    printf("%d\n", cnt);
  }
  printf("%d %d\n", many(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), many(-5, 4, -3, 2, -1, 0, 1, -2, 3, -4));
  printf("%d\n", rec_many(20, 1, 2, 3, 4, 5));
  {
    int a[10], *p = a + 5;
    for (i = 0; i < 10; i++) a[i] = i * i;
    printf("%d %d %d\n", p[-3], *(p - 5), (int)(&a[9] - p));
  }
  {
    int v = 0, w = 0;
    for (i = 0; i < 100; i++) {
      switch (i % 6) {
      case 0: continue;
      case 1: v += i; break;
      /* No break here: case 2 runs on into case 3 and adds i to w as well. */
      case 2: v -= 1;
      case 3: w += i; break;
      /* Remainders 4 and 5 land here, so the first exit is at i = 94, which is still readable
         after the label. */
      default: if (i > 90) goto out;
      }
      w++;
    }
  out:
    printf("%d %d %d\n", v, w, i);
  }
  {
    long long acc = 1;
    unsigned int u = 1;
    for (i = 0; i < 40; i++) { acc = acc * 3 % 1000000007; u = u * 2654435761u; }
    printf("%lld %u\n", acc, u);
  }
  {
    char buf[64];
    int len = 0;
    unsigned v = 3735928559u;
    /* Digits come out lowest first, so the loop further down reverses them. Testing after the body
       gives a zero value one digit too. */
    do { buf[len++] = "0123456789abcdef"[v & 15]; v >>= 4; } while (v);
    buf[len] = 0;
    for (i = 0; i < len / 2; i++) { char t = buf[i]; buf[i] = buf[len - 1 - i]; buf[len - 1 - i] = t; }
    printf("%s\n", buf);
  }
  return 0;
}
