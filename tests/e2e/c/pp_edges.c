/* Preprocessor edge cases: invocations across lines, names not followed by
   a parenthesis, #line with a file name, nested conditionals in skipped
   regions, and macros that build other macro calls. */
#include <stdio.h>

/* Expands macros that name, build or wrap other macros and prints the resulting values or
   spellings from main. A function-like name is replaced only when a parenthesis follows it, which
   lets the variable f and the macro f live side by side. Later lines of main depend on
   conditionals, so a branch taken wrongly shows up as a missing or extra numbered line. */
#define f(x) ((x) + 1)
#define g f
#define h(x) g(x) * 2
#define CALL(m, ...) m(__VA_ARGS__)
#define NOARGS() 77
#define PAIR(a, b) a, b
#define FIRST(a, b) a
#define XFIRST(args) FIRST args
#define EXPAND(x) x
#define DEFER(m) m EMPTY_
#define EMPTY_
#define STR(x) #x
#define XSTR(x) STR(x)
#define CHAIN1 CHAIN2
#define CHAIN2 CHAIN3
#define CHAIN3 42
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define ARR_LEN(a) (int)(sizeof(a) / sizeof((a)[0]))
#define DECLARE(type, name, value) type name = value
#define LOOP(i, n) for (int i = 0; i < (n); i++)
#define U_MAX 0xFFFFFFFFu
#define BIG 0x7FFFFFFFFFFFFFFF

static int f_fn(int v) { return v * 10; }
/* The name in parentheses is not followed by an opening one, so the real function is called:
   f_fn(4) passes 4 + 1 and gives 50. */
#define f_fn(v) (f_fn)(v + 1)

int main(void) {
  int f = 5;
  printf("1: %d %d\n", f, f(f));
  printf("2: %d %d\n", g(1), h(2));
  printf("3: %d %d\n", f
         (
         10
         ), CALL(f, 20));
  /* PAIR(1, 2) is expanded before FIRST is rescanned but stays one argument, so both 1 and 2 reach
     printf; the format reads just the 1. */
  printf("4: %d %d %d\n", NOARGS(), XFIRST((7, 8)), FIRST(PAIR(1, 2), 3));
  /* XSTR expands its argument before STR sees it, giving 42; STR alone gives CHAIN1. */
  printf("5: %s %s\n", XSTR(CHAIN1), STR(CHAIN1));
  printf("6: %d %d\n", MAX(f, 9), MAX(MAX(1, 2), MAX(3, -4)));
  int arr[7];
  printf("7: %d\n", ARR_LEN(arr));
  DECLARE(long long, total, 0);
  LOOP(i, 5) LOOP(j, 3) total += i * j;
  printf("8: %lld\n", total);
  printf("9: %d\n", f_fn(4));
  printf("10: %s\n", XSTR(f(1) h(2)));
  printf("11: %s|%s\n", STR(( , )), STR( "a\n" 'b' ));
  printf("12: %s\n", XSTR(__LINE__ U_MAX));
#line 200 "renamed.c"
  printf("13: %d %s\n", __LINE__, __FILE__);
#if U_MAX == 4294967295 && BIG > 0 && (BIG + 1) < 0
  printf("14: 64-bit\n");
#endif
#if 0
#if garbage ( (
#else
#endif
#elif 1
  printf("15: elif after nested skip\n");
#endif
#if defined(f) && !defined(f_undefined) && (1 ? 2 : 0) == 2 && (0 ? 1 : 0 ? 2 : 3) == 3
  printf("16: ternary\n");
#endif
#if '\0' == 0 && 'a' + 1 == 'b' && '\x41' == 65
  printf("17: chars\n");
#endif
#define VALUE 5
#if VALUE > 3
#undef VALUE
#define VALUE 3
#endif
  printf("18: %d\n", VALUE);
#ifndef VALUE
#error VALUE must be defined
#endif
  return 0;
}
