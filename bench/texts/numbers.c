/* The loop of numbers.bas in C: "%.15G" of 1,000,000 doubles made from
   random bit patterns (no NaNs or infinities) and "%.7G" of every eighth
   one rounded to a float. A zero is written "0" as STR$ writes it, never
   "-0": most doubles round to a float zero of their sign. */
#include <stdio.h>
#include <string.h>

int main(void) {
  unsigned long long x = 1, total = 0, singles = 0;
  char text[64];
  for (int i = 1; i <= 1000000; i++) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    unsigned long long y = x;
    if ((y & 0x7FF0000000000000ull) == 0x7FF0000000000000ull) y &= 0xFFEFFFFFFFFFFFFFull;
    double d;
    memcpy(&d, &y, sizeof d);
    if (d == 0) d = 0;
    total += snprintf(text, sizeof text, "%.15G", d);
    if ((i & 7) == 0) {
      double single = (double)(float)d;
      if (single == 0) single = 0;
      singles += snprintf(text, sizeof text, "%.7G", single);
    }
  }
  printf("doubles=%llu singles=%llu\n", total, singles);
  return 0;
}
