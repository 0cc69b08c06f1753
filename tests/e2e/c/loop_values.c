/* Loops whose counters wrap or run in narrow types, values that live out
   of loops after early exits, and induction variables with strides,
   steps of several types and conditions tested at the bottom. */
#include <stdio.h>

static int first_square_above(int limit) {
  int i;
  for (i = 0; i * i <= limit; i++) ;
  return i;
}

int main(void) {
  /* An unsigned char counter wraps from 255 to 0. */
  int passes = 0;
  unsigned char uc = 250;
  do { passes++; uc++; } while (uc != 4);
  printf("1: %d %d\n", passes, uc);
  /* A signed char counter counting down through zero. */
  signed char sc = 3;
  int sum = 0;
  while (sc > -4) sum += sc--;
  printf("2: %d %d\n", sum, sc);
  /* An unsigned counter counting down that stops at zero. */
  unsigned u = 5;
  int steps = 0;
  while (u--) steps++;
  printf("3: %d %u\n", steps, u);
  /* Strides of several sizes and directions. */
  long long acc = 0;
  for (long long k = 1000000000000ll; k > 0; k -= 300000000000ll) acc += k / 1000000000;
  int s2 = 0;
  for (short k = -300; k < 300; k += 77) s2 += k;
  printf("4: %lld %d\n", acc, s2);
  /* Values live after an early exit. */
  int found_i = -1, found_j = -1, tests = 0;
  for (int i = 1; i < 50 && found_i < 0; i++)
    for (int j = i; j < 50; j++) {
      tests++;
      if (i * j == 391) { found_i = i; found_j = j; break; }
    }
  printf("5: %d %d %d %d\n", found_i, found_j, tests, first_square_above(50));
  /* A loop whose counter is also changed inside the body. */
  int skipped = 0;
  for (int i = 0; i < 20; i++) {
    if (i % 5 == 0) { i += 2; skipped++; }
  }
  printf("6: %d\n", skipped);
  /* Pointer-driven loops over two arrays at different strides. */
  int a[12], b[6];
  for (int i = 0; i < 12; i++) a[i] = i;
  int *pa = a, *pb = b;
  while (pb < b + 6) { *pb++ = pa[0] * 10 + pa[1]; pa += 2; }
  printf("7: %d %d %d\n", b[0], b[3], b[5]);
  /* A float loop counter. */
  int fcount = 0;
  for (float f = 0.0f; f < 1.0f; f += 0.125f) fcount++;
  double last = 0;
  for (double d = 10; d > 1; d /= 3) last = d;
  printf("8: %d %d\n", fcount, (int)(last * 1000));
  /* long long counter crossing the 32-bit boundary. */
  long long big_steps = 0;
  for (long long v = 4294967290ll; v < 4294967300ll; v++) big_steps += v & 0xF;
  printf("9: %lld\n", big_steps);
  return 0;
}
