/* Index arithmetic that may fold into memory operands: chains of constant
   additions and scalings whose results are also used as plain values, so
   the folding must give way along the whole chain. */
#include <stdio.h>

long long table[64];

long long chain_used_at_end(long long i) {
  long long a = i + 1, b = a + 2, c = b + 3;
  return table[c] * 1000 + c;
}

long long chain_used_midway(long long i) {
  long long a = i + 1, b = a + 2, c = b + 3, d = c + 4;
  return table[d] + table[b] * 100 + b * 10000;
}

long long scaled_chain(long long *p, long long i) {
  long long a = i * 8, b = a + 16, c = b + 8;
  return p[c / 8] + (c & 0xFF) * 1000;
}

long long long_chain(long long i) {
  long long x = i;
  for (int round = 0; round < 3; ++round) {
    x = x + 1; x = x + 1; x = x + 1; x = x + 1; x = x + 1;
    x = x + 1; x = x + 1; x = x + 1; x = x + 1; x = x + 1;
  }
  return table[x] + x;
}

int main(void) {
  for (int k = 0; k < 64; ++k) table[k] = k * 3 + 1;
  long long sum = 0;
  for (long long i = 0; i < 20; ++i) {
    long long r1 = chain_used_at_end(i), r2 = chain_used_midway(i);
    long long r3 = scaled_chain(table, i), r4 = long_chain(i);
    printf("%lld %lld %lld %lld\n", r1, r2, r3, r4);
    sum += r1 + r2 + r3 + r4;
  }
  printf("sum %lld\n", sum);
  return 0;
}
