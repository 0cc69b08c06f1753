/* mingw gcc's side, built as the README asks for an object that prints
   through the C library: printf is msvcrt's own, and stdout and stderr are
   reached through __acrt_iob_func, which the object imports. */
#define __USE_MINGW_ANSI_STDIO 0
#include <stdio.h>

void g_report(const char *what, double value) {
  printf("gcc printf: %s = %.3f (%5d|%-4s|)\n", what, value, (int)value, "ab");
}

void g_streams(void) {
  fputs("gcc fputs to stdout\n", stdout);
  fprintf(stdout, "gcc fprintf to stdout: %x\n", 48879);
  fputs("gcc fputs to stderr\n", stderr);
  fflush(stdout);
}

FILE *g_stdout(void) { return stdout; }
FILE *g_stderr(void) { return stderr; }
