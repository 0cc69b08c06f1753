/* An object of mingw gcc that prints through msvcrt's printf and names
   stdout and stderr, linked with --crt=msvcrt: its stream calls reach the
   same streams as this program's, and the output comes out in the order
   it is written. */
#include <stdio.h>

void g_report(const char *what, double value);
void g_streams(void);
FILE *g_stdout(void);
FILE *g_stderr(void);

int main(void) {
  printf("korvex printf first\n");
  g_report("pi", 3.14159);
  fputs("korvex fputs to stdout\n", stdout);
  g_streams();
  printf("same stdout: %d, same stderr: %d, different: %d\n", g_stdout() == stdout, g_stderr() == stderr,
         g_stdout() != g_stderr());
  return 0;
}
