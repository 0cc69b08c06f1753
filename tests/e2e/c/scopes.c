/* Block scopes: an inner block, a for declaration and a switch body each
   hide an outer name until they end; a name first met as a file-scope
   object may then be declared in the same block; a block may say extern
   twice for one object; unnamed parameters take no name. */
#include <stdio.h>

int g = 100;
int shared = 7;

static int unnamed(int, int b) { int _arg = 3; return _arg + b; }

static int shadow_params(int a) {
  {
    int a = 5;
    a++;
  }
  return a;
}

int main(void) {
  int x = 1;
  {
    int x = 2;
    {
      int x = 3;
      printf("1: %d\n", x);
    }
    printf("2: %d\n", x);
  }
  printf("3: %d\n", x);
  for (int x = 10; x < 11; x++) {
    int y = x * 2;
    printf("4: %d %d\n", x, y);
  }
  for (int x = 20; x < 21; x++) {
    int x = 30;
    printf("5: %d\n", x);
  }
  int y = 40;
  switch (y) {
    case 1:;
      int y;
    default:
      y = 41;
      printf("6: %d\n", y);
  }
  printf("7: %d %d\n", x, y);
  {
    g = g + 1;
    int g = 5;
    printf("8: %d\n", g);
  }
  printf("9: %d\n", g);
  {
    extern int shared;
    extern int shared;
    shared++;
  }
  printf("10: %d %d %d\n", shared, unnamed(1, 2), shadow_params(9));
  return 0;
}
