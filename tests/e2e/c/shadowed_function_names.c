/* A local, a parameter, a block-scope variable or a static local named like
   a function of this file is that variable wherever it is named: the
   innermost declaration wins. &name writes and reads the variable, never
   the function's code; *&name reads it back; sizeof name and sizeof(name)
   measure the variable; a pointer of that name calls what it holds; and a
   variable hiding a typedef name is read as the variable, (name) included.
   After the block ends, the function is called again. */
#include <stdio.h>

static int count(int a, int b) { return a * 100 + b; }
static int height(void) { return 1000; }
static int twice(int x) { return 2 * x; }
static int thrice(int x) { return 3 * x; }
static double scale(double x) { return x * 0.5; }

static void fill(int *out) { *out = 42; }
static void fill_double(double *out) { *out = 2.75; }

/* A parameter named like a function of the file. */
static int grow(int height) {
  int *p = &height;
  *p += 5;
  return *&height * 100 + (int)sizeof height * 10 + (int)sizeof(height);
}

/* A parameter that is a pointer named like a function: called through. */
static int call_param(int (*twice)(int), int x) {
  int (**where)(int) = &twice;
  return twice(x) * 100 + (*where)(1) + (int)sizeof twice;
}

static int locals(void) {
  int count = 0;
  fill(&count);
  int height = 1;
  int total = *&height + count;
  double scale = 0;
  fill_double(&scale);
  printf("locals: count=%d height=%d total=%d scale*100=%d sizeof scale=%d\n", count, *&height, total,
         (int)(scale * 100), (int)sizeof scale);
  count = 7;
  count += 1;
  return count * 100 + (int)sizeof(count) * 10 + (int)sizeof &count;
}

static int blocks(int n) {
  int sum = 0;
  for (int i = 0; i < n; i++) {
    short twice = (short)(i * 3);
    short *p = &twice;
    *p += 1;
    sum += *&twice + (int)sizeof twice;
  }
  {
    int (*twice)(int) = thrice;
    sum += twice(10);
    int (**pp)(int) = &twice;
    sum += (*pp)(1);
    sum += (int)sizeof twice;
    twice = count == 0 ? thrice : 0;
    sum += twice == 0 ? 1000 : 0;
  }
  sum += twice(100);
  return sum;
}

static int statics(void) {
  static int height = 3;
  static int *where = &height;
  *where += 1;
  return *&height;
}

typedef int unit;

static int typedef_hidden(void) {
  double unit = 1.5;
  int r = (int)(sizeof(unit) * 10);
  r += (int)((unit) * 2);
  {
    unit = 4.0;
    r += (int)unit;
  }
  return r;
}

int main(void) {
  printf("grow=%d\n", grow(2));
  printf("call_param=%d\n", call_param(thrice, 5));
  printf("locals=%d\n", locals());
  printf("blocks=%d\n", blocks(4));
  int first = statics();
  int second = statics();
  printf("statics=%d %d\n", first, second);
  printf("typedef_hidden=%d\n", typedef_hidden());
  unit u = 9;
  int (*f)(int, int) = &count;
  printf("functions: count=%d height=%d twice=%d scale*100=%d f=%d u=%d\n", count(1, 2), height(), twice(21),
         (int)(scale(3.0) * 100), f(3, 4), u);
  return 0;
}
