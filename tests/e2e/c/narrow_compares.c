/* 32-bit values compared, indexed, converted and narrowed while their
   upper bits are left as arithmetic leaves them: counters that wrap past
   the top of int and unsigned int, 64-bit values narrowed for a compare,
   mixed signed and unsigned compares, and counters read whole as indexes,
   doubles, 64-bit values and call arguments. */
int printf(const char *format, ...);

int table[64];
unsigned char bytes[300];

long long widen(int v) { return v; }

int count_wrapping_up(unsigned int start, unsigned int step) {
  int turns = 0;
  for (unsigned int u = start; u >= start; u += step) turns++;
  return turns;
}

int count_down_past_zero(int from) {
  int turns = 0;
  for (int i = from; i > -5; i--) turns++;
  return turns;
}

int low_halves_below(long long base, int n, int limit) {
  int below = 0;
  for (int k = 0; k < n; k++) {
    long long v = base + (long long)k * 1000000000;
    if ((int)v < limit) below++;
    if ((unsigned int)v < (unsigned int)limit) below += 100;
  }
  return below;
}

int main(void) {
  for (int i = 0; i < 64; i++) table[i] = i * i - 7 * i;
  long long indexed = 0;
  for (int i = 63; i >= 0; i -= 3) indexed += table[i] * (long long)i;
  printf("%lld\n", indexed);

  printf("%d %d\n", count_wrapping_up(4294967000u, 100u), count_wrapping_up(4000000000u, 70000000u));
  printf("%d %d\n", count_down_past_zero(3), count_down_past_zero(-7));
  printf("%d %d\n", low_halves_below(4294967000LL, 12, 5), low_halves_below(-3LL << 32, 9, -100));

  int m = 2147483600;
  int steps = 0;
  double as_double = 0;
  long long as_wide = 0;
  while (m > 0 && steps < 100) {
    as_double += m;
    as_wide += widen(m);
    m = (int)((unsigned int)m + 10u);
    steps++;
  }
  printf("%d %d %lld %lld\n", steps, m, (long long)as_double, as_wide);

  unsigned int u = 4294967290u;
  int signed_less = 0, mixed = 0;
  for (int s = -3; s < 3; s++) {
    signed_less += s < (int)u;
    mixed += (unsigned int)s > u;
    u++;
  }
  printf("%d %d %u\n", signed_less, mixed, u);

  for (int i = 0; i < 300; i++) bytes[i] = (unsigned char)(i * 37);
  unsigned char c = 250;
  int byte_turns = 0, byte_sum = 0;
  while (c != 5) {
    byte_sum += bytes[c];
    c++;
    byte_turns++;
  }
  short h = 32760;
  int short_turns = 0;
  for (; h > 0 && short_turns < 50; h++) short_turns++;
  printf("%d %d %d %d\n", byte_turns, byte_sum, short_turns, h);

  long long big = 0x123456789LL;
  int narrowed_hits = 0;
  for (int k = 0; k < 20; k++) {
    big += 0x100000000LL + 3;
    int low = (int)big;
    if (low == 0x23456789 + 3 * (k + 1)) narrowed_hits++;
    if (low > 0x23456790) narrowed_hits += 10;
  }
  printf("%d\n", narrowed_hits);
  return 0;
}
