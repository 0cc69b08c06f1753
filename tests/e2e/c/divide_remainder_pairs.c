/* A quotient and a remainder of the same value by the same constant, side
   by side, for every width and signedness, negative values included; next
   to them pairs that must not share: other divisors, other dividends, a
   dividend changed between the two, and the pair split over two blocks. */
int printf(const char *format, ...);

int digits_signed(int v, int *count) {
  int sum = 0;
  *count = 0;
  while (v != 0) {
    sum += v % 10;
    v /= 10;
    *count += 1;
  }
  return sum;
}

unsigned int base_sum(unsigned int v, unsigned int *top) {
  unsigned int sum = 0;
  while (v >= 7u) {
    unsigned int q = v / 7u;
    sum += v % 7u;
    v = q;
  }
  *top = v;
  return sum;
}

long long split64(long long v, long long *rest) {
  *rest = v % 1000000007LL;
  return v / 1000000007LL;
}

unsigned long long split_u64(unsigned long long v, unsigned long long *rest) {
  unsigned long long q = v / 10ULL;
  *rest = v % 10ULL;
  return q;
}

int mixed(int a, int b, int flag) {
  int r = a % 9;
  int q = b / 9;
  int s = a / 11;
  int t = a % 9 + a / 9;
  a += flag;
  int u = a / 9;
  if (flag > 0) t += a % 9;
  return r * 1000000 + q * 10000 + s * 100 + t * 10 + u;
}

short narrow_pair(short v) { return (short)(v / 3 * 100 + v % 3); }

int main(void) {
  int values[] = {0, 7, -7, 10, -10, 123456789, -123456789, 2147483647, -2147483647 - 1, 99999, -100000};
  for (int i = 0; i < 11; i++) {
    int count = 0;
    int sum = digits_signed(values[i], &count);
    unsigned int top = 0;
    unsigned int usum = base_sum((unsigned int)values[i], &top);
    printf("%d %d %u %u\n", sum, count, usum, top);
  }
  long long wide[] = {0LL, 1000000006LL, 1000000007LL, -1000000008LL, 9223372036854775807LL,
                      -9223372036854775807LL - 1, 123456789012345LL};
  for (int i = 0; i < 7; i++) {
    long long rest = 0;
    long long q = split64(wide[i], &rest);
    unsigned long long urest = 0;
    unsigned long long uq = split_u64((unsigned long long)wide[i], &urest);
    printf("%lld %lld %llu %llu\n", q, rest, uq, urest);
  }
  printf("%d %d %d\n", mixed(100, 200, 1), mixed(-100, -200, -1), mixed(17, -17, 0));
  printf("%d %d %d\n", narrow_pair(32767), narrow_pair(-32768), narrow_pair(-5));
  return 0;
}
