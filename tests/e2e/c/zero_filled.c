/* Zero-filled globals of any size the image can hold: a 300 MiB array keeps
   only its size in the object and in the executable, reads as zeros
   everywhere and can be written at both ends; small zero-filled globals
   beside it stay zero and apart from it. */
#include <stdio.h>

#define BIG (300 * 1024 * 1024)

static char big[BIG];
long long counters[4];
int initialised = 5;

int main(void) {
  long long sum = 0;
  long long i;
  for (i = 0; i < BIG; i += 4096) sum += big[i];
  sum += big[BIG - 1];
  printf("sum %lld\n", sum);
  big[0] = 1;
  big[BIG / 2] = 2;
  big[BIG - 1] = 3;
  counters[3] = 40;
  printf("ends %d %d %d\n", big[0], big[BIG / 2], big[BIG - 1]);
  printf("neighbours %lld %lld %d\n", counters[0], counters[3], initialised);
  printf("size %lld\n", (long long)sizeof big);
  return big[0] + big[BIG - 1];
}
