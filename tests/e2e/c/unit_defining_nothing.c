/* A program linked with two objects of translation units that define
   nothing: one of only types, declarations and stray semicolons, one empty.
   Each compiles with -c to an object that holds nothing, and the link of
   the three objects runs as the program alone does. */
#include <stdio.h>

int main(void) {
  printf("linked=1\n");
  return 0;
}
