/* Block-scope statics with initializers: pointers to globals and to other
   statics, tables of strings and records, and statics in nested blocks and
   in loops that keep their values between calls. */
#include <stdio.h>

/* Each function keeps state or tables in block-scope statics, initialized once before main runs,
   so results depend on how often and in what order main calls them. */
static int global_value = 40;

static const char *weekday(int d) {
  static const char *names[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
  /* Needs a non-negative d, as % keeps the sign; 9 gives index 2, "wed". */
  return names[d % 7];
}
static int *pointer_to_global(void) {
  static int *p = &global_value;
  return p;
}
static int sequence(void) {
  static int values[4] = {5, 10, 15, 20};
  static int *next = values;
  int v = *next;
  /* Wraps after the last element, so six calls yield 5 10 15 20 5 10. */
  next = next == &values[3] ? values : next + 1;
  return v;
}
struct entry { const char *key; int value; };
static int lookup(const char *key) {
  static const struct entry table[] = {{"one", 1}, {"two", 2}, {"three", 3}};
  for (int i = 0; i < 3; i++) {
    const char *a = table[i].key, *b = key;
    while (*a && *a == *b) { a++; b++; }
    /* Equal here only if both strings ended together, so a mere prefix fails. */
    if (*a == *b) return table[i].value;
  }
  return -1;
}
static int nested(int flag) {
  int total = 0;
  if (flag) {
    static int in_if = 100;
    total += ++in_if;
  } else {
    static int in_else = 200;
    total += --in_else;
  }
  for (int i = 0; i < 2; i++) {
    static int in_loop;
    total += in_loop++;
  }
  return total;
}

int main(void) {
  printf("1: %s %s %s\n", weekday(0), weekday(9), weekday(6));
  *pointer_to_global() += 2;
  printf("2: %d %d\n", global_value, *pointer_to_global());
  for (int i = 0; i < 6; i++) printf("%d ", sequence());
  printf("\n");
  printf("3: %d %d %d %d\n", lookup("two"), lookup("three"), lookup("one"), lookup("four"));
  /* Separate declarators fix the call order; in_loop advances by two per call whichever branch
     runs, giving 102 204 111 211. */
  int a = nested(1), b = nested(0), c = nested(1), d = nested(0);
  printf("4: %d %d %d %d\n", a, b, c, d);
  return 0;
}
