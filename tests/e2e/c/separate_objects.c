/* A program built from objects compiled one at a time and linked without
   any source on the link line: it still starts with argc/argv set up, its
   CRT output and printf output stay in program order, and the value main
   returns is the exit code. */
#include <stdio.h>
#include <string.h>

int scale(int value);
const char *label(int which);

int main(int argc, char **argv) {
  printf("argc=%d\n", argc);
  printf("argv[0] set: %d\n", argv[0] != NULL && strlen(argv[0]) > 0);
  printf("argv[argc] null: %d\n", argv[argc] == NULL);
  puts("puts after printf");
  printf("scale(7)=%d\n", scale(7));
  putchar('<');
  for (const char *p = label(1); *p; ++p) putchar(*p);
  putchar('>');
  putchar('\n');
  printf("%s then %s\n", label(0), label(2));
  puts("written");
  printf("last line\n");
  return scale(2) - 1;
}
