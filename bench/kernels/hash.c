/* Hash loop over an array: multiply-xor hashing of unsigned words and a
   histogram of buckets picked by remainder. */
int printf(const char *format, ...);

unsigned int data[65536];
int buckets[1021];

unsigned int mix(unsigned int h, unsigned int v) {
  h ^= v;
  h *= 16777619u;
  h ^= h >> 15;
  return h;
}

int main(void) {
  unsigned int seed = 12345u;
  for (int i = 0; i < 65536; i++) {
    seed = seed * 1103515245u + 12345u;
    data[i] = seed >> 7;
  }
  unsigned int h = 2166136261u;
  for (int round = 0; round < 2000; round++) {
    for (int i = 0; i < 65536; i++) {
      h = mix(h, data[i] + (unsigned int)round);
      buckets[h % 1021u] += 1;
    }
  }
  int most = 0;
  for (int i = 0; i < 1021; i++)
    if (buckets[i] > buckets[most]) most = i;
  printf("%u %d %d\n", h, most, buckets[most]);
  return 0;
}
