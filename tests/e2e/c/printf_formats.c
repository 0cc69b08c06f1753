/* printf conversions: decimal, unsigned, hex, octal, characters, strings. */
int main(void) {
  int m = -1;
  unsigned char b = 200;
  long long big = 1234567890123LL;
  printf("%x %X %o %x %u %lx\n", 255, 48879, 8, m, m, 0);
  printf("[%c%c] %x %lld %s|%5d|%-3i|\n", 'o', 'k', b, big, "str", 42, 7);
  printf("%f %d\n", 9);
  printf("tail %");
  printf("\n");
  return 0;
}
