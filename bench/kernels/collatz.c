/* Collatz chains of 64-bit numbers: a loop that halves even values and
   triples odd ones, testing n % 2 == 0 on every turn. */
int printf(const char *format, ...);

long long steps(long long n) {
  long long count = 0;
  while (n != 1) {
    if (n % 2 == 0)
      n = n / 2;
    else
      n = 3 * n + 1;
    count++;
  }
  return count;
}

int main(void) {
  long long total = 0, longest = 0, start = 0;
  for (long long i = 1; i < 3000000; i++) {
    long long s = steps(i);
    total += s;
    if (s > longest) {
      longest = s;
      start = i;
    }
  }
  printf("%lld %lld %lld\n", total, longest, start);
  return 0;
}
