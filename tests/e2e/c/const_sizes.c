/* Array bounds written as constant expressions: macros with arithmetic,
   enumerators, sizeof and casts, at file scope, in records, in typedefs,
   in casts and in sizeof type names; scalar file-scope initializers that
   are single constants with signs and casts. */
#include <stdio.h>

#define LEN 8
enum { SLOTS = 3, WIDTH = 5 };
struct item { char name[LEN + 1]; int grid[SLOTS][WIDTH - 1]; };
typedef int row_t[WIDTH * 2];
static int table[LEN * 2 + 1];
static char text[sizeof(int) * 3] = "abc";
static long long wide[(int)2L + SLOTS];
static struct item items[SLOTS - 1];
static int negative = -5;
static unsigned all_bits = (unsigned)-1;
static double ratio = (double)3;
static float fneg = -2.5f;
static char letter = 'q';
static int *nothing = 0;
static int size_of_item = sizeof(struct item);
static short narrowed = (short)70000;
static unsigned char byte = (unsigned char)-2;

int main(void) {
  printf("1: %d %d %d %d\n", (int)sizeof table, (int)sizeof text, (int)sizeof wide, (int)sizeof items);
  printf("2: %d %d %d\n", (int)sizeof(struct item), (int)sizeof(row_t), (int)sizeof(int[LEN / 2]));
  int local[SLOTS * WIDTH];
  char buf[LEN << 1];
  printf("3: %d %d\n", (int)sizeof local, (int)sizeof buf);
  void *vp = table;
  int (*rows)[WIDTH] = (int (*)[WIDTH])vp;
  for (int i = 0; i < LEN * 2 + 1; i++) table[i] = i;
  printf("4: %d %d\n", rows[2][3], rows[1][0]);
  printf("5: %d %u %d %d %c %d %d\n", negative, all_bits, (int)(ratio * 10), (int)(fneg * 2), letter, nothing == 0,
         size_of_item);
  printf("6: %d %d %s\n", narrowed, byte, text);
  items[1].grid[2][3] = 42;
  items[0].name[LEN] = 'z';
  printf("7: %d %c\n", items[1].grid[2][3], items[0].name[LEN]);
  return 0;
}
