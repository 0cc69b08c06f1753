/* Functions' addresses cast to void * (and to other pointer types) are
   constant initializers at file scope and of static locals, as gcc takes
   them: callback tables, a dispatch table of records, pointers to array
   elements under a cast. */
#include <stdio.h>

typedef int (*op_fn)(int, int);

static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
int mul(int a, int b) { return a * b; }

static int numbers[4] = {10, 20, 30, 40};

void *first = (void *)add;
void *table[] = {(void *)add, (void *)sub, (void *)&mul, 0};
op_fn typed = (op_fn)sub;
int (*spelled)(int, int) = (int (*)(int, int))mul;
void *element = (void *)&numbers[2];
char *bytes = (char *)numbers;
const void *twice_cast = (const void *)(char *)&numbers[1];

struct command {
  const char *name;
  void *handler;
  int argument;
};

static struct command commands[] = {
    {"add", (void *)add, 5},
    {"sub", (void *)&sub, 7},
    {"mul", (void *)mul, 3},
};

static int run(const struct command *c, int value) { return ((op_fn)c->handler)(value, c->argument); }

int main(void) {
  printf("first: %d\n", ((op_fn)first)(2, 3));
  for (int i = 0; table[i]; i++) printf("table[%d]: %d\n", i, ((op_fn)table[i])(12, 4));
  printf("typed: %d, spelled: %d\n", typed(9, 4), spelled(6, 7));
  printf("element: %d, bytes[4]: %d, twice_cast: %d\n", *(int *)element, bytes[4], *(const int *)twice_cast);
  printf("same function: %d %d\n", table[0] == first, table[2] == (void *)mul);
  for (unsigned i = 0; i < sizeof commands / sizeof commands[0]; i++)
    printf("%s: %d\n", commands[i].name, run(&commands[i], 100));
  static void *local = (void *)sub;
  static struct command one = {"local", (void *)add, 1};
  printf("static locals: %d %d\n", ((op_fn)local)(1, 2), run(&one, 41));
  return 0;
}
