/* Loops whose branches rejoin before the loop's test: if and else arms, an
   if without an else, a continue, a loop nested in an arm, and a loop left
   from an arm. Each counts what it meets, so every way round is taken. */
#include <stdio.h>

static int count_words(const char *s) {
  int n = 0, in = 0;
  while (*s) {
    if (*s == ' ')
      in = 0;
    else if (!in) {
      in = 1;
      n++;
    }
    s++;
  }
  return n;
}

static long long collatz(long long n) {
  long long steps = 0;
  while (n != 1) {
    if (n % 2 == 0)
      n = n / 2;
    else
      n = 3 * n + 1;
    steps++;
  }
  return steps;
}

static int odd_sum(const int *a, int n) {
  int sum = 0;
  for (int i = 0; i < n; i++) {
    if (a[i] % 2 == 0) continue;
    sum += a[i];
  }
  return sum;
}

static int largest_run(const int *a, int n) {
  int best = 0, run = 0;
  for (int i = 0; i < n; i++) {
    if (a[i] > 0)
      run++;
    else
      run = 0;
    if (run > best) best = run;
  }
  return best;
}

static int nested(int rows) {
  int total = 0;
  for (int r = 0; r < rows; r++) {
    if (r % 3 == 0) {
      for (int c = 0; c < r; c++) total += c;
    } else if (r % 3 == 1) {
      total -= r;
    } else {
      total ^= r;
    }
  }
  return total;
}

static int first_over(const int *a, int n, int limit) {
  int i = 0;
  do {
    if (a[i] > limit) break;
    if (a[i] < 0)
      i += 2;
    else
      i += 1;
  } while (i < n);
  return i;
}

int main(void) {
  int a[40];
  for (int i = 0; i < 40; i++) a[i] = (i * 37 + 11) % 23 - 7;
  printf("%d\n", count_words("  a quick brown  fox jumps over the lazy dog "));
  printf("%d\n", count_words(""));
  printf("%d\n", count_words("word"));
  printf("%lld %lld %lld\n", collatz(1), collatz(27), collatz(97));
  printf("%d %d\n", odd_sum(a, 40), odd_sum(a, 0));
  printf("%d %d\n", largest_run(a, 40), largest_run(a, 1));
  printf("%d %d\n", nested(0), nested(50));
  printf("%d %d %d\n", first_over(a, 40, 14), first_over(a, 40, 100), first_over(a, 1, 100));
  return 0;
}
