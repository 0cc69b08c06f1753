/* offsetof names a member through a path of members and constant
   subscripts (C17 7.19): nested records, arrays of records, arrays of
   arrays, in constant expressions and at run time. */
#include <stddef.h>
#include <stdio.h>

struct point { short x, y; };
struct shape {
  char tag;
  struct point corner[4];
  struct { int id; double weight[2][3]; } meta;
  union { long long whole; char bytes[8]; } raw;
};

enum { THIRD_CORNER_Y = offsetof(struct shape, corner[2].y) };
static const size_t weight_1_2 = offsetof(struct shape, meta.weight[1][2]);
static int table[offsetof(struct shape, raw.bytes[5])];

int main(void) {
  struct shape s;
  char *base = (char *)&s;
  printf("corner: %d\n", (int)offsetof(struct shape, corner));
  printf("corner[2].y: %d\n", (int)THIRD_CORNER_Y);
  printf("meta.id: %d\n", (int)offsetof(struct shape, meta.id));
  printf("meta.weight[1][2]: %d\n", (int)weight_1_2);
  printf("raw.bytes[5]: %d, table %d\n", (int)offsetof(struct shape, raw.bytes[5]), (int)(sizeof table / sizeof table[0]));
  printf("matches the object: %d\n", (char *)&s.meta.weight[1][2] - base == (long long)weight_1_2 &&
                                        (char *)&s.corner[2].y - base == THIRD_CORNER_Y);
  return 0;
}
