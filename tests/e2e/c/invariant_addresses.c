/* Address arithmetic that does not change in a loop is formed once before
   it: rows of matrices in the inner loop of products, a row reached through
   a pointer and a product of two values known before the loop, addresses
   used only on one arm of a branch or after the loop, loops that run no
   turn at all (the address formed is then outside the array, and never
   read), three nested loops, many invariant rows at once (more than there
   are registers), and a loop entered in its middle by a goto. */
int printf(const char *format, ...);

int a[40][40];
int b[40][40];
int c[40][40];
double x[30][30];
double y[30][30];
double z[30][30];
long long cube[6][7][8];

static void multiply(int n) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      int sum = 0;
      for (int k = 0; k < n; k++) sum += a[i][k] * b[k][j];
      c[i][j] = sum;
    }
}

static void multiply_doubles(int n) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      double sum = 0.0;
      for (int k = 0; k < n; k++) sum += x[i][k] * y[k][j];
      z[i][j] = sum;
    }
}

/* p[row * width + k]: the product is known before the loop. */
static long long flat_rows(const int *p, int rows, int width) {
  long long total = 0;
  for (int row = 0; row < rows; row++) {
    long long line = 0;
    for (int k = 0; k < width; k++) line = line * 3 + p[row * width + k];
    total += line % 1000003;
  }
  return total;
}

/* The row is read on one arm only, and once more after the loop. */
static int one_arm(int i, int n) {
  int s = 0, k = 0;
  for (; k < n; k++) {
    if (k % 3 == 0)
      s += a[i][k];
    else
      s -= b[k][i];
  }
  return s + a[i][k - 1];
}

/* No turn: a row far outside the array is formed and never read. */
static int no_turn(int i, int n) {
  int s = 0;
  for (int k = 0; k < n; k++) s += a[i][k];
  return s;
}

static long long deep(void) {
  long long total = 0;
  for (int i = 0; i < 6; i++)
    for (int j = 0; j < 7; j++)
      for (int k = 0; k < 8; k++) {
        cube[i][j][k] = (long long)i * 100 + j * 10 + k;
        total += cube[i][j][k] * (k + 1);
      }
  return total;
}

/* Twelve rows live through the loop. */
static long long many_rows(int r, int n) {
  long long s = 0;
  for (int k = 0; k < n; k++)
    s += a[r][k] + a[r + 1][k] * 2 + a[r + 2][k] * 3 + a[r + 3][k] * 5 + b[r][k] * 7 + b[r + 1][k] * 11 +
         b[r + 2][k] * 13 + b[r + 3][k] * 17 + c[r][k] * 19 + c[r + 1][k] * 23 + c[r + 2][k] * 29 +
         c[r + 3][k] * 31;
  return s;
}

/* A loop entered in its middle: its head does not come first. */
static int entered_inside(int i, int n, int skip) {
  int s = 0, k = 0;
  if (skip) goto inside;
  for (; k < n; k++) {
    s += a[i][k];
  inside:
    s += b[i][k];
  }
  return s;
}

int main(void) {
  for (int i = 0; i < 40; i++)
    for (int j = 0; j < 40; j++) {
      a[i][j] = (i * 7 + j * 3) % 17 - 8;
      b[i][j] = (i * 5 + j * 11) % 13 - 6;
    }
  for (int i = 0; i < 30; i++)
    for (int j = 0; j < 30; j++) {
      x[i][j] = (i - j) * 0.25;
      y[i][j] = (i + 2 * j) * 0.5 - 3.0;
    }
  multiply(40);
  multiply_doubles(30);
  long long trace = 0;
  double dtrace = 0.0;
  for (int i = 0; i < 40; i++) trace += c[i][i] + c[i][39 - i];
  for (int i = 0; i < 30; i++) dtrace += z[i][i] - z[29 - i][i];
  printf("products %lld %lld\n", trace, (long long)(dtrace * 1000.0));
  printf("flat %lld %lld\n", flat_rows(&a[0][0], 40, 40), flat_rows(&b[3][0], 12, 25));
  printf("arms %d %d %d\n", one_arm(3, 40), one_arm(39, 17), one_arm(0, 1));
  printf("no turn %d %d\n", no_turn(1000000, 0), no_turn(-5000000, -3));
  long long d = deep();
  printf("deep %lld %lld\n", d, cube[5][6][7]);
  printf("many %lld %lld\n", many_rows(0, 40), many_rows(30, 9));
  printf("inside %d %d\n", entered_inside(2, 30, 0), entered_inside(5, 30, 1));
  return 0;
}
