/* Syntax corners of valid C: parenthesised declarator names, trailing
   commas, forward-declared records, comments that look nested or continue
   across lines, casts to void, empty statements and escapes. */
#include <stdio.h>

struct later;
static int use_later(struct later *p);
struct later { int v; };
static int use_later(struct later *p) { return p ? p->v : -1; }
static int twice(int x) { return x * 2; }
static int list[] = {1, 2, 3,};
enum trail { T_A, T_B, T_C, };
/* a comment with /* inside it */
// a line comment that continues \
   on the next line
static int after_comments = 7;

int main(void) {
  int (value) = 5;
  int *pointer = &value;
  struct later l = {9};
  printf("1: %d %d %d %d\n", value, *pointer, use_later(&l), use_later(0));
  printf("2: %d %d %d %d\n", twice(21), (int)(sizeof list / sizeof list[0]), T_C, after_comments);
  (void)twice(1);
  ;;
  {}
  for (int i = 0; i < 3; i++) ;
  if (value) ; else ;
  printf("3: %s %c %c %s\n", "quote\" backslash\\", '\'', '\\', "tab\there");
  int x = value > 3 ? value > 4 ? 1 : 2 : 3;
  printf("4: %d\n", x);
  int arr[2][2] = {{1, 2,}, {3, 4,},};
  printf("5: %d\n", arr[1][0]);
  int a = 1, b = 2, c;
  c = a+++b;       /* a++ + b */
  printf("6: %d %d %d\n", a, b, c);
  c = a - -b;
  printf("7: %d %d\n", c, - - a);
  printf("8: %d\n", 10 /* comment between operands */ / 3);
  return 0;
}
