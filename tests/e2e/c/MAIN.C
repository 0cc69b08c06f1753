/* MAIN.C: a program named in upper case, as a Windows user names it, is
   read as C (input suffixes are matched without regard to case) and
   compiles and runs like main.c. */
#include <stdio.h>

static int twice(int n) { return n * 2; }

int main(void) {
  const char *word = "c";
  printf("twice(21)=%d\n", twice(21));
  printf("word=%s\n", word);
  return 0;
}
