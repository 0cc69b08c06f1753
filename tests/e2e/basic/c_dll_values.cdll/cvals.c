/* A DLL built by another compiler that the BASIC program c_dll_values.bas
   calls through DECLARE: each function takes or returns one kind at its C
   width, so what it computes shows what crossed. */
#include <string.h>

#define EXPORT __declspec(dllexport)

EXPORT long long f_single(float a) { return (long long)(a * 100); }
EXPORT long long f_single5(long long a, long long b, long long c, long long d, float e) {
  return (long long)(e * 100) + a + b + c + d;
}
EXPORT double f_mixed(float a, double b, float c, double d, float e, double f) { return a + b * 10 + c * 100 + d * 1000 + e * 10000 + f * 100000; }
EXPORT float r_single(long long x) { return x / 4.0f; }
EXPORT unsigned char r_byte(long long x) { return (unsigned char)x; }
EXPORT unsigned short r_word(long long x) { return (unsigned short)x; }
EXPORT unsigned r_dword(long long x) { return (unsigned)x; }
EXPORT unsigned char add8(unsigned char a, unsigned char b) { return a + b; }
EXPORT long long cur_twice(long long amount) { return amount * 2; }
EXPORT double ext_third(double x) { return x / 3; }
EXPORT long long narrow_in(unsigned char b, unsigned short w, unsigned d) { return b + w * 1000LL + d * 1000000000LL; }

/* Places lent by reference, each written in its own width. */
EXPORT void bump(unsigned char *b, unsigned short *w, unsigned *d, float *s, double *x, long long *q) {
  *b += 1;
  *w += 1;
  *d += 1;
  *s *= 2;
  *x *= 2;
  *q += 1;
}

/* Texts. */
EXPORT void zup(char *s) {
  for (; *s; s++)
    if (*s >= 'a' && *s <= 'z') *s -= 32;
}
EXPORT long long zlen(const char *s) { return (long long)strlen(s); }
EXPORT const char *s_retz(long long x) { return x == 1 ? "a text of C's" : x == 2 ? "" : 0; }

/* Records by value: 1, 4 and 8 bytes in a register, 12 and 16 as the
   address of a copy the callee may change. */
struct r1 { unsigned char c; };
struct r4 { unsigned short lo, hi; };
struct r8 { unsigned a, b; };
struct r12 { unsigned a, b, c; };
struct r16 { long long x, y; };
EXPORT long long sv1(struct r1 r) { return r.c; }
EXPORT long long sv4(struct r4 r) { return r.lo * 100000LL + r.hi; }
EXPORT long long sv8(struct r8 r) { return r.a * 1000LL + r.b; }
EXPORT long long sv12(struct r12 r) { long long v = r.a * 1000000LL + r.b * 1000 + r.c; r.a = 99; return v; }
EXPORT long long sv16(struct r16 r) { long long v = r.x * 10 + r.y; r.x = 99; return v; }
EXPORT long long sv8_fifth(long long a, long long b, long long c, long long d, struct r8 r) { return a + b + c + d + r.a * 1000LL + r.b; }

/* Callbacks into the program. */
EXPORT double call_single(float (*f)(float, double), float a) { return f(a, 0.5); }
EXPORT long long call_byte(unsigned char (*f)(unsigned char *, unsigned short), unsigned v) {
  struct { unsigned char b; unsigned char guard[7]; } s = {(unsigned char)v, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}};
  unsigned char r = f(&s.b, 65535);
  return r * 1000000LL + s.b * 1000 + s.guard[0];
}
