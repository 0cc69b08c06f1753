/* Object identity: each block-scope static is its own object, a block-scope
   extern names the file-scope object, repeated file-scope declarations are
   one object completed by its definition, and sizeof in a file-scope
   initializer sees file-scope objects. */
#include <stdio.h>

int tentative;
/* Neither declaration has an initializer, so both are tentative definitions of one object that
   starts at zero. */
int tentative;
int defined_later;
int defined_later = 5;
extern int declared_first;
int declared_first = 6;
extern int extern_then_tentative;
int extern_then_tentative;
/* The type is incomplete until the next declaration supplies the size, which sizeof in main needs. */
int unsized[];
int unsized[4];
static int internal;
static int internal = 9;
int arr[12];
int count = sizeof arr / sizeof arr[0];
int bytes = sizeof(arr);
char text[] = "hello";
/* The count includes the terminator, so "hello" gives 6. */
int text_len = sizeof text / sizeof text[0];
struct point { int x, y; } origin;
int point_size = sizeof origin;
int used_before_definition(void);

/* n keeps its value between calls, so the third call returns 3. */
static int counter(void) {
  static int n;
  return ++n;
}

/* The two arms count separately: alternating calls return 101, 201, 102 and 202. */
static int two_statics(int which) {
  if (which) {
    static int n = 100;
    return ++n;
  } else {
    static int n = 200;
    return ++n;
  }
}

/* The increment reaches only the inner n, which hides the outer one, so each call returns 1. */
static int nested_statics(void) {
  static int n = 1;
  {
    static int n = 10;
    n++;
  }
  return n;
}

static int sized_statics(void) {
  int local[10];
  double doubles[3];
  /* A static initializer must be constant; sizeof of a fixed-size local qualifies because the
     array itself is never read. */
  static int count = sizeof local / sizeof local[0];
  static int bytes = sizeof(doubles);
  local[0] = count;
  return local[0] * 100 + bytes;
}

static int sees_extern(void) {
  extern int declared_first;
  /* Names the file-scope object defined after main, so the result is 6 * 100 + 42 = 642. */
  extern int late_global;
  return declared_first * 100 + late_global;
}

int main(void) {
  tentative = 3;
  extern_then_tentative = 4;
  printf("1: %d %d %d %d %d\n", tentative, defined_later, declared_first, extern_then_tentative, internal);
  unsized[3] = 8;
  printf("2: %d %d\n", unsized[3], (int)sizeof unsized);
  printf("3: %d %d %d %d %d\n", count, bytes, text_len, point_size, (int)sizeof text);
  counter();
  counter();
  printf("4: %d\n", counter());
  /* Each initializer is complete before the next starts, so the order of these calls is fixed. */
  int s1 = two_statics(1), s0 = two_statics(0), t1 = two_statics(1), t0 = two_statics(0);
  printf("5: %d %d %d %d\n", s1, s0, t1, t0);
  int first = nested_statics(), second = nested_statics();
  printf("6: %d %d\n", first, second);
  printf("7: %d %d\n", sees_extern(), sized_statics());
  {
    extern int tentative;
    /* Changes the file-scope object, so the 3 stored earlier becomes 13. */
    tentative += 10;
  }
  printf("8: %d %d\n", tentative, used_before_definition());
  origin.y = 2;
  /* x was never assigned and prints 0, because objects with static storage start zeroed. */
  printf("9: %d %d\n", origin.x, origin.y);
  return 0;
}

/* Defined after its users, which works because sees_extern declares it itself;
   used_before_definition likewise relies on its earlier prototype. */
int late_global = 42;
int used_before_definition(void) { return late_global + 1; }
