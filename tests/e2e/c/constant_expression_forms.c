/* Integer constant expressions where the compiler reads them: type names
   with abstract declarators in _Alignof, static local initializers and
   array designators (also in an array whose length they decide). */
#include <stdio.h>

#define N 4
enum { SEVEN = 7 };
static int table[10] = {[10 - 3] = 5, [N * 2] = 6, [SEVEN - 6] = 1};
static const char *names[] = {[N - 1] = "last", [0] = "first"};

static int counter(void) {
  static int calls = 10 * 10 + 1;
  static long long big = (1LL << 40) + SEVEN;
  static unsigned char wrapped = 250 + 10;
  static int sized = sizeof(int) * N;
  static int shifted = (1 << 4) | (N % 3);
  static char letter = 'a' + 2;
  calls++;
  return calls + (int)(big >> 40) + wrapped + sized + shifted + letter;
}

int main(void) {
  int local[12] = {[12 - 1] = 9, [N] = 4};
  int unsized[] = {[2 * N + 1] = 3};
  printf("alignof: int[3]=%d char(*)[4]=%d double[2][2]=%d short=%d\n", (int)_Alignof(int[3]),
         (int)_Alignof(char (*)[4]), (int)_Alignof(double[2][2]), (int)_Alignof(short));
  printf("table: [7]=%d [8]=%d [1]=%d [0]=%d\n", table[7], table[8], table[1], table[0]);
  printf("names: %d %s %s\n", (int)(sizeof names / sizeof names[0]), names[0], names[3]);
  printf("local: [11]=%d [4]=%d unsized=%d [9]=%d\n", local[11], local[4], (int)(sizeof unsized / sizeof unsized[0]),
         unsized[9]);
  int first = counter();
  printf("counter: %d %d\n", first, counter());
  return 0;
}
