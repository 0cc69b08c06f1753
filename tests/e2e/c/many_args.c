/* Calls with many arguments of mixed kinds: integers of every width,
   floats and doubles, pointers and records, so that some travel in
   registers and the rest on the stack, in direct and indirect calls. */
#include <stdio.h>

struct small { short a, b; };
struct large { long long a, b, c; };

static long long ints(char a, short b, int c, long long d, unsigned char e, unsigned short f, unsigned g,
                      unsigned long long h, signed char i, long j) {
  /* The long long factors make the running sum 64-bit from the second term on, so the unsigned g
     is added at its full value and b and c keep their signs. */
  return a + b * 10ll + c * 100ll + d * 1000 + e + f + g + (long long)h + i + j;
}
static double mixed(int a, double b, float c, long long d, double e, char f, float g, int h, double i, float j) {
  /* The sum is a double from b onwards. The values main passes are exact binary fractions adding
     up to 57.625, so scaling by 1000 prints 57625. */
  return a + b + c + d + e + f + g + h + i + j;
}
static long long records(struct small a, struct large b, int c, struct small d, struct large e, double f,
                         struct small g) {
  /* Reads only some fields of each record, so a misplaced argument changes the result. The cast
     drops the fraction of f: 8.9 adds 8, and main's call gives 142. */
  return a.a + a.b + b.a + b.c + c + d.b + e.b + (long long)f + g.a * g.b;
}
static int pointers(int *a, char *b, double *c, int d, int *e, const char *f, int g, int *h) {
  return *a + b[1] + (int)*c + d + e[2] + f[0] + g + *h;
}
/* Alternating signs and the final product make the result depend on argument order: 1 to 16 gives
   -7 + 15 * 16 = 233, while 16 down to 1 gives 7 + 2 * 1 = 9. */
static int many_ints(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9, int a10, int a11,
                     int a12, int a13, int a14, int a15, int a16) {
  return a1 - a2 + a3 - a4 + a5 - a6 + a7 - a8 + a9 - a10 + a11 - a12 + a13 - a14 + a15 * a16;
}
static float float_stack(float a, float b, float c, float d, float e, float f, float g, float h) {
  /* A different weight for each parameter exposes swapped arguments; main's values sum to 222,
     printed as 22200. */
  return a * 1 + b * 2 + c * 3 + d * 4 + e * 5 + f * 6 + g * 7 + h * 8;
}
/* The return converts to char, keeping the low 8 bits: 300 becomes 44, and 200 becomes -56 where
   char is signed. */
static char narrow_ret(int v) { return v; }
static unsigned short narrow_uret(int v) { return v; }

int main(void) {
  printf("1: %lld\n", ints(-1, -2, -3, -4, 250, 65000, 4000000000u, 1ull << 40, -128, -100000));
  printf("2: %lld\n", (long long)(mixed(1, 2.5, 3.25f, 4, 5.5, 6, 7.75f, 8, 9.125, 10.5f) * 1000));
  struct small s1 = {1, 2}, s2 = {3, 4}, s3 = {5, 6};
  struct large l1 = {10, 20, 30}, l2 = {40, 50, 60};
  printf("3: %lld\n", records(s1, l1, 7, s2, l2, 8.9, s3));
  int x = 1, arr[3] = {2, 3, 4}, y = 5;
  char text[] = "xyz";
  double d = 6.5;
  printf("4: %d\n", pointers(&x, text, &d, 7, arr, "A", 8, &y));
  printf("5: %d\n", many_ints(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
  printf("6: %lld\n", (long long)(float_stack(1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f) * 100));
  /* The pointer type repeats the narrow parameter types exactly, so the int constants passed
     through fp are converted as in a direct call. */
  long long (*fp)(char, short, int, long long, unsigned char, unsigned short, unsigned, unsigned long long,
                  signed char, long) = ints;
  printf("7: %lld\n", fp(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
  int (*mp)(int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int) = many_ints;
  printf("8: %d\n", mp(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1));
  printf("9: %d %d %d\n", narrow_ret(300), narrow_uret(-1), narrow_ret(200) + 1);
  /* Arguments that are themselves calls with many arguments. */
  printf("10: %d\n", many_ints(many_ints(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 2, 3, 4, 5, 6, 7, 8,
                               9, 10, 11, 12, 13, 14, narrow_ret(15), many_ints(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                              0, 0, 0, 2, 3)));
  return 0;
}
