/* Addresses that a loop's counter picks by a row's size (a[k][j], &v[k] of
   a record): counters that start anywhere, count down or by 3, of every
   width and signedness; the address read after the loop ends by break or
   by its test, carried in a phi, walked in the loop's test, in nested
   loops and in a loop entered many times; rows of a local array and of an
   array inside records, a counter starting below zero, six addresses in
   one loop (more than get registers of their own); and a narrow counter that wraps
   around, whose addresses must not step past the wrap. */
#include <stdio.h>

struct rec { long long a, b; int c; };  /* 24 bytes */
struct pair { long long x, y; };        /* 16 bytes: a shift by 4 */

static int grid[40][37];
static struct rec recs[50];
static struct pair pairs[64];
static short cells[256][3];

static int column_sum(int j, int from, int to) {
  int s = 0;
  for (int k = from; k < to; k++) s += grid[k][j];
  return s;
}

static int column_down(int j, int from) {
  int s = 0;
  for (int k = from; k >= 0; k -= 3) s = s * 3 + grid[k][j];
  return s;
}

static long long wide_counter(long long from, long long to) {
  long long s = 0;
  for (long long k = from; k < to; k += 2) s += recs[k].a - recs[k].c;
  return s;
}

static unsigned unsigned_counter(unsigned from, unsigned to) {
  unsigned s = 0;
  for (unsigned k = from; k < to; k++) s = s * 7u + (unsigned)pairs[k].y;
  return s;
}

/* The record found is read after the loop, which ends by break. */
static long long found_after_break(long long want) {
  struct rec *r = 0;
  int k;
  for (k = 0; k < 50; k++) {
    r = &recs[k];
    if (r->b == want) break;
  }
  return r ? r->a * 1000 + k : -1;
}

/* The loop's test walks the records itself. */
static int walked_in_test(long long limit) {
  int k = 0;
  while (k < 49 && recs[k].a < limit) k++;
  return k;
}

/* Nested loops: the inner one's rows step, the outer one's too. */
static long long nested(int n) {
  long long s = 0;
  for (int i = 0; i < n; i++)
    for (int k = i; k < n; k++) s += (long long)grid[k][i] * (i + 1) - grid[i][k];
  return s;
}

static long long local_rows(int j, int seed) {
  int m[20][30];
  for (int k = 0; k < 20; k++)
    for (int t = 0; t < 30; t++) m[k][t] = (k * seed + t * 3) % 41 - 20;
  long long s = 0;
  for (int k = 19; k >= 0; k--) s = s * 3 + m[k][j];
  return s;
}

struct holder { int tag; short vals[9]; };  /* 24 bytes */
static struct holder holders[40];

static long long inner_array(int j, int from) {
  long long s = 0;
  for (int k = from; k < 40; k++) s += holders[k].vals[j] * (k - from + 1);
  return s;
}

static long long below_zero(int from) {
  long long s = 0;
  for (int k = from; k < 10; k++) s += grid[k + 20][k + 20];
  return s;
}

static long long six_rows(int j) {
  long long s = 0;
  for (int k = 0; k < 6; k++)
    s += grid[k][j] + grid[k + 6][j] * 2 + grid[k + 12][j] * 3 + grid[k + 18][j] * 5 + grid[k + 24][j] * 7 +
         grid[k + 30][j] * 11;
  return s;
}

/* A narrow counter that wraps from 255 to 0 before it meets its end. */
static int wrapping(void) {
  int s = 0;
  for (unsigned char c = 250; c != 4; c++) s = s * 5 + cells[c][1];
  return s;
}

/* A signed char counter whose test allows no wrap. */
static int signed_char_counter(void) {
  int s = 0;
  for (signed char c = -3; c < 100; c += 7) s += cells[c + 3][2];
  return s;
}

int main(void) {
  for (int i = 0; i < 40; i++)
    for (int j = 0; j < 37; j++) grid[i][j] = (i * 13 + j * 7) % 23 - 11;
  for (int k = 0; k < 50; k++) {
    recs[k].a = k * 11 - 100;
    recs[k].b = (k * 17) % 50;
    recs[k].c = k % 9;
  }
  for (int k = 0; k < 64; k++) {
    pairs[k].x = k;
    pairs[k].y = k * k - 30;
  }
  for (int c = 0; c < 256; c++)
    for (int d = 0; d < 3; d++) cells[c][d] = (short)((c * 31 + d * 5) % 97 - 40);
  printf("column_sum(3,0,40)=%d\n", column_sum(3, 0, 40));
  printf("column_sum(36,17,29)=%d\n", column_sum(36, 17, 29));
  printf("column_sum(5,9,9)=%d\n", column_sum(5, 9, 9));
  printf("column_down(2,39)=%d\n", column_down(2, 39));
  printf("column_down(0,1)=%d\n", column_down(0, 1));
  printf("wide_counter(1,50)=%lld\n", wide_counter(1, 50));
  printf("wide_counter(7,8)=%lld\n", wide_counter(7, 8));
  printf("unsigned_counter(3,64)=%u\n", unsigned_counter(3, 64));
  printf("found_after_break(34)=%lld\n", found_after_break(34));
  printf("found_after_break(999)=%lld\n", found_after_break(999));
  printf("walked_in_test(200)=%d\n", walked_in_test(200));
  printf("walked_in_test(9999)=%d\n", walked_in_test(9999));
  long long total = 0;
  for (int round = 0; round < 300; round++) total += column_sum(round % 37, round % 5, 40 - round % 7);
  printf("entered 300 times=%lld\n", total);
  printf("nested(37)=%lld\n", nested(37));
  for (int k = 0; k < 40; k++) {
    holders[k].tag = k;
    for (int t = 0; t < 9; t++) holders[k].vals[t] = (short)(k * 9 - t * 4);
  }
  printf("local_rows(7,5)=%lld\n", local_rows(7, 5));
  printf("inner_array(4,3)=%lld\n", inner_array(4, 3));
  printf("below_zero(-20)=%lld\n", below_zero(-20));
  printf("six_rows(12)=%lld\n", six_rows(12));
  printf("wrapping=%d\n", wrapping());
  printf("signed_char_counter=%d\n", signed_char_counter());
  return 0;
}
