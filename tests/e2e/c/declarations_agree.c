/* Declarations of one name that agree build as one: a prototype keeps its
   parameters when a later declaration leaves them out (the composite
   type), an empty definition list agrees with (void), a typedef, a
   qualifier on a parameter, an array parameter and an enumeration stand
   for the types they spell, and an object declared extern, tentatively
   and then defined is one object. */
#include <stdio.h>

typedef unsigned count_t;
enum small { ZERO, ONE };

int half(int n);
int half();                   /* leaves the parameter to the prototype */
static int none(void);
count_t twice(const count_t n);
unsigned twice(unsigned n);
enum small flag(int);
unsigned flag(int value);
long sum(int values[3], int n);
long sum(int *values, int n);
int variadic(int first, ...);

extern int shared[];
int shared[3];
extern int shared[3];
int tentative;
int tentative;
extern int tentative;

int main(void) {
  int values[3] = {4, 5, 6};
  tentative = 9;
  shared[2] = 7;
  printf("half(7.9): %d\n", half(7.9));   /* converted to int by the prototype */
  printf("none(): %d\n", none());
  printf("twice(21): %u\n", twice(21));
  printf("flag(3): %u\n", (unsigned)flag(3));
  printf("sum: %ld\n", sum(values, 3));
  printf("variadic: %d\n", variadic(2, 30, 40));
  printf("objects: %d %d\n", tentative, shared[2]);
  return 0;
}

int half(int n) { return n / 2; }
static int none() { return 11; }
unsigned twice(unsigned n) { return 2 * n; }
enum small flag(int value) { return value ? ONE : ZERO; }
long sum(int *values, int n) {
  long s = 0;
  for (int i = 0; i < n; i++) s += values[i];
  return s;
}
int variadic(int first, ...) { return first; }
