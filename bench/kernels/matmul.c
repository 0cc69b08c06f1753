/* Integer matrix product: three nested loops over two-dimensional arrays,
   the inner one walking a column. */
int printf(const char *format, ...);

int a[300][300];
int b[300][300];
int c[300][300];

void fill(int n) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      /* Entries lie between -8 and 8, those of b between -6 and 6, so a sum of 300 products stays
         far inside an int. */
      a[i][j] = (i * 7 + j * 3) % 17 - 8;
      b[i][j] = (i * 5 + j * 11) % 13 - 6;
    }
}

void multiply(int n) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      int sum = 0;
      for (int k = 0; k < n; k++) sum += a[i][k] * b[k][j];
      c[i][j] = sum;
    }
}

int main(void) {
  int n = 300;
  fill(n);
  int check = 0;
  for (int round = 0; round < 40; round++) {
    multiply(n);
    check += c[round][n - 1 - round];
    /* Alters column round of the next product, so rounds differ; each diagonal element is raised
       at most once. */
    b[round][round] += 1;
  }
  int trace = 0;
  for (int i = 0; i < n; i++) trace += c[i][i];
  printf("%d %d\n", check, trace);
  return 0;
}
