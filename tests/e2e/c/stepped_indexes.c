/* Flat arrays indexed by C's signed arithmetic on a loop's counter, which
   does not wrap: x[i * n + k] and y[k * n + j] of a matrix product, the
   factor on either side, an offset subtracted, counters stepping by 2 and
   3 and counting down, one and two offsets beside the counter's product
   (a stencil's k * n + j + 1) and three (not stepped), indexes of long
   long; and unsigned indexes, which
   wrap around, so that their addresses must not step past the wrap. */
#include <stdio.h>

static double da[30 * 30];
static double db[30 * 30];
static double dc[30 * 30];
static int v[4000];
static long long w[600];

static void product(const double *x, const double *y, double *z, int n) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      double sum = 0.0;
      for (int k = 0; k < n; k++) sum += x[i * n + k] * y[k * n + j];
      z[i * n + j] = sum;
    }
}

static long long factor_first(int n, int j) {
  long long s = 0;
  for (int k = 0; k < n; k++) s += v[n * k + j];
  return s;
}

static long long offset_subtracted(int n, int from) {
  long long s = 0;
  for (int k = from; k < 40; k += 3) s = s * 3 + v[k * n - 2];
  return s;
}

static long long counting_down(int n, int j) {
  long long s = 0;
  for (int k = 30; k >= 0; k -= 2) s = s * 2 + v[k * n + j];
  return s;
}

static long long constant_factor(int j) {
  long long s = 0;
  for (int k = 0; k < 90; k++) s += v[k * 41 + j] - v[k * 37 - j + 40];
  return s;
}

static long long stencil(int n, int j) {
  long long s = 0;
  for (int k = 1; k < n - 1; k++) s = s * 2 % 1000003 + v[k * n + j + 1] - v[(k - 1) * n + j - 1] + v[k * n - j];
  return s;
}

static long long three_offsets(int n, int a, int b) {
  long long s = 0;
  for (int k = 0; k < 25; k++) s += v[k * n + a - b + 7];
  return s;
}

static long long wide(long long m, long long j) {
  long long s = 0;
  for (long long k = 0; k < 20; k++) s += w[k * m + j] * (k + 1);
  return s;
}

/* k * n wraps past 2^32 to j on every even k. */
static long long unsigned_wraps(unsigned n, unsigned j) {
  long long s = 0;
  for (unsigned k = 0; k < 8; k += 2) s = s * 10 + v[k * n + j];
  return s;
}

/* The product is also read outside the address. */
static long long product_read_too(int n) {
  long long s = 0;
  for (int k = 0; k < 50; k++) {
    int at = k * n + 3;
    s += v[at] + at;
  }
  return s;
}

int main(void) {
  for (int k = 0; k < 4000; k++) v[k] = (k * 7919) % 1009 - 500;
  for (int k = 0; k < 600; k++) w[k] = k * 3 - 777;
  for (int k = 0; k < 30 * 30; k++) {
    da[k] = (k % 17) * 0.25 - 2.0;
    db[k] = (k % 13) * 0.5 - 3.0;
  }
  for (int n = 1; n <= 30; n += 29 - n / 2) {
    product(da, db, dc, n);
    double trace = 0.0;
    for (int i = 0; i < n; i++) trace += dc[i * n + i];
    printf("product(%d) trace*4=%lld corner*4=%lld\n", n, (long long)(trace * 4.0), (long long)(dc[n * n - 1] * 4.0));
  }
  printf("factor_first(60,5)=%lld\n", factor_first(60, 5));
  printf("factor_first(0,7)=%lld\n", factor_first(0, 7));
  printf("offset_subtracted(97,1)=%lld\n", offset_subtracted(97, 1));
  printf("offset_subtracted(13,39)=%lld\n", offset_subtracted(13, 39));
  printf("counting_down(120,9)=%lld\n", counting_down(120, 9));
  printf("constant_factor(3)=%lld\n", constant_factor(3));
  printf("stencil(60,5)=%lld\n", stencil(60, 5));
  printf("three_offsets(150,9,4)=%lld\n", three_offsets(150, 9, 4));
  printf("wide(29,11)=%lld\n", wide(29, 11));
  printf("wide(-3,590)=%lld\n", wide(-3, 590));
  printf("unsigned_wraps(2^31,17)=%lld\n", unsigned_wraps(0x80000000u, 17));
  printf("product_read_too(70)=%lld\n", product_read_too(70));
  return 0;
}
