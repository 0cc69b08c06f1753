/* Compound assignment on every arithmetic type and on pointers: the
   operation runs in the promoted or common type and the result converts
   back to the left operand's type; the left operand is evaluated once. */
#include <stdio.h>

static int counter;
static int next_index(void) { return counter++; }

int main(void) {
  signed char sc = 100;
  unsigned char uc = 250;
  short s = 1000;
  unsigned short us = 65000;
  int i = 7;
  unsigned u = 10;
  long l = -20;
  unsigned long ul = 5;
  long long ll = 1ll << 40;
  unsigned long long ull = 3;
  float f = 1.5f;
  double d = 2.25;

  sc += 100; uc += 10; s *= 100; us += 1000;
  printf("1: %d %d %d %d\n", sc, uc, s, us);
  sc -= 1; uc -= 5; s /= 7; us /= 3;
  printf("2: %d %d %d %d\n", sc, uc, s, us);
  sc *= 3; uc *= 3; s %= 13; us %= 1000;
  printf("3: %d %d %d %d\n", sc, uc, s, us);
  i += 3.7; u -= 11; l *= -3; ul <<= 31;
  printf("4: %d %u %ld %lu\n", i, u, l, ul);
  i /= 2.5; u /= 2; l %= 7; ul >>= 3;
  printf("5: %d %u %ld %lu\n", i, u, l, ul);
  ll *= 3; ull -= 4; ll >>= 20; ull >>= 60;
  printf("6: %lld %llu %lld %llu\n", ll, ull, ll, ull);
  i = 0x0F; u = 0xF0; ll = 0xFF00; ull = 0xF0F0;
  i |= 0x30; u &= 0x3C; ll ^= 0xFFFF; ull |= 1ull << 63;
  printf("7: %d %u %lld %llx\n", i, u, ll, ull);
  /* Floating compound assignment, also with integer operands. */
  f += 1; f *= 4; d -= 0.25; d /= 4;
  printf("8: %d %d\n", (int)f, (int)(d * 100));
  i = 10; i *= f; u = 100; u /= d;
  printf("9: %d %u\n", i, u);
  f /= 3; d += f;
  printf("10: %d %d\n", (int)(f * 1000), (int)(d * 1000));
  /* A narrow left operand with a wide right operand. */
  uc = 7; uc += 0x100000001ll;
  sc = 5; sc -= 261;
  s = 1; s <<= 15;
  us = 1; us <<= 16;
  printf("11: %d %d %d %d\n", uc, sc, s, us);
  /* unsigned operand mixed with a negative int. */
  u = 5; u += -10;
  uc = 5; uc += -10;
  i = -17; i /= 4u;
  printf("12: %u %d %d\n", u, uc, i);
  /* Pointers. */
  int arr[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  int *p = arr;
  p += 7; printf("13: %d", *p);
  p -= 4; printf(" %d", *p);
  p += -2; printf(" %d\n", *p);
  double darr[4] = {1.0, 2.0, 3.0, 4.0};
  double *dp = &darr[3];
  dp -= 2;
  *dp *= 10;
  printf("14: %d %d\n", (int)*dp, (int)(dp - darr));
  /* The left operand is evaluated once. */
  counter = 0;
  arr[next_index()] += 100;
  arr[next_index()] *= 50;
  printf("15: %d %d %d %d\n", arr[0], arr[1], arr[2], counter);
  char text[] = "abc";
  char *tp = text;
  *tp++ += 1;
  *tp++ -= 32;
  printf("16: %s\n", text);
  /* Compound assignment through members and array elements. */
  struct { char c; short s; long long v; unsigned char bytes[3]; } rec = {1, 2, 3, {250, 251, 252}};
  rec.c += 127; rec.s *= -1; rec.v <<= 62; rec.bytes[1] += 10;
  printf("17: %d %d %lld %d\n", rec.c, rec.s, rec.v, rec.bytes[1]);
  /* The value of a compound assignment is the converted stored value. */
  uc = 200;
  int got = (uc += 100);
  sc = 120;
  int got2 = (sc += 10);
  printf("18: %d %d %d\n", got, got2, (s = 0, s -= 1));
  return 0;
}
