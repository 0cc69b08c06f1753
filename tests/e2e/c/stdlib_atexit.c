/* The shipped headers declare what the README lists as linkable: BUFSIZ in
   stdio.h, atexit and system in stdlib.h (atexit links from msvcrt.dll).
   Handlers run in the reverse order of their registration when main
   returns, after its own output. */
#include <stdio.h>
#include <stdlib.h>

static void first(void) { puts("handler=first"); }
static void second(void) { puts("handler=second"); }

int main(void) {
  printf("BUFSIZ=%d\n", BUFSIZ);
  printf("atexit(first)=%d\n", atexit(first));
  printf("atexit(second)=%d\n", atexit(second));
  char buffer[BUFSIZ];
  buffer[BUFSIZ - 1] = 'z';
  printf("last=%c\n", buffer[BUFSIZ - 1]);
  fflush(stdout);
  puts("main=done");
  return 0;
}
