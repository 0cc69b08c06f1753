/* Program start: main receives argc and argv from the C run-time library,
   output written by printf and by the library's puts and putchar comes out
   in program order, and main's result is the exit code. */
#include <stdio.h>

int main(int argc, char **argv) {
  printf("argc=%d argv0=%d end=%d\n", argc, argv[0] != NULL && argv[0][0] != 0, argv[argc] == NULL);
  puts("puts 1");
  printf("printf 2\n");
  putchar('3');
  putchar('\n');
  printf("printf 4 ");
  puts("then puts");
  for (int i = 0; i < 3; i++) {
    printf("%d:", i);
    putchar('a' + i);
    puts("");
  }
  return 7;
}
