/* Under -std=gnu89 a call may name a function that nothing declared before
   it: it is compiled as a function returning int whose arguments get the
   default promotions (C89 3.3.2.2), with a warning naming the function. In
   C99 and later the same call is refused. */
#include <stdio.h>

int main(void) {
  short small = 7;
  char letter = 'A';
  printf("add3(1, 2, 3)=%d\n", add3(1, 2, 3));
  printf("widen(small, letter)=%d\n", widen(small, letter));
  return 0;
}

int add3(int a, int b, int c) { return a + b + c; }

int widen(int s, int c) { return s * 1000 + c; }
