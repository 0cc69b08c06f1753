/* Integer constants take the type their suffix and value call for. */
#include <stdio.h>
int printf(const char*, ...);

int main(void) {
  int shift = 40, minus_one = -1;
  /* sizes: int, unsigned long long, long (32 bits), unsigned int (hex),
     long long (decimal too large for int), unsigned int */
  printf("%d %d %d %d %d %d\n", (int)sizeof(1), (int)sizeof(1ull), (int)sizeof(1l), (int)sizeof(0xFFFFFFFF),
         (int)sizeof(2147483648), (int)sizeof(0x7FFFFFFFu));
  /* a 64-bit constant shifted by a variable amount */
  printf("%lld %lld %lld\n", 1ll << shift, (long long)(1ULL << shift), (long long)(3ull << (shift + 20)));
  /* an unsigned int constant makes the comparison unsigned */
  printf("%d %d %d\n", minus_one == 0xFFFFFFFF, minus_one < 0u, minus_one < 0);
  /* 32-bit unsigned arithmetic wraps */
  printf("%lld %lld\n", (long long)(0xFFFFFFFFu + (unsigned)shift), (long long)(0xFFFFFFFFull + shift));
  return 0;
}
