/* Enumeration types as the platform gives them: unsigned int when no
   enumerator is negative, int when one is, an 8-byte type past 32 bits;
   enumerators above INT_MAX with the enumeration's type; bit-fields of an
   enumeration read with its signedness; and the conversions and
   comparisons that change with an unsigned enumeration. */
#include <stdio.h>

enum color { BLACK, RED, GREEN, WHITE };
enum sign { NEGATIVE = -1, ZERO, POSITIVE };
enum flags { F_LOW = 1, F_HIGH = 0x80000000, F_NEXT = F_HIGH + 1, F_SIZE = sizeof(F_HIGH) };
enum wide { W_SMALL = 1, W_BIG = 0x100000000LL };
enum wide_signed { WS_NEG = -1, WS_BIG = 0x80000000 };
enum least { L_MIN = -0x80000000LL, L_MAX = 0x7fffffff };
enum top { T_MAX = 0xffffffff };
typedef enum { ANON_A = 3, ANON_B } anon_t;

struct pixel {
  enum color c : 2;
  enum sign s : 2;
  enum flags f : 32;
  enum wide w : 40;
  anon_t a : 3;
};

static int is_negative_int(long long v) { return v < 0; }

int main(void) {
  struct pixel p = {0};
  p.c = WHITE;
  p.s = NEGATIVE;
  p.f = F_HIGH;
  p.w = W_BIG;
  p.a = ANON_B;
  printf("p.c=%d equal=%d p.s=%d p.f=%lld p.w=%lld p.a=%d\n", (int)p.c, p.c == WHITE, (int)p.s,
         (long long)p.f, (long long)p.w, (int)p.a);
  int seven = 7;
  p.c = seven; /* 2 bits keep 3 */
  printf("p.c after 7=%d\n", (int)p.c);

  printf("sizeof color=%d sign=%d flags=%d wide=%d wide_signed=%d least=%d top=%d\n",
         (int)sizeof(enum color), (int)sizeof(enum sign), (int)sizeof(enum flags), (int)sizeof(enum wide),
         (int)sizeof(enum wide_signed), (int)sizeof(enum least), (int)sizeof(enum top));
  printf("sizeof RED=%d F_LOW=%d F_HIGH=%d W_SMALL=%d W_BIG=%d WS_BIG=%d T_MAX=%d\n", (int)sizeof RED,
         (int)sizeof F_LOW, (int)sizeof F_HIGH, (int)sizeof W_SMALL, (int)sizeof W_BIG, (int)sizeof WS_BIG,
         (int)sizeof T_MAX);
  printf("F_HIGH=%lld F_HIGH>0=%d F_NEXT=%lld F_SIZE=%d L_MIN=%lld T_MAX=%lld\n", (long long)F_HIGH, F_HIGH > 0,
         (long long)F_NEXT, (int)F_SIZE, (long long)L_MIN, (long long)T_MAX);
  printf("W_BIG=%lld WS_NEG=%lld WS_BIG=%lld\n", (long long)W_BIG, (long long)WS_NEG, (long long)WS_BIG);

  /* The constants that fit are int: RED - 2 is negative. */
  printf("RED-2<0=%d F_LOW-2<0=%d\n", RED - 2 < 0, F_LOW - 2 < 0);

  /* A variable of an unsigned enumeration computes in unsigned int. */
  enum color e = BLACK;
  printf("e<0=%d e-1<0=%d e-1=%lld e>-1=%d\n", e < 0, e - 1 < 0, (long long)(e - 1), e > -1);
  printf("wide e-1=%lld neg=%d\n", (long long)(e - 1), is_negative_int(e - 1));
  long long widened = e - 1;
  printf("widened=%lld\n", widened);
  enum sign s = NEGATIVE;
  printf("s<0=%d s-1=%d s>-1=%d\n", s < 0, s - 1, s > -1);
  enum wide w = W_SMALL;
  printf("w-2=%llu w>0=%d\n", (unsigned long long)(w - 2), w > 0);

  /* Division and shifts see the unsigned value. */
  enum top t = T_MAX;
  printf("t/2=%lld t>>31=%lld -t=%lld\n", (long long)(t / 2), (long long)(t >> 31), (long long)-t);
  enum color minus = (enum color)-1;
  printf("minus=%lld minus/2=%lld minus>0=%d\n", (long long)minus, (long long)(minus / 2), minus > 0);

  /* Switch on an enumeration above INT_MAX. */
  enum flags f = F_HIGH;
  switch (f) {
    case F_LOW: printf("switch low\n"); break;
    case F_HIGH: printf("switch high\n"); break;
    default: printf("switch other\n"); break;
  }
  /* Arrays indexed by enumerators, and a loop over them. */
  int counts[WHITE + 1] = {0};
  for (enum color c = BLACK; c <= WHITE; c++) counts[c] = (int)c * 10;
  printf("counts=%d,%d,%d,%d\n", counts[BLACK], counts[RED], counts[GREEN], counts[WHITE]);
  return 0;
}
