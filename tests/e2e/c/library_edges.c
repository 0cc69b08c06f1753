/* Edge cases of the C library's string and conversion functions, and the
   widths of their results: 4-byte long results sign- or zero-extended
   into 64-bit arithmetic, clamping on overflow, empty operands. */
#include <stdio.h>
#include <string.h>
#include <stdlib.h>

int main(void) {
  char *end;
  long neg = strtol("-5", &end, 10);
  long long wide = strtol("-5", 0, 10) * 1000000000000ll;
  unsigned long big = strtoul("4000000000", 0, 10);
  unsigned long long bigw = strtoul("4000000000", 0, 10) + 1ull;
  printf("1: %ld %lld %lu %llu\n", neg, wide, big, bigw);
  printf("2: %ld %ld %lu\n", strtol("99999999999", 0, 10), strtol("-99999999999", 0, 10), strtoul("-1", 0, 10));
  long plus = strtol("  +42abc", &end, 10);
  printf("3: %ld %s|\n", plus, end);
  printf("4: %ld %ld %ld\n", strtol("z", 0, 36), strtol("101", 0, 2), strtol("0777", 0, 0));
  printf("5: %d %d %d\n", atoi("  -0012x"), atoi(""), atoi("+7"));
  long long ll = strtoll("-9223372036854775808", 0, 10);
  printf("6: %lld %d\n", ll, ll < 0);
  /* Empty and boundary operands. */
  printf("7: %d %d %d\n", strncmp("abc", "xyz", 0), memcmp("a", "b", 0), (int)strlen("\0abc"));
  const char *s = "hello";
  printf("8: %d %d %d\n", strchr(s, 0) == s + 5, strrchr(s, 'z') == 0, strstr(s, "") == s);
  printf("9: %d %s\n", memchr(s, 'h', 0) == 0, strrchr(s, 'l'));
  char buf[8] = "keep";
  strncpy(buf, "xx", 0);
  printf("10: %s\n", buf);
  char toks[] = ";;a;;b;";
  char *t1 = strtok(toks, ";");
  char *t2 = strtok(0, ";");
  char *t3 = strtok(0, ";");
  printf("11: %s %s %d\n", t1, t2, t3 == 0);
  /* abs of values near the ends of int. */
  printf("12: %d %d\n", abs(-2147483647), abs(0));
  /* Comparison results used as booleans and in arithmetic. */
  int c1 = strcmp("b", "a"), c2 = strcmp("a", "b");
  printf("13: %d %d %d\n", c1 > 0, c2 < 0, (c1 > 0) - (c2 > 0));
  return 0;
}
