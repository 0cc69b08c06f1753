/* The loop of append.bas in C: 1,000,000 appends of one byte, each growing
   the string with realloc. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  size_t length = 0;
  char *t = malloc(1);
  t[0] = 0;
  for (int i = 1; i <= 1000000; i++) {
    t = realloc(t, length + 2);
    t[length++] = 'x';
    t[length] = 0;
  }
  printf("len=%zu ends=%.2s%s\n", length, t, t + length - 2);
  free(t);
  return 0;
}
