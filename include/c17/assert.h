/* assert: aborts the program when a condition does not hold (unless NDEBUG).
   abort is written in parentheses, which no function-like macro of the
   program's own can replace. */
#ifndef _KORVEX_ASSERT_H
#define _KORVEX_ASSERT_H
void (abort)(void);
#ifdef NDEBUG
#define assert(condition) ((void)0)
#else
#define assert(condition) ((condition) ? (void)0 : (abort)())
#endif
#endif
