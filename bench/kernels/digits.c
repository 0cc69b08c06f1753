/* Decimal digits: signed and unsigned division and remainder by constants,
   negative values included. */
int printf(const char *format, ...);

int digit_sum(int v) {
  int sum = 0;
  while (v != 0) {
    sum += v % 10;
    v /= 10;
  }
  return sum;
}

unsigned int base7_sum(unsigned int v) {
  unsigned int sum = 0;
  while (v) {
    sum += v % 7u;
    v /= 7u;
  }
  return sum;
}

int main(void) {
  long long total = 0;
  unsigned int utotal = 0;
  for (int i = -15000000; i < 15000000; i += 1) {
    total += digit_sum(i);
    total += i / 16 - i % 8;
    utotal += base7_sum((unsigned int)i);
  }
  printf("%lld %u\n", total, utotal);
  return 0;
}
