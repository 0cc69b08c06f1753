/* Sieve of Eratosthenes: the primes below four million, counted in
   several rounds. Byte stores through an index, a nested stepping loop. */
int printf(const char *format, ...);

char composite[4000000];

int sieve(int limit) {
  int count = 0;
  for (int i = 0; i < limit; i++) composite[i] = 0;
  for (int i = 2; i < limit; i++) {
    if (!composite[i]) {
      count++;
      for (int j = i + i; j < limit; j += i) composite[j] = 1;
    }
  }
  return count;
}

int main(void) {
  int total = 0;
  for (int round = 0; round < 60; round++) total += sieve(4000000);
  printf("%d\n", total);
  return 0;
}
