/* 32-bit additions, subtractions, products and constant left shifts done on
   the low halves of registers: unsigned results that wrap must come out
   zero-extended wherever the whole register is read (a widening, an index,
   a division, a call, a return, a compare), and int results sign-extended.
   Additions and products by 3, 5 and 9 become 32-bit lea forms. */
int printf(const char *format, ...);

unsigned int table[64];

static unsigned int fnv(const unsigned char *p, int n) {
  unsigned int h = 2166136261u;
  for (int i = 0; i < n; i++) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}

static unsigned int djb(const unsigned char *p, int n) {
  unsigned int h = 5381u;
  for (int i = 0; i < n; i++) h = (h << 5) + h + p[i];
  return h;
}

static unsigned long long widen(unsigned int a, unsigned int b) {
  unsigned int product = a * b;      /* wraps */
  unsigned int difference = a - b;   /* wraps below zero */
  unsigned int sum = a + b + 7u;     /* three terms */
  unsigned int shifted = a << 31;
  return (unsigned long long)product + difference + sum + shifted;
}

static long long widen_signed(int a, int b) {
  int product = a * 3;
  int sum = a + b;
  int difference = b - a;
  int five = b * 5 + 1;
  return (long long)product * 1000 + sum + difference + five;
}

static unsigned int index_walk(unsigned int seed) {
  unsigned int total = 0;
  for (int i = 0; i < 1000; i++) {
    seed = seed * 1103515245u + 12345u;
    total += table[(seed >> 16) & 63] + table[(seed * 9u) % 64u];
  }
  return total;
}

static unsigned int wrap_compare(unsigned int x) {
  unsigned int y = x * 3u + 1u;  /* a 32-bit lea */
  unsigned int z = x - 10u;
  int below = y < x;             /* the product wrapped */
  int far = z > 4000000000u;
  return below * 2 + far + (y / 7u) % 100u;
}

static unsigned int pass_along(unsigned int v) { return v / 3u + (v >> 28); }

int main(void) {
  unsigned char text[256];
  for (int i = 0; i < 256; i++) text[i] = (unsigned char)(i * 37 + 11);
  printf("fnv %u djb %u\n", fnv(text, 256), djb(text, 256));
  for (int i = 0; i < 64; i++) table[i] = (unsigned int)i * 2654435761u;
  unsigned int as[] = {0u, 1u, 3u, 65535u, 65536u, 4294967295u, 2147483648u, 123456789u};
  unsigned int bs[] = {0u, 2u, 4294967295u, 65537u, 65536u, 4294967295u, 2147483647u, 987654321u};
  for (int i = 0; i < 8; i++)
    printf("widen %d %llu %u %u\n", i, widen(as[i], bs[i]), wrap_compare(as[i]), pass_along(as[i] * bs[i]));
  int is[] = {0, 1, -1, 1000, -1000, 46340, -46340, 700000000};
  int js[] = {0, -1, 1, -1000, 1000, 46341, 7, -300000000};
  for (int i = 0; i < 8; i++) printf("signed %d %lld\n", i, widen_signed(is[i], js[i]));
  printf("walk %u %u\n", index_walk(1u), index_walk(4000000000u));
  unsigned long long accumulated = 0;
  unsigned int u = 4294967000u;
  for (int i = 0; i < 600; i++) {
    u += 1u;           /* wraps once */
    accumulated += u;  /* read whole: must be below 2^32 */
  }
  printf("accumulated %llu %u\n", accumulated, u);
  return 0;
}
