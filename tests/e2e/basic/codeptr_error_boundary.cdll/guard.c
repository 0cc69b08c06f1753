/* A DLL built by another compiler that calls BASIC routines back through
   their CODEPTR (codeptr_error_boundary.bas): it holds a flag while a
   callback runs, which a BASIC error jumping through its frame would leave
   set, and calls a text callback over and over. */
#include <string.h>

#define EXPORT __declspec(dllexport)

static long long busy;

EXPORT long long Guarded(long long (*callback)(long long), long long x) {
  ++busy;
  long long result = callback(x);
  --busy;
  return result;
}

EXPORT long long Busy(void) { return busy; }

EXPORT long long TextLengths(const char *(*callback)(long long), long long times, long long n) {
  long long total = 0;
  ++busy;
  for (long long i = 0; i < times; ++i) total += (long long)strlen(callback(n));
  --busy;
  return total;
}

/* Two results of one callback: the first is still readable when the second
   call has been made by another callback in between. */
EXPORT long long FirstStillThere(const char *(*text)(long long), long long (*other)(long long)) {
  const char *first = text(3);
  other(1);
  return (long long)strlen(first) * 100 + (first[0] == 'w');
}
