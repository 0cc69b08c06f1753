/* Many values live at once across shifts by variable counts, divisions,
   remainders, divisions by constants and calls with four arguments, so that
   every register the allocator hands out is in use where those operations
   need particular registers. */
int printf(const char *format, ...);

long long mix(long long a, long long b, long long c, long long d) { return a * 3 + b * 5 - c * 7 + d; }
int shift_mix(int v, int s) { return (v << (s & 7)) ^ (v >> (s & 3)); }

long long pressure(int n) {
  unsigned long long a = 1, b = 2, e = 5, f = 6, h = 8, i = 9, l = 12;
  long long c = 3, d = 4, g = 7, j = 10, k = 11;
  unsigned long long u = 0x9e3779b97f4a7c15ull;
  for (int t = 1; t <= n; t++) {
    /* The remainder lies in 0 to 12, so the masks 15 and 31 on the shift counts below leave it
       unchanged and the counts stay in range. */
    int s = t % 13;
    a += (b << (s & 15)) >> 3;
    /* The cast makes this a logical shift, so a negative c brings in zero bits. */
    b ^= (unsigned long long)c >> (t & 7);
    /* Adding 1 puts the divisor in 1 to 5, so it is not zero. Statements in this loop read values
       updated just above them, so their order is part of the result. */
    c += d / (t % 5 + 1);
    d -= (long long)(e % (unsigned)(t % 7 + 2));
    e += f >> (s & 31);
    f = f * 3 + (unsigned long long)(g / 7);
    g += (long long)(h % 10) + j / 3;
    h ^= u >> (t & 63);
    i += (unsigned long long)j << (t & 3);
    /* The divisor is cast back to signed. Left unsigned, it would convert a negative k to a huge
       positive number before dividing. */
    j -= k / (long long)(l % 9 + 1);
    /* Masking to 0 to 255 bounds the result between -1785 and 2295, however large the four
       operands have grown. */
    k += mix((long long)(a & 0xff), (long long)(b & 0xff), c & 0xff, d & 0xff);
    l += (unsigned long long)shift_mix((int)(e & 0xffff), t);
    u = u * 6364136223846793005ull + (unsigned long long)t;
    u ^= u / 1000003;
  }
  return (long long)(a ^ b ^ e ^ f ^ h ^ i ^ l ^ (u % 1000000007)) ^ c ^ d ^ g ^ j ^ k;
}

unsigned sums(unsigned n) {
  unsigned r0 = 0, r1 = 1, r2 = 2, r3 = 3, r4 = 4, r5 = 5, r6 = 6, r7 = 7, r8 = 8, r9 = 9, r10 = 10, r11 = 11;
  for (unsigned x = 1; x < n; x++) {
    unsigned q = x / 10, r = x % 10, sh = x & 15;
    r0 += q; r1 += r; r2 ^= x << sh; r3 += x >> (sh & 7);
    /* r3 | 1 cannot be zero, and r1 + 1 stays nonzero because r1 grows by at most 9 a turn from 1
       in the runs made here. */
    r4 += r0 % (r1 + 1); r5 ^= r2 / (r3 | 1); r6 += r4 >> (r & 7); r7 += r5 << (q & 3);
    r8 += r6 / 3; r9 ^= r7 % 1000; r10 += r8 >> 2; r11 ^= r9 << 1;
  }
  return r0 ^ r1 ^ r2 ^ r3 ^ r4 ^ r5 ^ r6 ^ r7 ^ r8 ^ r9 ^ r10 ^ r11;
}

int main(void) {
  printf("%lld\n", pressure(1000));
  printf("%lld\n", pressure(37));
  printf("%u\n", sums(5000));
  printf("%u\n", sums(77));
  long long total = 0;
  for (int n = 1; n < 40; n++) total += mix(n, n << (n & 7), n / 3, n % 4) >> (n & 15);
  printf("%lld\n", total);
  return 0;
}
