/* A failing assert writes the condition, the file and the line to the
   error stream and aborts with exit code 3, as the C run-time DLL's
   _assert does; an assert that holds does nothing, and one under NDEBUG
   is not evaluated. */
#include <stdio.h>
#include <assert.h>

static int calls;
static int counted(int v) {
  ++calls;
  return v;
}

int main(void) {
  int x = 2;
  assert(x == 2);
  assert(counted(1));
  printf("held, calls=%d\n", calls);
#define NDEBUG
#include <assert.h>
  assert(counted(0));
  printf("under NDEBUG, calls=%d\n", calls);
#undef NDEBUG
#include <assert.h>
  fflush(stdout);
  assert(x + 1 == 4 && "x is three");
  printf("not reached\n");
  return 0;
}
