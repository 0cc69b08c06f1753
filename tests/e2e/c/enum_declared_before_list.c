/* A function, a pointer, an object and a member declared with an
   enumeration before its list have the enumeration's type once the list
   is read: unsigned int here, so values past INT_MAX compare and widen as
   unsigned; a pointer to an unsigned enumeration is a pointer to unsigned
   int, and a pointer to the function converts to a pointer of the same
   enumeration's result. */
#include <stdio.h>

enum level;
enum level pick(int high);
enum level (*chosen)(int);
extern enum level current;
enum level *where;
typedef enum level level_t;
struct hooks {
  int (*check)(enum level value);
  enum level (*get)(int high);
};

enum level { LOW, HIGH = 0x80000000u };
enum sign { MINUS = -1, PLUS = 1 };

enum level current = HIGH;

static unsigned read_unsigned(unsigned *p) { return *p; }
static int read_int(int *p) { return *p; }
static int positive(enum level value) { return value > 0; }

int main(void) {
  struct hooks h;
  enum sign s = MINUS;
  chosen = pick;
  h.check = positive;
  h.get = pick;
  where = &current;
  level_t copy = pick(1);
  printf("pick(1) > 0: %d\n", pick(1) > 0);
  printf("pick(1) widened: %lld\n", (long long)pick(1));
  printf("pick(1) - 1 > 0: %d\n", pick(1) - 1 > 0);
  printf("chosen(1) > 0: %d\n", chosen(1) > 0);
  printf("h.get(1) > 0: %d, h.check: %d\n", h.get(1) > 0, h.check(HIGH));
  printf("current > 0: %d, *where > 0: %d\n", current > 0, *where > 0);
  printf("copy > 0: %d, size %d\n", copy > 0, (int)sizeof copy);
  printf("through unsigned *: %u\n", read_unsigned(&current));
  printf("through int *: %d\n", read_int((int *)&s));
  printf("pick(0): %u\n", (unsigned)pick(0));
  return 0;
}

enum level pick(int high) { return high ? HIGH : LOW; }
