/* Nesting as deep as C guarantees: 128 nested blocks (each level a block
   and an if), 64 nested parentheses, and both at once, built by macros that
   double their argument's nesting. */
#include <stdio.h>

#define B1(s) { depth++; if (depth > 0) s }
#define B2(s) B1(B1(s))
#define B4(s) B2(B2(s))
#define B8(s) B4(B4(s))
#define B16(s) B8(B8(s))
#define B32(s) B16(B16(s))
#define B64(s) B32(B32(s))
#define B128(s) B64(B64(s))

#define P1(e) ((e) + 1)
#define P2(e) P1(P1(e))
#define P4(e) P2(P2(e))
#define P8(e) P4(P4(e))
#define P16(e) P8(P8(e))
#define P32(e) P16(P16(e))

static int blocks(void) {
  int depth = 0;
  B128(depth += 1000;)
  return depth;
}

static int parens(int x) { return P32(x) * 2 - P32(x - 1); }

static int both(int x) {
  int depth = 0;
  B128(depth += P32(x);)
  return depth;
}

int main(void) {
  printf("blocks()=%d\n", blocks());
  printf("parens(5)=%d\n", parens(5));
  printf("both(2)=%d\n", both(2));
  return 0;
}
