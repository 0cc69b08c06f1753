/* The compiler's own headers: every macro works where C allows it, in
   file-scope initializers, case labels, array bounds, #if and expressions. */
#include <stdio.h>
#include <limits.h>
#include <stdint.h>
#include <stddef.h>
#include <stdbool.h>
#include <stdlib.h>
#include <string.h>
#include <ctype.h>
/* File-scope objects take their initial values from header macros, classify uses the same macros
   as case labels, and RANGES_OK records what the preprocessor made of them in #if. main then
   prints the stored values, the classifications and the sizes of some limits, so a macro with a
   wrong value or type shows up in the output. */
struct P { char c; int i; double d; };
int imin = INT_MIN;
long lmin = LONG_MIN;
long long llmin = LLONG_MIN;
unsigned umax = UINT_MAX;
unsigned long long ullmax = ULLONG_MAX;
int64_t i64min = INT64_MIN;
int32_t i32min = INT32_MIN;
size_t smax = SIZE_MAX;
char *np = NULL;
size_t off = offsetof(struct P, d);
/* The bound must be an integer constant expression: with d at offset 8 and CHAR_BIT 8, buf has 16
   bytes. */
int buf[offsetof(struct P, d) + CHAR_BIT];
bool flag = true;
static int classify(int v) {
  switch (v) {
    /* Labels must stay distinct after conversion to int, or the switch does not compile. */
    case INT_MIN: return 1;
    case INT_MAX: return 2;
    case SCHAR_MIN: return 3;
    case SHRT_MAX: return 4;
    case EOF: return 5;
    default: return 0;
  }
}
#if INT_MIN < 0 && LLONG_MIN < 0 && UINT_MAX == 4294967295 && INT64_MIN < INT32_MIN
#define RANGES_OK 1
#else
#define RANGES_OK 0
#endif
int main(void) {
  printf("%d %d %lld %u %llu\n", imin, (int)lmin, llmin, umax, ullmax);
  printf("%lld %d %llu %d %d\n", i64min, i32min, (unsigned long long)smax, np == NULL, (int)off);
  printf("%d %d %d\n", (int)sizeof buf, flag, RANGES_OK);
  printf("%d %d %d %d %d %d\n", classify(INT_MIN), classify(INT_MAX), classify(-128), classify(32767), classify(-1), classify(7));
  printf("%d %d %d\n", (int)sizeof(INT_MIN), (int)sizeof(LLONG_MIN), (int)sizeof(UINT_MAX));
  int local_min = INT_MIN;
  printf("%d %d\n", local_min == INT_MIN, INT_MIN / 2);
  char word[16];
  strcpy(word, "Hello");
  printf("%d %d %d %c %d\n", (int)strlen(word), strcmp(word, "Hello"), isdigit('7') != 0, toupper('q'), abs(-4));
  printf("%d %d %d %d\n", EXIT_SUCCESS, EXIT_FAILURE, SEEK_END, atoi("123"));
  return 0;
}
