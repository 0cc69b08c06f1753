/* The bytes of an object read through a pointer of another type: the
 * address of a double, a float or an integer is a pointer, never a number
 * to convert. */
int printf(const char* format, ...);

unsigned long long double_bits(double v) { return *(unsigned long long*)&v; }
double double_of(unsigned long long b) { return *(double*)&b; }
unsigned int float_bits(float f) { return *(unsigned int*)&f; }

int main(void) {
  double local = -0.5;
  unsigned char* bytes = (unsigned char*)&local;
  printf("%llx\n", double_bits(2.5));
  printf("%llx\n", double_bits(-1.0));
  printf("%d\n", (int)(double_of(0x4004000000000000ull) * 4));
  printf("%x\n", float_bits(1.5f));
  printf("%d %d\n", bytes[7], bytes[6]);
  return 0;
}
