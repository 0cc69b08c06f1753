/* A mix of language features: macros, enums, designated and compound-literal
   initializers, functions returning function pointers, records by value,
   variable-length array parameters and fixed-width integer types. */
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#include <stdint.h>
#include <stdbool.h>
#define STR(x) #x
/* The extra level expands the argument before # applies: XSTR(MAX(1, 2)) spells the whole
   conditional expression, whereas STR would give the text MAX(1, 2). */
#define XSTR(x) STR(x)
#define CAT(a, b) a##b
/* fmt must be a string literal, as it is joined to its neighbours, and at least one value must
   follow it. */
#define LOG(fmt, ...) printf("[" fmt "]\n", __VA_ARGS__)
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define SQUARE(x) ((x) * (x))
#define COUNT_OF(a) (sizeof(a) / sizeof((a)[0]))
/* Counting resumes after the explicit value, so BLUE is 6 and LAST is 7. */
enum color { RED, GREEN = 5, BLUE, LAST };
typedef struct point { int x, y; } point;
typedef struct rect { point lo, hi; const char *name; } rect;
struct shape { int kind; union { struct { int r; } circle; struct { int w, h; } box; }; };
typedef int (*cmp_fn)(int, int);
static int less(int a, int b) { return a < b; }
static int more(int a, int b) { return a > b; }
static cmp_fn choose(int up) { return up ? less : more; }
/* The choice is the reverse of choose: nonzero picks more, which makes sort descend. */
static int (*choose2(int up))(int, int) { return up ? more : less; }
static int area(rect r) { return (r.hi.x - r.lo.x) * (r.hi.y - r.lo.y); }
/* Changes its own copy, so the caller's rect stays as it was and calls can be nested. */
static rect grow(rect r, int d) { r.lo.x -= d; r.lo.y -= d; r.hi.x += d; r.hi.y += d; return r; }
/* Insertion sort: larger-ranked elements shift right until t fits. The test j > 0 must come first,
   or v[-1] would be read. Both comparisons passed in are strict, so equal elements stop the shift. */
static void sort(int *v, int n, cmp_fn f) {
  int i, j;
  for (i = 1; i < n; i++) { int t = v[i]; for (j = i; j > 0 && f(t, v[j - 1]); j--) v[j] = v[j - 1]; v[j] = t; }
}
static double mixed(int a, double b, float c, long long d, char e, unsigned short f, double g, int h, float i2) {
  return a + b + c + d + e + f + g + h + i2;
}
static int vla_sum(int n, int m, int a[n][m]) {
  int s = 0, i, j;
  /* Row i is weighted by i + 1: main's grid gives 6 * 1 + 22 * 2 + 38 * 3 = 164. */
  for (i = 0; i < n; i++) for (j = 0; j < m; j++) s += a[i][j] * (i + 1);
  return s;
}
int main(void) {
  int CAT(var, 1) = 11;
  int v[] = { 5, 3, 9, 1, 7, 2 };
  rect r = { .lo = { 1, 2 }, .hi = { .y = 10, .x = 4 }, .name = "r" };
  rect r2;
  struct shape sh[2] = { { 0, .circle = { 3 } }, { 1, .box = { 4, 5 } } };
  point *pts = (point[]){ { 1, 2 }, { 3, 4 }, { 5, 6 } };
  int n = 3, m = 4, i, j;
  int grid[n][m];
  uint8_t u8 = 200; int16_t i16 = -300; uint32_t u32 = 0xDEADBEEF; int64_t i64 = -1;
  bool flag = 5;
  printf("%s %s %d\n", STR(a + b), XSTR(MAX(1, 2)), var1);
  LOG("%d-%s", 42, "x");
  printf("%d %d %d %d\n", RED, GREEN, BLUE, LAST);
  printf("%d %d\n", MAX(3, SQUARE(2)), (int)COUNT_OF(v));
  sort(v, 6, choose(1));
  for (i = 0; i < 6; i++) printf("%d ", v[i]);
  sort(v, 6, choose2(1));
  for (i = 0; i < 6; i++) printf("%d ", v[i]);
  printf("\n");
  /* The rect spans 3 by 8, so 24; growing by 1 and then 2 adds 6 to each side, giving 9 * 14 =
     126. */
  printf("%d %d %s\n", area(r), area(grow(grow(r, 1), 2)), grow(r, 0).name);
  r2 = r;
  r2.lo.x = 100;
  printf("%d %d\n", r.lo.x, r2.lo.x);
  printf("%d %d %d\n", sh[0].circle.r, sh[1].box.w * sh[1].box.h, (int)sizeof(struct shape));
  printf("%d %d\n", pts[1].x, pts[2].y);
  printf("%d\n", (int)mixed(1, 2.5, 3.5f, 1000000LL, 'A', 65535, -0.5, -7, 0.25f));
  for (i = 0; i < n; i++) for (j = 0; j < m; j++) grid[i][j] = i * m + j;
  printf("%d %d\n", vla_sum(n, m, grid), (int)sizeof grid);
  /* Narrow operands are promoted to int first, so this prints 300 and -60000 without wrapping. */
  printf("%u %d %u %lld %d\n", u8 + 100, i16 * 200, u32 >> 16, i64, flag);
  /* Storing back does narrow: 300 - 256 = 44, and -60000 + 65536 = 5536. */
  u8 += 100; i16 = (int16_t)(i16 * 200);
  printf("%u %d %d\n", u8, i16, (int)sizeof(bool));
  printf("%d %d\n", INT32_MAX, (int)(INT64_MIN >> 63));
  {
    point a = { 1, 2 }, b = { 3, 4 };
    point c = flag ? a : b;
    point *pc = !flag ? &a : &b;
    printf("%d %d %d\n", c.x, pc->y, c.y);
  }
  {
    static const struct { const char *k; int v; } map[] = { { "a", 1 }, { "bb", 2 }, { "ccc", 3 } };
    int total = 0;
    for (i = 0; i < (int)COUNT_OF(map); i++) total += map[i].v * (int)strlen(map[i].k);
    printf("%d\n", total);
  }
  {
    /* Nine characters and the terminator make 10. The backslash of the octal escape ends the hex
       one. */
    char s[] = "abc" "def" "\x41\102\n";
    printf("%d %s", (int)sizeof s, s);
    printf("%d %d %d\n", '\t', '\\', '\'');
  }
  {
    int x = 0;
    /* Adds 0 + 9 + 16 + 21 + 24 = 70 and stops when both reach 5. */
    for (i = 0, j = 10; i < j; i++, j--) x += i * j;
    printf("%d\n", x);
  }
  return 0;
}
