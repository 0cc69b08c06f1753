/* The shipped headers use only the standard's names and reserved ones: a
   program that defines common words as macros before including them, and
   declares its own intptr_t in a block, gets every header and
   the limits of <limits.h> unchanged (the minimums are negative and exact,
   in expressions, in a file-scope initializer and in #if alike). */
#define text "the program's text"
#define size 7
#define file 'f'
#define buffer 4
#define to -
#define from +
#define block }
#define value 10
#define part 2
#define separators ,
#define code 0
#define base 16
#define end ;
#define function ()
#define compare <
#define command !
#define condition 0
#define member 1
#define korvex_file bad
#include <assert.h>
#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if LLONG_MIN < 0 && INT_MIN < 0 && LONG_MIN < 0
static const char *preprocessor_sign = "negative";
#else
static const char *preprocessor_sign = "NOT negative";
#endif

static long long file_scope_min = LLONG_MIN;

struct korvex_file { int own; };

int main(void) {
  typedef int intptr_t;
  struct korvex_file mine = {size};
  intptr_t narrow = 5;
  printf("LLONG_MIN=%lld below_zero=%d\n", LLONG_MIN, LLONG_MIN < 0);
  printf("LLONG_MIN+1=%lld LLONG_MAX=%lld\n", LLONG_MIN + 1, LLONG_MAX);
  printf("INT_MIN=%d LONG_MIN=%ld below_zero=%d %d\n", INT_MIN, LONG_MIN, INT_MIN < 0, LONG_MIN < 0);
  printf("sizes: LLONG_MIN=%d INT_MIN=%d LONG_MIN=%d\n", (int)sizeof(LLONG_MIN), (int)sizeof(INT_MIN),
         (int)sizeof(LONG_MIN));
  printf("file scope=%lld preprocessor=%s\n", file_scope_min, preprocessor_sign);
  printf("own struct=%d own intptr_t size=%d\n", mine.own, (int)sizeof(narrow));
  printf("macros: text=%s value=%d base=%d\n", text, value, base);
  printf("strlen=%d isdigit=%d\n", (int)strlen(text), isdigit('7') != 0);
  assert(LLONG_MIN < 0);
  return 0;
}
