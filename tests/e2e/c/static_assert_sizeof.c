/* sizeof without parentheses is an integer constant expression wherever
   sizeof with them is: in static assertions at file scope and in blocks,
   in array bounds, and mixed with casts, _Alignof, enumerators and the
   conditional operator. */
#include <stdio.h>

struct sample {
  int id;
  double values[3];
};

enum { SLOTS = 4 };

int g[100];
static struct sample table[SLOTS];
static const char name[] = "seven";

_Static_assert(sizeof g == 400, "g holds 400 bytes");
_Static_assert(sizeof g / sizeof g[0] == 100, "g holds 100 ints");
_Static_assert(sizeof table == SLOTS * sizeof(struct sample), "one sample per slot");
_Static_assert(sizeof table[0].values == 24, "three doubles");
_Static_assert(sizeof name - 1 == 5, "five letters");
_Static_assert(sizeof *table == 32 && _Alignof(struct sample) == 8, "sample layout");
_Static_assert((sizeof g > 100 ? sizeof g[0] : 0) == sizeof(int), "conditional");
_Static_assert((unsigned char)sizeof g == 144, "cast");

int copies[sizeof g / sizeof *g / 10];

int main(void) {
  struct sample s = {7, {1.0, 2.0, 3.0}};
  int local[6];
  _Static_assert(sizeof s == sizeof table[0], "a local sample");
  _Static_assert(sizeof local / sizeof local[0] == 6, "six locals");
  _Static_assert(sizeof s.values / sizeof s.values[0] == 3, "three values");
  char buffer[sizeof s.values];
  printf("sizeof g=%d table=%d name=%d\n", (int)sizeof g, (int)sizeof table, (int)sizeof name);
  printf("copies=%d buffer=%d local=%d\n", (int)(sizeof copies / sizeof copies[0]), (int)sizeof buffer,
         (int)(sizeof local / sizeof *local));
  printf("id=%d\n", s.id);
  return 0;
}
