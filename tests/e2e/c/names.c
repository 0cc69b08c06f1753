/* Names: only enumeration constants are integer constants. A macro name
   left in the text after preprocessing is an ordinary identifier, and a
   macro defined after a use changes nothing before it. */
#include <stdio.h>

#define foo foo
#define SHOW(x) printf("%s=%d\n", #x, x)

int foo = 3;
int bar = 10;
#define bar (bar + 1)

enum color { RED, GREEN = 5, BLUE };
enum { SMALL = -2, NEXT, LARGE = 1000000 };

int later = 4;
static int use_before(void) { return later; }
#define later 99

static int pick(enum color c) {
  switch (c) {
    case RED: return 10;
    case GREEN: return 20;
    case BLUE: return 30;
  }
  return 0;
}

int main(void) {
  printf("1: %d %d %d\n", foo, bar, use_before());
  SHOW(foo);
  SHOW(bar);
  SHOW(later);
#undef later
  printf("2: %d\n", later);
  printf("3: %d %d %d %d %d %d\n", RED, GREEN, BLUE, SMALL, NEXT, LARGE);
  printf("4: %d %d %d\n", pick(RED), pick(GREEN), pick(BLUE));
  {
    enum { INNER = 7 };
    int array[INNER];
    printf("5: %d %d\n", INNER, (int)sizeof array);
  }
  enum color c = BLUE;
  c = (enum color)(c - 1);
  printf("6: %d %d %d\n", c, (int)sizeof c, c == GREEN + 1);
  int max = 1;
#define max(a, b) ((a) > (b) ? (a) : (b))
  printf("7: %d %d\n", max, max(max, 5));
  return 0;
}
