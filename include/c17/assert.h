/* assert: aborts the program when a condition does not hold (unless NDEBUG). */
#ifndef KORVEX_ASSERT_H
#define KORVEX_ASSERT_H
void abort(void);
#ifdef NDEBUG
#define assert(condition) ((void)0)
#else
#define assert(condition) ((condition) ? (void)0 : abort())
#endif
#endif
