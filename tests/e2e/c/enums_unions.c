/* Enumerations and unions: implicit and explicit enumerator values,
   negative values, enumerations in switches and records; unions reading
   one member through another, nested unions and arrays in unions. */
#include <stdio.h>
#include <string.h>

/* Prints numbered lines that pin down enumerator values, the byte layout of unions and a tagged
   record, so a changed value or layout shows in the output. main does the arithmetic and union
   writes itself, while color_name and describe each switch on an enumeration to pick a result. The
   union lines depend on little-endian storage and IEEE floats. */
enum color { RED, GREEN = 5, BLUE, ALPHA = -2, BETA, GAMMA = 100 };
enum small { S_A = 97, S_B, S_C, S_NEXT = -98, S_LAST };
typedef enum { OFF, ON } toggle;
enum big { B_MAX = 2147483647, B_MIN = -2147483647 };

static const char *color_name(enum color c) {
  switch (c) {
    case RED: return "red";
    case GREEN: return "green";
    case BLUE: return "blue";
    case ALPHA: return "alpha";
    case BETA: return "beta";
    default: return "other";
  }
}

union word {
  unsigned int u;
  int i;
  unsigned short half[2];
  unsigned char bytes[4];
  float f;
};
union wide {
  double d;
  unsigned long long bits;
  struct { unsigned lo, hi; } parts;
};
/* kind must match the member of as that was written last, because describe picks the member to
   read from kind alone. */
struct tagged {
  enum { T_INT, T_TEXT, T_PAIR } kind;
  union {
    int i;
    const char *text;
    struct { short a, b; } pair;
  } as;
};

static int describe(struct tagged t) {
  switch (t.kind) {
    case T_INT: return t.as.i;
    case T_TEXT: return (int)strlen(t.as.text);
    case T_PAIR: return t.as.pair.a * t.as.pair.b;
  }
  return -1;
}

int main(void) {
  printf("1: %d %d %d %d %d %d\n", RED, GREEN, BLUE, ALPHA, BETA, GAMMA);
  printf("2: %d %d %d %d\n", S_C, ON, B_MAX, B_MIN);
  printf("2b: %d %d\n", S_NEXT, S_LAST);
  enum color c = BLUE;
  /* BLUE is 6, so c becomes 7, which equals no enumerator and sends color_name to its default. */
  c++;
  printf("3: %s %s %s %d\n", color_name(RED), color_name(BETA), color_name(c), c);
  toggle t = ON;
  t = !t;
  printf("4: %d %d %d\n", t, (int)sizeof(enum color), (int)sizeof t);
  enum color list[3] = {GAMMA, ALPHA, GREEN};
  int s = 0;
  /* The weighted sum is 100*1 - 2*2 + 5*3 = 111. */
  for (int i = 0; i < 3; i++) s += list[i] * (i + 1);
  printf("5: %d %d\n", s, ALPHA < RED);

  union word w;
  w.u = 0x11223344u;
  printf("6: %x %x %x %x\n", w.bytes[0], w.bytes[3], w.half[0], w.half[1]);
  /* Replacing the top byte turns 0x11223344 into 0xFF223344, so i reads as negative while u is a
     large positive number. */
  w.bytes[3] = 0xFF;
  printf("7: %d %u\n", w.i, w.u);
  w.f = 1.0f;
  printf("8: %x\n", w.u);
  union wide x;
  x.d = -2.0;
  printf("9: %llx %x %x\n", x.bits, x.parts.hi, x.parts.lo);
  /* With a zero low half, this high half makes d equal 3.0. */
  x.parts.hi = 0x40080000u;
  x.parts.lo = 0;
  printf("10: %d %d\n", (int)x.d, (int)sizeof x);
  union word arr[3];
  for (int i = 0; i < 3; i++) arr[i].u = 0x01010101u * (unsigned)(i + 1);
  printf("11: %d %d\n", arr[2].bytes[1], arr[1].half[1]);

  struct tagged items[3];
  items[0].kind = T_INT; items[0].as.i = 42;
  items[1].kind = T_TEXT; items[1].as.text = "hello";
  items[2].kind = T_PAIR; items[2].as.pair.a = 6; items[2].as.pair.b = -7;
  for (int i = 0; i < 3; i++) printf("12.%d: %d\n", i, describe(items[i]));
  printf("13: %d %d\n", (int)sizeof(struct tagged), T_PAIR);
  return 0;
}
