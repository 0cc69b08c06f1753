#include <stdio.h>

/* Reads standard input with getchar and fgets, counts what it read, and
   writes to each standard stream. */
int main(void) {
  int letters = 0, lines = 0, c;
  char rest[64];
  while ((c = getchar()) != EOF && c != '#') {
    if (c == '\n') lines++;
    else letters++;
  }
  if (fgets(rest, sizeof rest, stdin) == 0) rest[0] = 0;
  printf("letters %d lines %d\n", letters, lines);
  fputs("after the mark: ", stdout);
  fputs(rest, stdout);
  fflush(stdout);
  printf("stderr write %d\n", fputs("to the error stream\n", stderr) >= 0);
  printf("stderr error %d, stdin end %d\n", ferror(stderr), feof(stdin));
  putchar('!');
  fputc('\n', stdout);
  return 0;
}
