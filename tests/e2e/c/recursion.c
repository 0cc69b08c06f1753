/* Recursion: plain, mutual, with arrays and records on the stack,
   deep recursion and recursion through function pointers. */
#include <stdio.h>

static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
/* n is widened to long long by the recursive result. 20 is the largest argument whose factorial
   fits in 64 signed bits. */
static long long fact(int n) { return n <= 1 ? 1 : n * fact(n - 1); }
static int ack(int m, int n) {
  if (m == 0) return n + 1;
  if (n == 0) return ack(m - 1, 1);
  /* The inner call must finish before the outer one can start, so recursion depth grows with the
     values: ack(3, 3) is 61. */
  return ack(m - 1, ack(m, n - 1));
}
/* Declared ahead because is_even calls it before its definition. */
static int is_odd(unsigned n);
static int is_even(unsigned n) { return n == 0 ? 1 : is_odd(n - 1); }
static int is_odd(unsigned n) { return n == 0 ? 0 : is_even(n - 1); }
static int moves;
/* Moves n discs from one peg to another through via. Ten discs take 2^10 - 1 = 1023 moves, and
   moves counts them all while log keeps the first ten. */
static void hanoi(int n, char from, char to, char via, char *log, int *len) {
  if (n == 0) return;
  hanoi(n - 1, from, via, to, log, len);
  moves++;
  /* len goes up in twos, so a test that passes at 18 still has room for both characters. The 21st
     byte of log stays zero and ends the string. */
  if (*len < 20) { log[(*len)++] = from; log[(*len)++] = to; }
  hanoi(n - 1, via, to, from, log, len);
}
/* Sorts a[lo..hi], both ends included. The pivot is copied to p because the swaps can move its
   element. */
static void quicksort(int *a, int lo, int hi) {
  if (lo >= hi) return;
  int p = a[(lo + hi) / 2], i = lo, j = hi;
  while (i <= j) {
    while (a[i] < p) i++;
    while (a[j] > p) j--;
    /* Swapping on equality too moves both indexes past elements equal to the pivot, such as the
       duplicate 7s and 4s, so the loop makes progress. It ends with j < i, which splits the range
       for the two calls below. */
    if (i <= j) { int t = a[i]; a[i] = a[j]; a[j] = t; i++; j--; }
  }
  quicksort(a, lo, j);
  quicksort(a, i, hi);
}
static int perms;
/* Puts each remaining character at position k in turn and recurses on the rest. first receives the
   initial order, "abcd", and last is overwritten at every leaf, ending as "dabc". perms must be 0
   at the start. */
static void permute(char *s, int k, int n, char *first, char *last) {
  if (k == n) {
    if (perms == 0) for (int i = 0; i <= n; i++) first[i] = s[i];
    /* i <= n copies the terminator as well. */
    for (int i = 0; i <= n; i++) last[i] = s[i];
    perms++;
    return;
  }
  for (int i = k; i < n; i++) {
    char t = s[k]; s[k] = s[i]; s[i] = t;
    permute(s, k + 1, n, first, last);
    /* Undoes the swap so that the next i starts from the same order; after the outermost call s is
       "abcd" again. */
    t = s[k]; s[k] = s[i]; s[i] = t;
  }
}
/* Each frame adds local[0] - n, which is 0 if its array survived the deeper calls, so depth(1000)
   returns the innermost local[15], 15. */
static int depth(int n) {
  int local[16];
  for (int i = 0; i < 16; i++) local[i] = n + i;
  if (n == 0) return local[15];
  return depth(n - 1) + local[0] - n;
}
struct pair { long long a, b; };
/* Returns F(n) and F(n + 1) together, so one call per level is enough. fibpair(90) holds F(90) and
   F(91), both within long long. */
static struct pair fibpair(int n) {
  if (n == 0) { struct pair p = {0, 1}; return p; }
  struct pair q = fibpair(n - 1);
  struct pair r = {q.b, q.a + q.b};
  return r;
}
/* When a < b the first step merely swaps them. For 1071 and 462 the remainders are 147, 21, 0,
   giving 21. */
static int gcd(int a, int b) { return b ? gcd(b, a % b) : a; }
static int power_sum(int (*f)(int), int n) { return n == 0 ? 0 : f(n) + power_sum(f, n - 1); }
static int cube(int x) { return x * x * x; }

int main(void) {
  printf("1: %d %d %lld %lld\n", fib(20), fib(1), fact(20), fact(0));
  printf("2: %d %d %d\n", ack(2, 3), ack(3, 3), is_even(101) * 10 + is_odd(101));
  char log[21] = {0};
  int len = 0;
  hanoi(10, 'A', 'C', 'B', log, &len);
  printf("3: %d %s\n", moves, log);
  int a[12] = {9, -3, 7, 7, 0, 12, -8, 4, 4, 1, 100, -50};
  quicksort(a, 0, 11);
  for (int i = 0; i < 12; i++) printf("%d ", a[i]);
  printf("\n");
  char s[] = "abcd", first[5], last[5];
  permute(s, 0, 4, first, last);
  printf("4: %d %s %s %s\n", perms, first, last, s);
  printf("5: %d\n", depth(1000));
  struct pair p = fibpair(90);
  printf("6: %lld %lld\n", p.a, p.b);
  printf("7: %d %d %d\n", gcd(1071, 462), gcd(17, 5), power_sum(cube, 10));
  return 0;
}
