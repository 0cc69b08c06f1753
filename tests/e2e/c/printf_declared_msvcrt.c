/* A printf the program declares itself, with no #include, under
   --crt=msvcrt is the C library's printf, as the one <stdio.h> declares
   is: widths, flags, precisions and floating conversions print as the
   library prints them, and the call gives the number of bytes written. */
int printf(const char *format, ...);

static double scaled(double x, int times) {
  while (times-- > 0) x *= 10.0;
  return x;
}

int main(void) {
  double pi = 3.14159265358979;
  float third = 1.0f / 3.0f;
  printf("fixed=[%5.2f] [%-8.3f] [%08.3f] [%+.1f]\n", pi, pi, -pi, pi);
  printf("exp=[%e] [%.2E]\n", scaled(pi, 5), 1.0 / scaled(pi, 4));
  printf("general=[%g] [%g] [%.3g]\n", 0.0001, scaled(1.0, 7), pi);
  printf("float=[%.4f]\n", third);
  printf("ints=[%5d] [%-5d] [%05d] [%+d] [%x] [%#X] [%o]\n", 42, 42, 42, 42, 255, 255, 8);
  printf("text=[%6s] [%-6s] [%.2s] [%c] [%%]\n", "ab", "ab", "abcdef", 'z');
  int written = printf("count=%d|%s\n", 12345, "xy");
  printf("written=%d\n", written);
  return 0;
}
