#include <stdio.h>

/* Under msvcrt.dll, which exports fprintf: formatted writes to each
   standard stream, and input read through stdin. */
int fprintf(FILE *stream, const char *format, ...);

int main(void) {
  char line[32];
  int total = 0, c;
  if (fgets(line, sizeof line, stdin)) fprintf(stdout, "first line: %s", line);
  while ((c = getchar()) != EOF)
    if (c >= '0' && c <= '9') total += c - '0';
  fprintf(stdout, "digit sum %d, padded [%5d] [%-4s]\n", total, total, "ab");
  fflush(stdout);
  int written = fprintf(stderr, "%s %d\n", "to stderr", 42);
  printf("stderr wrote %d bytes\n", written);
  return 0;
}
