/* Code shapes that stress the code generator: many values live at once,
   large switches (dense and sparse), big local arrays, 64-bit immediates
   in every operand position, and loops whose values cross calls. */
#include <stdio.h>
#include <string.h>

static int dense(int v) {
  switch (v) {
    case 0: return 11; case 1: return 22; case 2: return 33; case 3: return 44;
    case 4: return 55; case 5: return 66; case 6: return 77; case 7: return 88;
    case 8: return 99; case 9: return 110; case 10: return 121; case 11: return 132;
    case 12: return 143; case 13: return 154; case 14: return 165; case 15: return 176;
    default: return -1;
  }
}
/* The comparison needs all 64 bits: the low half of 4294967296 is zero, so a 32-bit compare would
   confuse it with case 0. The keys 5 and -2147483648 match no case and give 0. */
static int sparse(long long v) {
  switch (v) {
    case -1000000: return 1;
    case -7: return 2;
    case 0: return 3;
    case 13: return 4;
    case 1000: return 5;
    case 65536: return 6;
    case 2147483647: return 7;
    case 4294967296ll: return 8;
    case 0x7FFFFFFFFFFFFFFFll: return 9;
  }
  return 0;
}
/* c is promoted from unsigned char, so 128 and 255 stay positive. Read as signed bytes they would
   be -128 and -1 and fall through to '?'. */
static unsigned char ucase(unsigned char c) {
  switch (c) {
    case 0: return 'z';
    case 128: return 'h';
    case 255: return 'm';
    default: return '?';
  }
}
static int identity(int v) { return v; }

/* Keeps 18 values in use throughout the loop, since all of them enter the final sum. The
   statements depend on their order: b ^= c uses c before c += d changes it. */
static long long pressure(long long seed) {
  long long a = seed, b = seed * 3, c = seed ^ 0x5555, d = seed + 17, e = seed << 3, f = seed >> 1;
  long long g = a + b, h = c - d, i = e * f, j = g ^ h, k = i | j, l = a & k;
  long long m = b - l, n = c + m, o = d * 7, p = e - 99, q = f + g, r = h ^ i;
  for (int it = 0; it < 10; it++) {
    a += b; b ^= c; c += d; d -= e; e ^= f; f += g; g -= h; h += i;
    i ^= j; j += k; k -= l; l += m; m ^= n; n += o; o -= p; p += q; q ^= r; r += a;
    /* The call sits inside the loop so that all the running values must survive it. The mask
       limits the argument to 0 to 255, which makes the cast to int lossless. */
    a += identity((int)(b & 0xFF));
  }
  return a + b + c + d + e + f + g + h + i + j + k + l + m + n + o + p + q + r;
}

/* The same idea with twelve doubles, mixed with constants that have to be loaded as well. x must
   not be -1, as g divides by x + 1. */
static double fpressure(double x) {
  double a = x, b = x * 2, c = x / 3, d = x + 4, e = x - 5, f = x * x, g = 1 / (x + 1), h = a + b;
  double i = c * d, j = e - f, k = g + h, l = i * j;
  for (int it = 0; it < 5; it++) {
    a = a + b * 0.5; b = b - c * 0.25; c = c + d * 0.125; d = d - e * 0.0625;
    e = e + f * 0.01; f = f - g; g = g + h * 0.001; h = h - i * 0.0001;
    i = i + j * 0.5; j = j - k * 0.5; k = k + l * 0.0001; l = l * 0.5;
  }
  return a + b + c + d + e + f + g + h + i + j + k + l;
}

int main(void) {
  int s = 0;
  /* The range passes both ends of the switch, so default is taken for -2, -1, 16 and 17.
     Multiplying by 3 each time makes the sum depend on the order of the results, not just on their
     values. */
  for (int v = -2; v < 18; v++) s = s * 3 + dense(v);
  printf("1: %d\n", s);
  long long keys[11] = {-1000000, -7, 0, 13, 1000, 65536, 2147483647, 4294967296ll, 0x7FFFFFFFFFFFFFFFll, 5, -2147483648ll};
  for (int i = 0; i < 11; i++) printf("%d", sparse(keys[i]));
  printf(" %c%c%c%c\n", ucase(0), ucase(128), ucase(255), ucase(7));
  /* Big locals need the stack probed page by page. */
  int big[20000];
  char text[9000];
  for (int i = 0; i < 20000; i++) big[i] = i ^ 0x55;
  memset(text, 'q', sizeof text);
  /* memset leaves no terminator, so the last byte must be set before strlen, which then counts
     8999. */
  text[8999] = 0;
  long long total = 0;
  for (int i = 0; i < 20000; i += 7) total += big[i];
  printf("2: %lld %d\n", total, (int)strlen(text));
  /* 64-bit immediates. */
  long long x = 0x123456789ABCDEFll;
  unsigned long long ux = 0xFEDCBA9876543210ull;
  printf("3: %lld %llx %d %d\n", x + 0x100000000ll, ux & 0xFFFF0000FFFF0000ull, x > 0x123456789ABCDEEll, ux < 0xFEDCBA9876543211ull);
  printf("4: %llx %llx %lld\n", ux ^ 0x8000000000000000ull, ux | 0x0F0F0F0F0F0F0F0Full, x * 0x10000ll);
  long long arr2[3] = {0};
  arr2[1] = 0x7FFFFFFFFFFFFFFFll;
  /* Written as a subtraction because 9223372036854775808 does not fit in long long, so the minimum
     has no direct literal. */
  arr2[2] = -0x7FFFFFFFFFFFFFFFll - 1;
  printf("5: %lld %lld\n", arr2[1], arr2[2]);
  printf("6: %lld\n", pressure(12345));
  /* Scaling before the cast keeps three decimals and drops the rest, so tiny rounding differences
     seldom show. */
  printf("7: %lld\n", (long long)(fpressure(1.75) * 1000));
  return 0;
}
