/* C side of c_dll_texts_pointers.bas: prints what it receives. */
#include <stdio.h>
#include <string.h>

static long long stored = 81985529216486895LL;

/* Stores a pointer of its own into the BASIC place it is lent. */
long long setp(long long **p) {
  long long seen = **p;
  *p = &stored;
  return seen;
}

/* The text a STRINGZ * 32 parameter is given, and its length. */
long long z32(const char *s) {
  printf("c.z32=[%s]%d\n", s, (int)strlen(s));
  fflush(stdout);
  return (long long)strlen(s);
}

/* The sixth argument, on the stack. */
long long z32_stack(long long a, long long b, long long c, long long d, const char *e, const char *f) {
  printf("c.z32_stack=[%s]%d [%s]%d %lld\n", e, (int)strlen(e), f, (int)strlen(f), a + b + c + d);
  fflush(stdout);
  return (long long)strlen(f);
}

long long w32(const unsigned short *s) {
  int n = 0;
  while (s[n]) ++n;
  printf("c.w32=%d first=%c last=%c\n", n, (char)s[0], (char)s[n - 1]);
  fflush(stdout);
  return n;
}

static const char long_text[] = "0123456789012345678901234567890123456789";

const char *rz(long long x) { return long_text + x; }

/* Calls a BASIC routine that gives an ASCIIZ result. */
long long call_text(const char *(*f)(long long), long long x) {
  const char *t = f(x);
  printf("c.callback=[%s]%d\n", t, (int)strlen(t));
  fflush(stdout);
  return (long long)strlen(t);
}
