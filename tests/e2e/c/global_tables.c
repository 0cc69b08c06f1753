/* File-scope tables: unions and nested records with initializers, tables
   of function pointers and names, two-dimensional character tables, and
   static tables inside functions. */
#include <stdio.h>
#include <string.h>

union number { int i; float f; unsigned char b[4]; };
struct shape { const char *name; union number size; struct { short w, h; } box; int (*area)(int, int); };
struct matrix { int cells[2][3]; char label[4]; };

static int rect_area(int w, int h) { return w * h; }
static int tri_area(int w, int h) { return w * h / 2; }

/* An initializer without a designator sets the first member, i. On a little-endian machine
   0x01020304 puts 4 in b[0] and 1 in b[3]. */
static union number unums[3] = {{7}, {-1}, {0x01020304}};
static struct shape shapes[2] = {
  {"rect", {12}, {3, 4}, rect_area},
  {"tri", {5}, {6, 8}, tri_area},
};
/* Short rows are filled with zeros, so the second matrix holds 7 0 0 and 8 9 0. */
static struct matrix mats[2] = {
  {{{1, 2, 3}, {4, 5, 6}}, "m1"},
  {{{7}, {8, 9}}, "m2"},
};
static const char names2d[3][8] = {"red", "green", "blue"};
static int (*const ops[2])(int, int) = {rect_area, tri_area};
/* The entry with code 0 ends the table; lookup has no other bound. */
static const struct { char code; const char *text; } codes[] = {
  {'a', "alpha"}, {'b', "bravo"}, {'c', "charlie"}, {0, 0},
};
static unsigned long long masks[4] = {0x1, 0xFFull, 0xFFFF0000ull, 0xFFFFFFFFFFFFFFFFull};
static signed char deltas[6] = {-1, 1, -128, 127, 0, -2};
static struct matrix single = {{{9, 8, 7}, {6, 5, 4}}, "one"};
static union number float_init = {.f = 0.0f};

static const char *lookup(char code) {
  for (int i = 0; codes[i].code; i++)
    if (codes[i].code == code) return codes[i].text;
  return "none";
}
static int running_total(int add) {
  static int history[4] = {1, 2, 3, 4};
  static int pos;
  /* Both statics persist between calls. The remainder wraps the slot index, so a fifth call would
     add to history[0] again. */
  history[pos++ % 4] += add;
  return history[0] + history[1] + history[2] + history[3];
}

int main(void) {
  printf("1: %d %d %x %d\n", unums[0].i, unums[1].b[2], unums[2].b[0], unums[2].b[3]);
  for (int i = 0; i < 2; i++)
    printf("2.%d: %s %d %d %d %d\n", i, shapes[i].name, shapes[i].size.i, shapes[i].box.w, shapes[i].box.h,
           shapes[i].area(shapes[i].box.w, shapes[i].box.h));
  int msum = 0;
  /* Doubling before each addition makes the result depend on cell order as well as on the values;
     the twelve cells give 7954. */
  for (int m = 0; m < 2; m++)
    for (int r = 0; r < 2; r++)
      for (int c = 0; c < 3; c++) msum = msum * 2 + mats[m].cells[r][c];
  printf("3: %d %s %s %d\n", msum, mats[0].label, mats[1].label, mats[1].cells[1][1]);
  printf("4: %s %s %s %d %c\n", names2d[0], names2d[1], names2d[2], (int)sizeof names2d, names2d[1][4]);
  printf("5: %d %d\n", ops[0](3, 5), ops[1](3, 5));
  printf("6: %s %s %s\n", lookup('b'), lookup('c'), lookup('z'));
  printf("7: %llx %llx %llu\n", masks[2], masks[1] << 56, masks[3]);
  int ds = 0;
  /* The result needs the elements to be sign-extended: the running values are -1, -2, -134, -275,
     -825 and -2477. */
  for (int i = 0; i < 6; i++) ds = ds * 3 + deltas[i];
  printf("8: %d\n", ds);
  printf("9: %d %s %d\n", single.cells[1][2], single.label, float_init.i);
  /* The initializers run from left to right, so the totals starting from 10 are 20, 40 and 70. */
  int a = running_total(10), b = running_total(20), c = running_total(30);
  printf("10: %d %d %d\n", a, b, c);
  /* Tables are writable objects. */
  shapes[1].area = rect_area;
  strcpy(mats[0].label, "xy");
  /* Storing the float replaces the bytes that i reads, so i becomes 0x40000000, the IEEE single
     pattern of 2.0. */
  unums[0].f = 2.0f;
  printf("11: %d %s %x\n", shapes[1].area(2, 3), mats[0].label, unums[0].i);
  return 0;
}
