/* Arithmetic, calls, loops, if/else and printf. */
#include <stdio.h>
int square(int x) { return x * x; }

int sum_to(int n) {
  int total = 0;
  for (int i = 1; i <= n; i++) total += i;
  return total;
}

int main(void) {
  int x = 6 * 7;
  printf("x=%d\n", x);
  printf("square=%d sum=%d\n", square(9), sum_to(10));
  int i = 0;
  while (i < 3) {
    if (i == 1)
      printf("one\n");
    else
      printf("i=%d\n", i);
    i++;
  }
  do { i--; } while (i > 0);
  /* Division truncates toward zero, so -17 / 5 is -3 and the remainder keeps the sign of the
     dividend: -2. */
  printf("neg=%d div=%d mod=%d\n", -17, -17 / 5, -17 % 5);
  printf("100%%\n");
  /* x is 42, so the exit code is 2. */
  return x - 40;
}
