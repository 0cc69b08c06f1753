/* A C program whose BASIC part (basic_part_imports.inputs/) calls a DLL
   through DECLARE ... LIB: the C source comes first on the command line,
   and the part's imports bind to the DLL it names
   (basic_part_imports.cdll/) all the same. The BASIC part is no C, so the
   expected output is written by hand. */
#include <stdio.h>

long long WordCount(const char *text);
const char *Shouted(const char *text);

int main(void) {
  printf("words: %lld\n", WordCount("one two  three"));
  printf("shouted: %s\n", Shouted("quiet words"));
  return 0;
}
