/* Calls the routines of c_calls_basic.bas by the names their BASIC
   definitions write. */
#include <stdio.h>

void ShowValue(int n);
int AddUp(int a, int b);
void Twice(int *x);

void c_drive(void) {
  int v = 21;
  ShowValue(-7);
  Twice(&v);
  printf("AddUp=%d v=%d\n", AddUp(40, 2), v);
}
