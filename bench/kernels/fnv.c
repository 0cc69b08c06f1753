/* FNV-1a hashing of a buffer with unsigned int arithmetic: the product
   wraps at 32 bits on every byte. */
int printf(const char *format, ...);

unsigned char text[65536];

unsigned int fnv1a(const unsigned char *p, int n, unsigned int h) {
  for (int i = 0; i < n; i++) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}

int main(void) {
  unsigned int seed = 7u;
  for (int i = 0; i < 65536; i++) {
    seed = seed * 1664525u + 1013904223u;
    text[i] = (unsigned char)(seed >> 24);
  }
  unsigned int h = 2166136261u;
  for (int round = 0; round < 12000; round++) h = fnv1a(text, 65536, h + (unsigned int)round);
  printf("%u\n", h);
  return 0;
}
