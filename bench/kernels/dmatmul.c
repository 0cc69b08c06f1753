/* Matrix product of doubles: three nested loops over two-dimensional
   arrays of doubles, the inner one walking a column. */
int printf(const char *format, ...);

static double a[200][200];
static double b[200][200];
static double c[200][200];

static void fill(int n) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      /* Runs from -4.0 to 4.0 in halves, which a double holds exactly. */
      a[i][j] = (double)((i * 7 + j * 3) % 17 - 8) * 0.5;
      b[i][j] = (double)((i * 5 + j * 11) % 13 - 6) * 0.25;
    }
}

static void multiply(int n) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      double sum = 0.0;
      /* Each turn moves one element along a but a whole row, 1600 bytes, down b. */
      for (int k = 0; k < n; k++) sum += a[i][k] * b[k][j];
      c[i][j] = sum;
    }
}

int main(void) {
  int n = 200;
  fill(n);
  double check = 0.0;
  for (int round = 0; round < 30; round++) {
    multiply(n);
    check += c[round][n - 1 - round];
    /* Changes one diagonal element, so the next round does not repeat the same product; round
       stays below 30, well inside the array. */
    b[round][round] += 1.0;
  }
  double trace = 0.0;
  for (int i = 0; i < n; i++) trace += c[i][i];
  printf("%lld %lld\n", (long long)(check * 100.0), (long long)(trace * 100.0));
  return 0;
}
