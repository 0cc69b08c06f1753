/* Preprocessor corners (rescans, pasting, stringizing, conditionals, #line)
   and the printf conversions with their length letters at their limits. */
#include <stdio.h>
#include <limits.h>
/* Checks macro results in two stages: the #if lines settle OK1 to OK4 while A is 1, then main
   prints them beside macros expanded after A has become 10. A macro body is expanded afresh at
   each use, so B and C have different values in the two stages. */
#define A 1
#define B A + 1
#define C (B) * 2
#define F(x, y) x ## y
#define G(x) F(x, 2)
#define EMPTY
#define CALL(f, ...) f(__VA_ARGS__)
#define ADD3(a, b, c) ((a) + (b) + (c))
#define SELF SELF + 1
#define PAREN (
#define NOARGS() 77
#define IDENT(x) x
#define STRINGIFY(...) #__VA_ARGS__
#define XS(x) STRINGIFY(x)
#if defined(A) && !defined(Z) && (C == 4) && (B * 3 == 4)
/* B has no parentheses, so B * 3 is 1 + 1 * 3 = 4, while C is (1 + 1) * 2 = 4. */
#define OK1 1
#else
#define OK1 0
#endif
#if 0
#error not here
#elif A - 1
#define OK2 0
#elif defined B
#define OK2 1
#endif
#ifdef OK2
#ifndef OK3
#define OK3 3
#endif
#endif
#if (-1 >> 1) == -1 && 0x10 == 16 && 'A' == 65 && (3 ? 4 : 5) == 4
#define OK4 4
#endif
#undef A
#define A 10
int main(void) {
  int a12 = 5;
  printf("%d %d %d %d\n", OK1, OK2, OK3, OK4);
  /* A is now 10, so B is 11 and C is 22; F(a, 12) pastes the name a12. */
  printf("%d %d %d\n", B, C, F(a, 12));
  printf("%d %d\n", G(a1), CALL(ADD3, 1, 2, 3));
  printf("%s %d %d\n", XS(SELF), NOARGS(), IDENT(IDENT(4)) EMPTY);
  printf("%s|%s|%s\n", STRINGIFY(a, b,  c), XS(B), STRINGIFY("q\n" 'x'));
  printf("%d %s %d\n", __LINE__, __func__, (int)sizeof(__FILE__) > 1);
#line 500
  printf("%d\n", __LINE__);
  printf("%x %X %o %u %i %lx %lu %ld\n", -1, 255u, 8, -1, -5, -1L, (unsigned long)-2, LONG_MIN);
  printf("%llx %llu %lld %zu %c%c %% %s\n", -1LL, 1ULL << 63, LLONG_MIN, sizeof(long long), 'o', 'k', "end");
  printf("%d%d%d\n", CHAR_BIT, SCHAR_MIN, UCHAR_MAX);
  printf("%d %d %u\n", SHRT_MIN, SHRT_MAX, USHRT_MAX);
  return 0;
}
