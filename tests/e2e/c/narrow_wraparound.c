/* Narrow sums and products that wrap around their width while they are
   only added, multiplied, shifted left and stored, read back afterwards
   at their width; next to them values whose every bit counts. */
int printf(const char *format, ...);

unsigned int hashes[8];
unsigned short shorts[8];
signed char chars[8];

unsigned int fold(const unsigned char *text, int n) {
  unsigned int h = 2166136261u;
  for (int i = 0; i < n; i++) h = (h ^ text[i]) * 16777619u;
  return h;
}

int main(void) {
  unsigned int acc = 4000000000u;
  unsigned short s = 60000;
  signed char c = 100;
  for (int i = 0; i < 8; i++) {
    acc = acc * 3u + (unsigned int)i * 1000000007u;
    s = (unsigned short)(s * 7 + i);
    c = (signed char)(c * 3 - i);
    hashes[i] = acc;
    shorts[i] = s;
    chars[i] = c;
  }
  for (int i = 0; i < 8; i++) printf("%u %d %d\n", hashes[i], shorts[i], chars[i]);
  unsigned int square = 0;
  for (unsigned int k = 60000; k < 70000; k += 1000) square += k * k;
  printf("%u %u\n", square, square >> 7);
  unsigned int shifted = 0;
  for (int i = 0; i < 40; i++) shifted = (shifted << 3) + (unsigned int)i;
  printf("%u %d\n", shifted, shifted > 2000000000u);
  unsigned char text[12] = "wrap around";
  printf("%u\n", fold(text, 11));
  int small = 0;
  for (int i = 0; i < 100; i++) small += i * i - 50 * i;
  printf("%d %d\n", small, small / 7);
  return 0;
}
