/* A typedef name declared in a block hides a variable of the same name
   from outer scopes (a file-scope object or a local) until the block ends,
   after which the name is the variable again. */
#include <stdio.h>

int T = 7;
long W = 40;

static int file_object_hidden(void) {
  typedef long T;
  T x = 5;
  T y[3] = {1, 2, 3};
  return (int)sizeof(T) * 100 + (int)sizeof y + (int)x;
}

static int local_hidden(void) {
  int count = 2;
  {
    typedef short count;
    count c = 30000;
    count pair[2] = {1, 2};
    printf("inner sizeof(count)=%d c=%d pair=%d\n", (int)sizeof(count), c, pair[0] + pair[1]);
  }
  count += 3;  /* the variable again */
  return count;
}

static long nested(void) {
  typedef char W;
  W letters[4] = {'a', 'b', 'c', 0};
  long total = 0;
  {
    long W = 2;  /* an inner variable hides the typedef in turn */
    total += W;
  }
  W again = 'z';
  return total * 1000 + (long)sizeof letters * 100 + again;
}

int main(void) {
  printf("file_object_hidden=%d\n", file_object_hidden());
  printf("T=%d\n", T);
  T = T + 1;
  printf("T+1=%d\n", T);
  printf("local_hidden=%d\n", local_hidden());
  printf("nested=%ld W=%ld\n", nested(), W);
  return 0;
}
