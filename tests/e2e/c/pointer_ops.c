/* Pointer arithmetic and comparisons: increments in expressions, pointer
   differences of every element size, pointers to pointers, void pointers,
   walking arrays backwards and through byte pointers. */
#include <stdio.h>
#include <string.h>

struct rec { int id; char name[6]; double weight; };

static void fill(int **out, int *storage, int n) {
  for (int i = 0; i < n; i++) storage[i] = i * 3;
  *out = storage + n;
}
static int sum_range(const int *begin, const int *end) {
  int s = 0;
  while (begin != end) s += *begin++;
  return s;
}
static void reverse(char *s) {
  char *e = s + strlen(s) - 1;
  while (s < e) { char t = *s; *s++ = *e; *e-- = t; }
}
static void *advance(void *p, int bytes) { return (char *)p + bytes; }

int main(void) {
  int a[10], *end;
  fill(&end, a, 10);
  printf("1: %d %d %d\n", sum_range(a, end), (int)(end - a), end[-1]);
  int *p = a;
  int x = *p++;
  int y = *++p;
  int z = (*p)++;
  int w = ++*p;
  printf("2: %d %d %d %d %d %d\n", x, y, z, w, a[2], (int)(p - a));
  p = &a[9];
  int back = 0;
  while (p >= a) back = back * 2 + (*p-- % 2);
  printf("3: %d\n", back);
  /* Differences count elements of each size. */
  double d[5];
  struct rec r[4];
  char c[7];
  long long ll[3];
  printf("4: %d %d %d %d\n", (int)(&d[4] - &d[1]), (int)(&r[3] - r), (int)(c + 6 - c), (int)(&ll[2] - ll));
  printf("5: %d %d\n", (int)((char *)&r[1] - (char *)&r[0]), (int)sizeof(struct rec));
  /* Comparisons. */
  int *lo = &a[2], *hi = &a[5];
  printf("6: %d %d %d %d %d %d\n", lo < hi, lo > hi, lo <= lo, hi >= lo, lo == hi - 3, lo != 0);
  /* Pointers to pointers. */
  int v = 5, *pv = &v, **ppv = &pv, ***pppv = &ppv;
  ***pppv = 9;
  **ppv += 1;
  printf("7: %d %d\n", v, *pv == ***pppv);
  int other = 77;
  *ppv = &other;
  printf("8: %d\n", *pv);
  /* Void pointers and byte walks. */
  struct rec one = {7, "abcde", 2.5};
  char *name = advance(&one, 4);
  double *wp = advance(&one, 16);
  printf("9: %s %d\n", name, (int)(*wp * 2));
  unsigned int word = 0x11223344;
  unsigned char *bp = (unsigned char *)&word;
  printf("10: %x %x %x\n", bp[0], bp[3], *(unsigned short *)(bp + 2));
  void *vp = a;
  int *ip = vp;
  printf("11: %d %d\n", ip[3], vp == (void *)a);
  /* String reversal with two pointers. */
  char s[] = "pointer";
  reverse(s);
  printf("12: %s\n", s);
  /* Pointer to a record member and back. */
  struct rec recs[3] = {{1, "a", 0.5}, {2, "bb", 1.5}, {3, "ccc", 2.5}};
  struct rec *rp = recs;
  rp++;
  printf("13: %d %s %d\n", rp->id, (rp + 1)->name, (int)((rp - 1)->weight * 2));
  char *np = recs[2].name;
  struct rec *owner = (struct rec *)(np - 4);
  printf("14: %d\n", owner->id);
  /* Null pointers. */
  int *nul = 0;
  printf("15: %d %d %d\n", nul == 0, !nul, nul ? 1 : 2);
  /* Index with negative and unsigned values. */
  int *mid = &a[5];
  unsigned idx = 2;
  long long lidx = -3;
  printf("16: %d %d %d %d\n", mid[-2], mid[idx], mid[lidx], *(mid + lidx));
  char bytes[4] = {1, 2, 3, 4};
  char *bp2 = bytes;
  for (int i = 0; i < 4; i++) *bp2++ *= 10;
  printf("17: %d %d\n", bytes[0] + bytes[3], (int)(bp2 - bytes));
  return 0;
}
