/* A table-driven program: lookup tables, dispatch tables and state
   machines whose lengths all come from sizeof(array) / sizeof(array[0]),
   at file scope (array bounds, initializers, static assertions) as well as
   in functions, loops and static locals. */
#include <stdio.h>
#include <string.h>

/* Runs small lookups over constant tables: month lengths, named operations, polygons and a number
   recogniser. Lengths come from COUNT or the same division written out, so a new row reaches the
   loops and dependent arrays by itself, while parallel tables must grow together. COUNT needs a
   true array, as a pointer would give a meaningless length. find_op maps a code to a function,
   is_number steps through next_state with classify, and main drives the tables in turn. */
#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

static const char *const month_names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
static const unsigned char month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
_Static_assert(COUNT(month_names) == COUNT(month_days), "one length per month");
_Static_assert(sizeof(month_days) == 12, "a byte per month");

/* Sized by other tables. */
static int seen[COUNT(month_names)];
static char initials[COUNT(month_days) + 1];
static const int month_count = sizeof month_days / sizeof month_days[0];
static const int name_slots = sizeof(month_names) / sizeof(month_names[0]);

static const char words[][8] = {"alpha", "beta", "gamma", "delta", "epsilon"};
static double weights[sizeof words / sizeof words[0]];

struct op {
  char code[sizeof "MUL"];
  int (*apply)(int, int);
};

static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
static int mul(int a, int b) { return a * b; }
static int max(int a, int b) { return a > b ? a : b; }

static const struct op ops[] = {{"ADD", add}, {"SUB", sub}, {"MUL", mul}, {"MAX", max}};
static const int op_count = sizeof ops / sizeof *ops;

struct shape {
  const char *name;
  int pts[4][2];
};
static const struct shape shapes[] = {
    {"square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
    {"kite", {{0, 0}, {3, 1}, {4, 4}, {1, 3}}},
};

/* A state machine: a row per state, a column per input class. */
enum cls { DIGIT, SIGN, DOT, OTHER };
/* Columns follow the order of enum cls. Each entry is the row to go to, or -1 for a rejected
   character, so the element type has to be signed. */
static const signed char next_state[][4] = {
    /* start */ {2, 1, 3, -1},
    /* sign  */ {2, -1, 3, -1},
    /* int   */ {2, -1, 4, -1},
    /* dot   */ {4, -1, -1, -1},
    /* frac  */ {4, -1, -1, -1},
};
/* Only int and frac accept, so a lone sign or dot is refused, while "42." passes because its dot
   leads straight to frac. */
static const int accepting[COUNT(next_state)] = {0, 0, 1, 0, 1};

static enum cls classify(char c) {
  if (c >= '0' && c <= '9') return DIGIT;
  if (c == '+' || c == '-') return SIGN;
  if (c == '.') return DOT;
  return OTHER;
}

static int is_number(const char *s) {
  int state = 0;
  for (; *s; s++) {
    state = next_state[state][classify(*s)];
    /* Must run before the next lookup, or -1 would index outside the table. "1.2.3" goes 2, 4, 4
       and then -1 at the second dot. */
    if (state < 0 || state >= (int)COUNT(next_state)) return 0;
  }
  return accepting[state];
}

static const struct op *find_op(const char *code) {
  /* Comparing all 4 bytes of code includes the terminator, so a longer name such as ADDX does not
     match ADD. */
  for (size_t i = 0; i < COUNT(ops); i++)
    if (strncmp(ops[i].code, code, sizeof ops[i].code) == 0) return &ops[i];
  return NULL;
}

/* Gives twice the signed area by the shoelace formula, which avoids fractions; counterclockwise
   corners give a positive value. The square sums 0 + 4 + 4 + 0 = 8. */
static int area2(const struct shape *s) {
  int a = 0;
  const size_t n = COUNT(s->pts);
  for (size_t i = 0; i < n; i++) {
    const int *p = s->pts[i], *q = s->pts[(i + 1) % n];
    a += p[0] * q[1] - q[0] * p[1];
  }
  return a;
}

static int day_of_year(int month, int day) {
  static const size_t months = sizeof month_days / sizeof month_days[0];
  int total = day;
  /* Adds the full months before this one, with February fixed at 28 days: (3, 1) gives 31 + 28 + 1
     = 60. The second test keeps m inside the table for a month above 12. */
  for (size_t m = 0; m + 1 < (size_t)month && m < months; m++) total += month_days[m];
  return total;
}

int main(void) {
  printf("months=%d slots=%d seen=%d initials=%d\n", month_count, name_slots, (int)COUNT(seen), (int)sizeof initials);
  for (size_t i = 0; i < COUNT(month_names); i++) initials[i] = month_names[i][0];
  initials[COUNT(month_names)] = '\0';
  printf("initials=%s\n", initials);
  int year = 0;
  for (size_t i = 0; i < sizeof month_days / sizeof month_days[0]; i++) year += month_days[i];
  printf("year=%d day_of_year(3,1)=%d day_of_year(12,31)=%d\n", year, day_of_year(3, 1), day_of_year(12, 31));

  const char *dates[] = {"feb", "mar", "feb", "dec", "jan", "feb"};
  for (size_t i = 0; i < COUNT(dates); i++)
    for (size_t m = 0; m < COUNT(month_names); m++)
      if (strcmp(dates[i], month_names[m]) == 0) seen[m]++;
  printf("seen:");
  for (size_t m = 0; m < COUNT(seen); m++)
    if (seen[m]) printf(" %s=%d", month_names[m], seen[m]);
  printf("\n");

  printf("words=%d width=%d:", (int)COUNT(words), (int)sizeof words[0]);
  for (size_t i = 0; i < COUNT(weights); i++) {
    /* words[i] is a whole 8-byte row, so alpha gives 5 / 8 and prints as 62% after truncation. */
    weights[i] = (double)strlen(words[i]) / (double)sizeof words[i];
    printf(" %s=%d%%", words[i], (int)(weights[i] * 100));
  }
  printf("\n");

  const char *program[] = {"ADD", "MUL", "SUB", "MAX", "DIV"};
  int acc = 3;
  /* The second operand is i + 2, so acc goes 3, 5, 15, 11, 11; DIV finds no entry and is skipped
     with acc unchanged. */
  for (size_t i = 0; i < COUNT(program); i++) {
    const struct op *op = find_op(program[i]);
    if (!op) {
      printf("%s: unknown after %d ops of %d\n", program[i], (int)i, op_count);
      continue;
    }
    acc = op->apply(acc, (int)i + 2);
    printf("%s -> %d\n", op->code, acc);
  }
  printf("op=%d code=%d\n", (int)sizeof(struct op), (int)sizeof ops[0].code);

  for (size_t i = 0; i < COUNT(shapes); i++)
    printf("%s: corners=%d coords=%d area2=%d\n", shapes[i].name, (int)COUNT(shapes[i].pts),
           (int)COUNT(shapes[i].pts[0]), area2(&shapes[i]));

  const char *inputs[] = {"42", "-7", "3.25", "+.5", "1.2.3", "x9", "-"};
  int grid[COUNT(inputs)][2];
  printf("grid rows=%d cols=%d\n", (int)(sizeof grid / sizeof grid[0]), (int)(sizeof grid[0] / sizeof grid[0][0]));
  for (size_t i = 0; i < COUNT(inputs); i++) {
    grid[i][0] = (int)i;
    grid[i][1] = is_number(inputs[i]);
    printf("%s:%d ", inputs[i], grid[i][1]);
  }
  printf("\n");
  return 0;
}
