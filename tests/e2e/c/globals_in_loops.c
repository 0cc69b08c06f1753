/* File-scope objects changed by callees while loops read them, loads and
   stores that must not be moved out of loops, and values of globals kept
   across calls in registers. */
#include <stdio.h>

static int limit = 10;
static int hits;
static long long acc;
static int table[8];
static int *cursor = table;

static void shrink(void) { limit--; }
static void record(int v) { *cursor++ = v; hits++; }
static int read_hits(void) { return hits; }
static void reset(void) { hits = 0; cursor = table; }

int main(void) {
  int steps = 0;
  for (int i = 0; i < limit; i++) {
    steps++;
    if (i % 2 == 0) shrink();
  }
  printf("1: %d %d\n", steps, limit);
  for (int i = 0; i < 8; i++) record(i * i);
  printf("2: %d %d %d\n", hits, table[7], (int)(cursor - table));
  int before = hits;
  reset();
  int after = read_hits();
  printf("3: %d %d %d\n", before, after, hits);
  /* A global read in the loop condition is changed through a pointer. */
  int *lp = &limit;
  limit = 3;
  int rounds = 0;
  while (limit > 0) {
    rounds++;
    *lp -= 1;
  }
  printf("4: %d %d\n", rounds, limit);
  /* An accumulator in memory updated by a callee and by the loop. */
  acc = 0;
  for (int i = 1; i <= 100; i++) {
    acc += i;
    if (i % 25 == 0) record((int)acc);
  }
  printf("5: %lld %d %d %d\n", acc, hits, table[0], table[3]);
  /* Stores in a loop that a later load reads back. */
  for (int i = 0; i < 8; i++) table[i] = 0;
  for (int r = 0; r < 3; r++)
    for (int i = 0; i < 8; i++) table[i] += i + r;
  int total = 0;
  for (int i = 0; i < 8; i++) total += table[i];
  printf("6: %d\n", total);
  return 0;
}
