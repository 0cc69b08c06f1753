/* The preprocessor: stringizing and token pasting, macros that expand to
   other macros, arguments with parentheses and commas, variadic macros,
   conditionals with arithmetic, defined and #elif chains, #undef and
   redefinition, and the predefined line and file macros. */
#include <stdio.h>
#include <string.h>

#define STR(x) #x
#define XSTR(x) STR(x)
#define CAT(a, b) a##b
#define XCAT(a, b) CAT(a, b)
#define VERSION 4
#define NAME_OF(n) var_##n
#define SQUARE(x) ((x) * (x))
#define BAD_SQUARE(x) x * x
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define FIRST(a, ...) (a)
#define COUNT_ARGS(...) count_args(0, __VA_ARGS__)
#define SHOW(fmt, ...) printf(fmt "\n", __VA_ARGS__)
#define APPLY(f, x) f(x)
#define DOUBLE(x) (2 * (x))
#define EMPTY
#define LPAREN (
#define CALL_TWICE(f) f(f(1))
#define PLUS_ONE(x) ((x) + 1)
#define SWAP(t, a, b) do { t tmp_ = (a); (a) = (b); (b) = tmp_; } while (0)
#define ARRAY_LEN(a) (int)(sizeof(a) / sizeof((a)[0]))
#define STRINGIFY_ALL(...) #__VA_ARGS__

static int count_args(int dummy, ...) { return dummy; }

#if VERSION > 3 && defined(CAT) && !defined(UNDEFINED_THING)
#define LEVEL "high"
#elif VERSION > 1
#define LEVEL "mid"
#else
#define LEVEL "low"
#endif

#if (VERSION * 2 + 1) % 3 == 0 || UNDEFINED_THING
#define ARITH 1
#else
#define ARITH 0
#endif

#ifdef VERSION
#undef VERSION
#define VERSION 7
#endif

#ifndef GUARD_ONCE
#define GUARD_ONCE
static int guarded = 1;
#endif
#ifndef GUARD_ONCE
static int guarded = 2;
#endif

#if 0
this text is never compiled ' unbalanced quote
#error not reached
#endif

#if defined VERSION && VERSION == 7
static const char *redefined = "seven";
#else
static const char *redefined = "other";
#endif

#if -1 < 0 && (0x10 == 16) && (1 ? 2 : 3) == 2 && ~0 == -1 && (7 >> 1) == 3
static int pp_arith = 1;
#else
static int pp_arith = 0;
#endif

int main(void) {
  int var_1 = 10, var_2 = 20;
  int CAT(my, value) = 5;
  printf("1: %s %s %s\n", STR(hello world), XSTR(VERSION), STR(  spaced   out  ));
  printf("2: %d %d %d\n", NAME_OF(1), NAME_OF(2), myvalue);
  printf("3: %d %d %d\n", SQUARE(1 + 2), BAD_SQUARE(1 + 2), MAX(3, SQUARE(2)));
  printf("4: %d %d\n", FIRST(7, 8, 9), XCAT(var_, 2));
  SHOW("5: %d %d %s", 1, 2, "three");
  printf("6: %d %d\n", APPLY(DOUBLE, 21), CALL_TWICE(PLUS_ONE));
  printf("7: %s %s %d\n", LEVEL, redefined, ARITH);
  printf("8: %d %d\n", guarded, pp_arith);
  int SELF = 1;
#define SELF SELF + 1
  int y = SELF;
  printf("9: %d\n", y);
  int a = 1, b = 2;
  SWAP(int, a, b);
  printf("10: %d %d\n", a, b);
  int arr[17];
  printf("11: %d\n", ARRAY_LEN(arr));
  printf("12: %s\n", STRINGIFY_ALL(a, b,   c));
  printf("13: %s\n", STR("quoted" and 'c' \n));
  printf("14: %d %d\n", (int)strlen(__FILE__) > 0, __LINE__);
#line 500
  printf("15: %d\n", __LINE__);
  printf("16: %s\n", XSTR(CAT(1, 2)));
  printf("17: %d\n", MAX(MAX(1, 5), MAX(3, 4)));
  int other_self = 3;
#define INDIRECT_SELF other_self
#define other_self INDIRECT_SELF
  printf("18: %d\n", other_self);
  printf("19: %d EMPTY%s\n", 1 EMPTY, "");
  printf("20: %d\n", (int)sizeof(STR(abc)));
  return 0;
}
