/* Call arguments as a parallel move: parameters passed on in another order,
   more than four arguments, floats mixed with integers, calls nested in
   arguments, and values that must survive calls. */
int printf(const char *format, ...);

long long weigh4(long long a, long long b, long long c, long long d) { return a + 10 * b + 100 * c + 1000 * d; }
/* The weights are powers of ten, so with one-digit arguments the result spells the received order
   from its last digit backwards. rotate4(1, 2, 3, 4) calls weigh4(4, 1, 2, 3) and gives 3214. */
long long rotate4(long long a, long long b, long long c, long long d) { return weigh4(d, a, b, c); }
long long reverse4(long long a, long long b, long long c, long long d) { return weigh4(d, c, b, a); }

long long weigh7(long long a, long long b, long long c, long long d, long long e, long long f, long long g) {
  return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g;
}
/* Both calls need all seven parameters, so they must outlive the first one. For 1 to 7 the
   shuffled sum is 98 and the plain one 140, giving -42. */
long long shuffle7(long long a, long long b, long long c, long long d, long long e, long long f, long long g) {
  return weigh7(g, e, c, a, f, d, b) - weigh7(a, b, c, d, e, f, g);
}

double mix(int a, double b, int c, double d, int e, double f) { return a + b * 2 + c * 3 + d * 4 + e * 5 + f * 6; }

int add3(int a, int b, int c) { return a * 100 + b * 10 + c; }

/* Each level rotates the five values and raises one by 1, so their sum grows by 1 per level.
   depth(20, 1, 2, 3, 4, 5) reaches 35 at n == 0, then the pending additions of n add 210, giving
   245. */
int depth(int n, int a, int b, int c, int d, int e) {
  if (n == 0) return a + b + c + d + e;
  return depth(n - 1, b, c, d, e, a + 1) + n;
}

int main(void) {
  printf("%lld %lld\n", rotate4(1, 2, 3, 4), reverse4(1, 2, 3, 4));
  printf("%lld\n", shuffle7(1, 2, 3, 4, 5, 6, 7));
  printf("%d\n", (int)mix(1, 0.5, 2, 0.25, 3, 0.125));
  printf("%d\n", add3(add3(1, 2, 3), add3(4, 5, 6) % 10, add3(7, 8, 9) / 100));
  int kept1 = 11, kept2 = 22, kept3 = 33, kept4 = 44, kept5 = 55, kept6 = 66;
  int r = add3(kept3, kept2, kept1);
  printf("%d %d %d %d %d %d %d\n", r, kept1, kept2, kept3, kept4, kept5, kept6);
  printf("%d\n", depth(20, 1, 2, 3, 4, 5));
  return 0;
}
