/* Preprocessor corners through a whole program: rescanning, stringizing,
   pasting, variadic macros, conditionals and line numbers. */
#include <stdio.h>

#define STR(x) #x
#define XSTR(x) STR(x)
#define CAT(a, b) a##b
#define XCAT(a, b) CAT(a, b)
#define TWICE(x) ((x) + (x))
#define SQUARE(x) ((x) * (x))
#define APPLY(f, v) f(v)
#define ID(x) x
#define EMPTY
#define ONE 1
#define TWO (ONE + ONE)
#define bar(x) (x + bar)
#define VERSION_MAJOR 3
#define VERSION_MINOR 14
#define PASTE3(a, b, c) a##b##c
#define COUNT_ARGS(...) COUNT_IMPL(__VA_ARGS__, 5, 4, 3, 2, 1, 0)
#define COUNT_IMPL(a, b, c, d, e, n, ...) n
#define SHOW(fmt, ...) printf(fmt "\n", __VA_ARGS__)
#define VSTR(...) #__VA_ARGS__
#define MULTI(a, b) \
  do {              \
    int t_ = (a);   \
    (a) = (b);      \
    (b) = t_;       \
  } while (0)
#define F_OBJ SQUARE
#define LPAREN (
#define G(x) x * 2
#define H G
#define NEG -1

int CAT(var, 1) = 11;
#define N2 2
int XCAT(var, N2) = 22;

static int add3(int a, int b, int c) { return a + b + c; }
#define ADD3(...) add3(__VA_ARGS__)

int main(void) {
  int foo = 5;
#define foo foo + 1
  int bar = 7;
  int x = 3, y = 9;
  /* Stringizing keeps spelling, squeezes white space and escapes literals. */
  printf("s1: %s|%s|%s\n", STR(a + b), STR(  lots   of    space  ), STR("q\"uote"));
  printf("s2: %s|%s|%s\n", STR('\\'), STR(a\b), XSTR(TWO));
  printf("s3: %s|%s|%s\n", STR(), XSTR(EMPTY), XSTR(VERSION_MAJOR.VERSION_MINOR));
  printf("s4: %s|%s\n", VSTR(a, b,   c), VSTR());
  /* Pasting identifiers and numbers, empty arguments as placemarkers. */
  printf("p1: %d %d %d\n", var1, var2, CAT(1, 2) + CAT(0x, 10));
  printf("p2: %d %d %d\n", PASTE3(1, 2, 3), PASTE3(, 4, ), PASTE3(va, r, 1));
  printf("p3: %lld %u\n", CAT(5, LL) * 2, CAT(7, u));
  /* Rescanning, nested expansion and self-reference. */
  printf("r1: %d %d %d\n", TWICE(SQUARE(3)), APPLY(SQUARE, 4), APPLY(TWICE, TWO));
  printf("r2: %d %d\n", foo, bar(2));
  printf("r3: %d %d %d\n", F_OBJ(5), ID(ID(ID(8))), H(3) + 1);
  printf("r4: %d %d\n", ID(SQUARE LPAREN 6)), - NEG);
  printf("r5: %d %d %d\n", COUNT_ARGS(a), COUNT_ARGS(a, b, c), COUNT_ARGS(1, 2, 3, 4, 5));
  SHOW("v1: %d %d %s", 1, 2, "three");
  printf("v2: %d\n", ADD3(1, 20, 300));
  MULTI(x, y);
  printf("m1: %d %d\n", x, y);
  if (x > 0) MULTI(x, y); else printf("never\n");
  printf("m2: %d %d\n", x, y);
  /* Comments in odd places. */
  int /* here */ z = /* and
  across lines */ 4; // line comment with \ not a continuation
  printf("c1: %d %s\n", z, STR(a/**/b));
  printf("c2: %s\n", "// not a comment /* nor this */");
  /* Line numbers. */
  int l1 = __LINE__;
  int l2 = __LINE__;
  printf("l1: %d\n", l2 - l1);
  printf("l2: %d\n", ID(__LINE__) - l1);
#line 1000
  printf("l3: %d\n", __LINE__);
#define LN XSTR(__LINE__)
  printf("l4: %s\n", LN);
  /* Conditionals. */
#if VERSION_MAJOR * 100 + VERSION_MINOR == 314 && defined(VERSION_MAJOR)
  printf("i1: yes\n");
#else
  printf("i1: no\n");
#endif
#if !defined UNDEFINED_THING || UNDEFINED_THING
  printf("i2: yes\n");
#endif
#if (2 > 1 ? 10 : 20) == 10 && 'A' == 65 && '\n' == 10
  printf("i3: yes\n");
#endif
#if UNDEFINED_IDENT == 0 && (7 / 2) == 3 && (-7 % 3) == -1 && (1 << 10) == 1024
  printf("i4: yes\n");
#endif
#if 0
  printf("i5: dead\n");
#elif 0x10 == 16 && 010 == 8
  printf("i5: elif\n");
#else
  printf("i5: else\n");
#endif
#ifdef ONE
#ifndef ONE
  printf("i6: wrong\n");
#else
  printf("i6: nested\n");
#endif
#endif
#undef ONE
#ifdef ONE
  printf("i7: still\n");
#else
  printf("i7: gone\n");
#endif
#define ONE 100
  printf("i8: %d\n", ONE);
#if defined(ONE) + defined ONE + defined(TWO) == 3
  printf("i9: sum\n");
#endif
#if 0
#error this is skipped
#garbage directive in skipped region
#endif
#  define SPACED 42
  printf("i10: %d\n", SPACED);
#if (0 || 1) && !(1 && 0) && ~0 == -1 && -(3) == -3
  printf("i11: ops\n");
#endif
  return 0;
}
