/* Constant expressions give what the same expression gives at run time: a
   floating value stored in a signed bit-field truncates toward zero (in
   static and automatic initializers and in assignments alike), an operand that ?:, && or || does
   not evaluate may divide by zero, and #if reads every name left after
   expansion as 0, so a cast there is a parenthesised 0. Declarations at
   the top of a switch body are seen after its labels, and a static
   assertion may stand among a struct's members. */
#include <stdio.h>

#define SAFE_DIV(a, b) ((b) ? (a) / (b) : 0)

struct fields {
  int i : 8;
  unsigned u : 4;
  long long w : 40;
  signed char c : 3;
};

static struct fields kept = {-2.5, 3.9, -7.9, -3.7};
static const int quotient = SAFE_DIV(5, 0);
static int sized[SAFE_DIV(12, 4) + 1];
enum { SKIPPED_AND = 0 && (1 / 0), SKIPPED_OR = 1 || (2 % 0), CHOSEN = SAFE_DIV(9, 3) };

#if (unsigned)-1 > 0
static const char *cast_in_if = "read as a cast";
#else
static const char *cast_in_if = "read as (0)-1";
#endif
#if (int)+4 == 4 && !defined(NOT_DEFINED)
static const int plus_after_cast = 1;
#else
static const int plus_after_cast = 0;
#endif

struct checked {
  int first;
  _Static_assert(sizeof(int) == 4, "int is four bytes");
  int second;
  _Static_assert(SAFE_DIV(1, 0) == 0, "the skipped division is a constant");
};

static void print_fields(const char *label, struct fields f) {
  printf("%s: i=%d u=%u w=%lld c=%d\n", label, f.i, f.u, f.w, f.c);
}

static int classify(int k) {
  switch (k) {
    typedef int score;
    struct tally { score hits; };
    enum { BONUS = 10 };
    case 1: {
      struct tally t = {BONUS};
      score s = t.hits + k;
      return s;
    }
    case SAFE_DIV(4, 2): {
      score twice = BONUS * 2;
      return twice;
    }
    default: {
      struct tally none = {0};
      return none.hits - 1;
    }
  }
}

int main(void) {
  struct fields automatic = {-2.5, 3.9, -7.9, -3.7};
  struct fields assigned;
  volatile double run = -2.5;
  print_fields("static", kept);
  print_fields("automatic", automatic);
  assigned.i = -2.5;
  assigned.u = 3.9;
  assigned.w = -7.9;
  assigned.c = -3.7;
  print_fields("assigned", assigned);
  assigned.i = run;
  assigned.c = run;
  printf("at run time: i=%d c=%d\n", assigned.i, assigned.c);
  assigned.i = 100;
  assigned.i += 1.9;
  assigned.c -= 0.5;
  printf("compound: i=%d c=%d\n", assigned.i, assigned.c);

  printf("quotient=%d sized=%d and=%d or=%d chosen=%d\n", quotient, (int)(sizeof sized / sizeof sized[0]),
         SKIPPED_AND, SKIPPED_OR, CHOSEN);
  switch (7) {
    case SAFE_DIV(7, 0) + 7: printf("case label with a skipped division\n"); break;
    default: printf("wrong case\n"); break;
  }
  printf("#if: %s, plus_after_cast=%d\n", cast_in_if, plus_after_cast);

  struct checked c = {1, 2};
  printf("checked: %d %d size=%d\n", c.first, c.second, (int)sizeof c);
  printf("classify: %d %d %d\n", classify(1), classify(2), classify(3));
  return 0;
}
