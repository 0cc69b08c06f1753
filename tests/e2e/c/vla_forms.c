/* Variable-length arrays: sizes from parameters and expressions, two
   dimensions, sizeof at run time, arrays made anew in every loop pass,
   parameters declared with run-time bounds and pointers to such rows. */
#include <stdio.h>

static int sum_matrix(int rows, int cols, int m[rows][cols]) {
  int s = 0;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) s += m[r][c] * (r + 1);
  return s;
}
static int fill_and_sum(int n) {
  int a[n];
  for (int i = 0; i < n; i++) a[i] = i + 1;
  int s = 0;
  for (int i = 0; i < n; i++) s += a[i];
  return s + (int)sizeof a;
}
static long long product(int n, const int *v) {
  long long p = 1;
  for (int i = 0; i < n; i++) p *= v[i];
  return p;
}

int main(void) {
  int n = 5;
  int v[n];
  for (int i = 0; i < n; i++) v[i] = i + 2;
  printf("1: %d %lld\n", (int)sizeof v, product(n, v));
  int rows = 3, cols = 4;
  int m[rows][cols];
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) m[r][c] = r * cols + c;
  printf("2: %d %d %d\n", sum_matrix(rows, cols, m), (int)sizeof m, (int)sizeof m[0]);
  int (*row)[cols] = m;
  row++;
  printf("3: %d %d\n", row[0][3], row[1][0]);
  /* A new array in every pass, with a different size each time. */
  int total = 0;
  for (int k = 1; k <= 50; k++) total += fill_and_sum(k * 10);
  printf("4: %d\n", total);
  for (int k = 1; k < 4; k++) {
    char buf[k * 3 + 1];
    for (int i = 0; i < k * 3; i++) buf[i] = 'a' + i;
    buf[k * 3] = 0;
    printf("5.%d: %s %d\n", k, buf, (int)sizeof buf);
  }
  /* Sizes computed from expressions with side effects run once. */
  int counter = 2;
  double d[counter++ * 2];
  printf("6: %d %d\n", (int)(sizeof d / sizeof d[0]), counter);
  /* A large run-time size touches the stack page by page. */
  int big = 100000;
  char huge[big];
  for (int i = 0; i < big; i += 4096) huge[i] = (char)(i / 4096);
  huge[big - 1] = 7;
  int hs = 0;
  for (int i = 0; i < big; i += 4096) hs += huge[i];
  printf("7: %d %d\n", hs, huge[big - 1]);
  /* Leaving a loop by break releases the array of that pass. */
  int found = -1;
  for (int k = 1; k < 1000; k++) {
    int tmp[k];
    tmp[k - 1] = k * k;
    if (tmp[k - 1] > 500) { found = k; break; }
  }
  printf("8: %d\n", found);
  return 0;
}
