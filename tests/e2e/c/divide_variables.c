/* Division and remainder by run-time values in every integer type and
   mix of signedness, including negative dividends and divisors, narrow
   operands that promote, and compound division. */
#include <stdio.h>

static volatile int sink;

int main(void) {
  signed char sc[4] = {-128, -7, 7, 127};
  unsigned char uc[4] = {255, 7, 200, 1};
  short ss[4] = {-32768, -300, 300, 32767};
  unsigned short us[4] = {65535, 300, 7, 1};
  int is[4] = {-2147483647 - 1, -300, 7, 2147483647};
  unsigned ui[4] = {4294967295u, 300, 7, 1};
  long long ll[4] = {-9223372036854775807ll - 1, -300, 7, 9223372036854775807ll};
  unsigned long long ul[4] = {18446744073709551615ull, 300, 7, 1};
  int divisors[4] = {-3, 2, 7, -1};
  for (int d = 0; d < 3; d++) {
    int v = divisors[d];
    printf("d=%d:", v);
    for (int i = 0; i < 4; i++) printf(" %d/%d", sc[i] / v, sc[i] % v);
    for (int i = 0; i < 4; i++) printf(" %d/%d", uc[i] / v, uc[i] % v);
    printf("\n ");
    for (int i = 0; i < 4; i++) printf(" %d/%d", ss[i] / v, ss[i] % v);
    for (int i = 0; i < 4; i++) printf(" %d/%d", us[i] / v, us[i] % v);
    printf("\n ");
    for (int i = 1; i < 4; i++) printf(" %d/%d", is[i] / v, is[i] % v);
    for (int i = 0; i < 4; i++) printf(" %u/%u", ui[i] / v, ui[i] % v);
    printf("\n ");
    for (int i = 1; i < 4; i++) printf(" %lld/%lld", ll[i] / v, ll[i] % v);
    for (int i = 0; i < 4; i++) printf(" %llu/%llu", ul[i] / v, ul[i] % v);
    printf("\n");
  }
  /* Same-type narrow divisors. */
  unsigned char a = 250, b = 7;
  signed char c = -100, e = 7;
  short f = -30000, g = -7;
  printf("1: %d %d %d %d %d %d\n", a / b, a % b, c / e, c % e, f / g, f % g);
  /* Compound division keeps the left operand's type. */
  unsigned char cu = 200;
  cu /= -1;    /* 200 / -1 = -200, stored as 56 */
  short sdiv = -7;
  sdiv %= 4;
  long long big = 1ll << 62;
  big /= -3;
  unsigned ud = 100;
  ud /= -2;    /* -2 converts to unsigned: 0 */
  printf("2: %d %d %lld %u\n", cu, sdiv, big, ud);
  /* Extremes that stay defined. */
  int imin = -2147483647 - 1;
  long long lmin = -9223372036854775807ll - 1;
  int one = 1, minus2 = -2;
  printf("3: %d %d %lld %lld\n", imin / one, imin / minus2, lmin / 2, lmin % 3);
  sink = imin % minus2;
  printf("4: %d\n", sink);
  return 0;
}
