/* Variable-length arrays and complex arithmetic. */
#include <stdio.h>
/* Computes with arrays sized at run time and with complex numbers, and prints the results as
   integers. The array helpers mix element values with sizeof, so a wrong run-time size changes the
   sum. */
double creal(double _Complex z);
double cimag(double _Complex z);
int fill_and_sum(int n) {
  int v[n];
  for (int i = 0; i < n; i++) v[i] = i * i;
  int s = 0;
  for (int i = 0; i < n; i++) s += v[i];
  return s + (int)sizeof(v);
}

int grid(int rows, int cols) {
  int g[rows][cols];
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) g[r][c] = r * 10 + c;
  /* For 3 by 4 with 4-byte int this is 23 + 16 + 1600 + 3000 = 4639. */
  return g[rows - 1][cols - 1] + (int)sizeof(g[0]) + 100 * (int)sizeof g[1] + 1000 * (int)(sizeof g / sizeof g[0]);
}

int loop_vla(int times) {
  int last = 0;
  for (int t = 1; t <= times; t++) {
    /* Each pass gets a new, larger array, and the break at 3 leaves its scope early. */
    char buf[t * 100];
    buf[t * 100 - 1] = (char)t;
    last += buf[t * 100 - 1];
    if (t == 3) break;
  }
  return last;
}

int main(void) {
  printf("vla=%d grid=%d loop=%d\n", fill_and_sum(5), grid(3, 4), loop_vla(1000));
  double _Complex z = 1.0 + 2.0 * __builtin_complex(0.0, 1.0);
  double _Complex w = __builtin_complex(1.0, -1.0);
  double _Complex p = z * w;
  /* p is 3+1i, and dividing by w brings back z, 1+2i. */
  double _Complex q = p / w;
  printf("p=%d %d q=%d %d\n", (int)creal(p), (int)cimag(p), (int)creal(q), (int)cimag(q));
  float _Complex fz = __builtin_complex(1.5f, 2.5f);
  fz += 1;
  printf("fz=%d %d eq=%d\n", (int)(__real__ fz * 2), (int)(__imag__ fz * 2), q == z);
  return (int)creal(z + w);
}
