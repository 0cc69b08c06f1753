/* Preprocessor features seen through a running program. */
#include <stdio.h>
/* Turns macro expansions and conditional branches into variables and printed values. COLORS is one
   list read twice, with C defined first to declare variables and then to add them up, so C must be
   undefined between the two. Several values depend on macros set by the compiler's flags, and the
   exit code is itself a macro result. */
#define SQUARE(x) ((x) * (x))
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define STR(x) #x
#define XSTR(x) STR(x)
#define CAT(a, b) a##b
#define COUNT 4
/* The ## before __VA_ARGS__ drops the comma when no arguments follow, as in LOG("plain"). */
#define LOG(fmt, ...) printf(fmt "\n", ##__VA_ARGS__)
#define SELF SELF_value
#define TWICE(f, x) f(f(x))

#define COLORS C(red, 1) C(green, 2) C(blue, 4)

#define C(name, value) int CAT(color_, name) = value;
COLORS
#undef C

int sum_colors(void) {
/* COLORS now expands to terms with a leading plus, making 0 + 1 + 2 + 4 = 7. */
#define C(name, value) + CAT(color_, name)
  return 0 COLORS;
#undef C
}

int SELF_value = 11;

#if defined(FLAG) && FLAG == 3 && !defined(UNUSED)
#define FROM_FLAGS 1
#else
#define FROM_FLAGS 0
#endif

#if COUNT * 2 == 8 && (10 - 2 - 3) == 5
#  define ARITH_OK 1
#elif 1
#  define ARITH_OK 2
#else
#  error not reached
#endif

#if DEBUG && DEBUG == 1
int debug_level = DEBUG;
#else
int debug_level = 0;
#endif

/* -D and -U apply in command-line order. */
#if !defined(LATE) && LATER == 2
int order_ok = 1;
#else
int order_ok = 0;
#endif

#ifdef EMPTY
int empty_defined = 1;
#else
int empty_defined = 0;
#endif

int main(void) {
  int line = __LINE__;
  printf("square=%d max=%d\n", SQUARE(COUNT + 1), MAX(3, 9));
  printf("%s %s\n", STR(a  +  b), XSTR(COUNT));
  LOG("plain");
  LOG("args %d %d", 1, 2);
  printf("colors=%d green=%d\n", sum_colors(), color_green);
  printf("self=%d twice=%d\n", SELF, TWICE(SQUARE, 2));
  printf("flags=%d arith=%d empty=%d debug=%d order=%d\n", FROM_FLAGS, ARITH_OK, empty_defined, debug_level, order_ok);
  printf("line=%d long=%d\n", line, MAX(1,
                                         2));
#line 500
  printf("relined=%d\n", __LINE__);
  /* The pasted name COUNT is rescanned as a macro, so the exit code is 4 + 1 = 5. */
  return CAT(COU, NT) + 1;
}
