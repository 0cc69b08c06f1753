/* assert: when a condition does not hold (unless NDEBUG), the C run-time
   DLL's _assert writes "Assertion failed: <condition>, file <file>, line
   <line>" to the error stream and aborts the program (exit code 3). Each
   inclusion defines assert afresh by the state of NDEBUG there. */
#ifndef _KORVEX_ASSERT_H
#define _KORVEX_ASSERT_H
void _assert(const char *_Message, const char *_File, unsigned _Line);
#endif
#undef assert
#ifdef NDEBUG
#define assert(condition) ((void)0)
#else
#define assert(condition) ((condition) ? (void)0 : _assert(#condition, __FILE__, __LINE__))
#endif
