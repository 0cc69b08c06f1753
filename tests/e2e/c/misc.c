/* Macros, typedef struct arrays, recursion, floats, C library calls. */
#include <stdio.h>
/* Small values built by a loop, a macro and recursion are printed on two lines that do not depend
   on the program's arguments. */
#define N 10
/* The argument is evaluated twice, so it must have no side effects. */
#define SQ(x) ((x) * (x))
typedef struct item { const char *name; int qty; struct item *next; } item;
static item items[] = { {"apple", 3, 0}, {"pear", 5, 0} };
int fib(int n);
int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
void *malloc(unsigned long long n); void free(void *p);
int main(int argc, char **argv) {
  double acc = 0;
  /* Stops at 3.5, printed as 3. */
  for (;;) { acc += 0.5; if (acc > 3) break; }
  float f = 1.25f; f++; f *= 2;
  unsigned long ul = 4000000000u;
  char c = 'A'; c += 2;
  int arr[N];
  for (int i = 0; i < N; i++) arr[i] = SQ(i);
  printf("%s %d %d %c %d\n", items[1].name, items[0].qty, fib(10), c, arr[9]);
  printf("%d %d\n", (int)acc, (int)f);
  int *heap = (int *)malloc(sizeof(int) * 4);
  heap[0] = argc;
  free(heap);
  return 0;
}
