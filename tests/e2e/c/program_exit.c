/* The end of a C program: exit from anywhere runs the atexit handlers in
   reverse order of registration and flushes the output of the C run-time
   library, whose order with printf's output is kept. */
#include <stdio.h>
#include <stdlib.h>

/* msvcrt.dll's, which our stdlib.h does not declare. */
int atexit(void (*handler)(void));

static void first(void) { puts("handler registered first"); }
static void second(void) { printf("handler registered second\n"); }

static void finish(int code) {
  puts("finishing");
  exit(code);
}

int main(void) {
  atexit(first);
  atexit(second);
  printf("start\n");
  puts("library line");
  finish(3);
  puts("not reached");
  return 0;
}
