/* Matrix product over flat arrays reached through pointers: the rows
   a + i * n and c + i * n do not change in the inner loops. */
int printf(const char *format, ...);

double a[250 * 250];
double b[250 * 250];
double c[250 * 250];

void multiply(const double *x, const double *y, double *z, int n) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      double sum = 0.0;
      for (int k = 0; k < n; k++) sum += x[i * n + k] * y[k * n + j];
      z[i * n + j] = sum;
    }
}

int main(void) {
  int n = 250;
  for (int i = 0; i < n * n; i++) {
    a[i] = (i % 17) * 0.25 - 2.0;
    b[i] = (i % 13) * 0.5 - 3.0;
  }
  long long check = 0;
  for (int round = 0; round < 80; round++) {
    multiply(a, b, c, n);
    check += (long long)(c[round * n + round] * 4.0);
    b[round] += 1.0;
  }
  long long trace = 0;
  for (int i = 0; i < n; i++) trace += (long long)c[i * n + i];
  printf("%lld %lld\n", check, trace);
  return 0;
}
