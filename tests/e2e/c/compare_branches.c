/* Compares that decide branches: signed, unsigned and narrow integers,
   floats with NaN, compares kept as values, and loops whose condition is
   tested at the bottom. */
int printf(const char *format, ...);

int sign_of(long long v) {
  if (v < 0) return -1;
  if (v > 0) return 1;
  return 0;
}

/* Results 1, 2 and 3 mean below, above and equal. A signed compare would read 4294967295 as -1 and
   swap the first two answers. */
int unsigned_order(unsigned int a, unsigned int b) {
  if (a < b) return 1;
  if (a >= b + 0u && a != b) return 2;
  return 3;
}

/* Both operands promote to int before a < b, so -1 against 255 compares by value and sets all
   three flags, 7. For -128 and 0 the result is 5. */
int char_order(signed char a, unsigned char b) {
  int r = 0;
  if (a < 0) r += 1;
  if (b > 127) r += 2;
  if (a < b) r += 4;
  return r;
}

/* Each compare has its own bit. With a NaN all ordered compares and == are false, leaving != and
   the negated <, so the result is 96. That is why !(x < y) cannot be replaced by x >= y. */
int float_flags(double x, double y) {
  int r = 0;
  if (x < y) r |= 1;
  if (x <= y) r |= 2;
  if (x > y) r |= 4;
  if (x >= y) r |= 8;
  if (x == y) r |= 16;
  if (x != y) r |= 32;
  if (!(x < y)) r |= 64;
  return r;
}

/* Negative and positive zero compare equal, so that pair gives 8; a NaN gives 32. */
int float_flags32(float x, float y) {
  int r = 0;
  if (x < y) r |= 1;
  if (x >= y) r |= 8;
  if (x != y) r |= 32;
  return r;
}

/* The compare is strict, so nothing is below the smallest int, and n == 0 gives 0 without reading
   v. */
int count_below(int *v, int n, int limit) {
  int count = 0;
  for (int i = 0; i < n; i++)
    if (v[i] < limit) count++;
  return count;
}

int main(void) {
  printf("%d %d %d\n", sign_of(-5), sign_of(0), sign_of(1LL << 40));
  printf("%d %d %d\n", sign_of(-9223372036854775807LL - 1), sign_of(9223372036854775807LL), sign_of(-1));
  printf("%d %d %d\n", unsigned_order(1u, 4294967295u), unsigned_order(4294967295u, 1u), unsigned_order(7u, 7u));
  printf("%d %d %d\n", char_order(-1, 255), char_order(5, 3), char_order(-128, 0));
  double zero = 0.0;
  double nan = zero / zero;
  printf("%d %d %d\n", float_flags(1.0, 2.0), float_flags(2.0, 2.0), float_flags(3.0, -1.0));
  printf("%d %d %d\n", float_flags(nan, 1.0), float_flags(1.0, nan), float_flags(nan, nan));
  float fz = 0.0f;
  float fnan = fz / fz;
  printf("%d %d %d\n", float_flags32(1.5f, 2.5f), float_flags32(fnan, 1.0f), float_flags32(-0.0f, 0.0f));
  int v[10] = {5, -3, 12, 0, 7, 7, -100, 2147483647, -2147483647 - 1, 6};
  printf("%d %d %d\n", count_below(v, 10, 7), count_below(v, 10, -2147483647 - 1), count_below(v, 0, 5));
  int kept = 3 > 2;
  /* Each compare yields 0 or 1 and is weighted into its own bit: 1 + 0 + 4 = 5. */
  int both = (v[0] == 5) + (v[1] != -3) * 2 + (v[2] >= 12) * 4;
  printf("%d %d\n", kept, both);
  long long big = 0;
  int i = 0;
  /* The body runs before the test, adding 0, 3, up to 99. It ends with big at 1683 and i at 102. */
  do {
    big += i;
    i += 3;
  } while (i < 100);
  printf("%lld %d\n", big, i);
  /* The test uses the old value but still decrements, so after 10 steps the final failed test
     wraps u to 4294967295. */
  unsigned int u = 10;
  int steps = 0;
  while (u-- > 0) steps++;
  printf("%d %u\n", steps, u);
  return 0;
}
