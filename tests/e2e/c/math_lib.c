/* The mathematical functions of the C library with double arguments and
   results, floor of negative values and results used in integer code. */
#include <stdio.h>
#include <math.h>

#define MICRO(v) (long long)((v) * 1000000.0 + ((v) < 0 ? -0.5 : 0.5))

int main(void) {
  printf("1: %lld %lld %lld %lld\n", MICRO(floor(2.7)), MICRO(floor(-2.2)), MICRO(floor(-0.0)), MICRO(floor(5.0)));
  printf("2: %lld %lld %lld\n", MICRO(pow(2.0, 10)), MICRO(pow(9.0, 0.5)), MICRO(pow(2.0, -2)));
  printf("3: %lld %lld %lld\n", MICRO(exp(0.0)), MICRO(exp(1.0)), MICRO(log(1.0)));
  printf("4: %lld %lld\n", MICRO(log(exp(2.5))), MICRO(log(10.0)));
  float f = 3.75f;
  int as_int = (int)floor(f);
  long long big = (long long)pow(10, 15);
  printf("5: %d %lld\n", as_int, big);
  double acc = 0;
  for (int i = 1; i <= 10; i++) acc += floor(i / 3.0) * pow(2, i % 4);
  printf("6: %lld\n", MICRO(acc));
  return 0;
}
