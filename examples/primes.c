/* A first C program: the primes below 60 by a sieve, then a small table of
   records sorted by the C library's qsort and printed with printf. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct planet {
  const char *name;
  int moons;
};

static int by_moons(const void *a, const void *b) {
  const struct planet *p = a;
  const struct planet *q = b;
  return p->moons - q->moons;
}

int main(void) {
  char composite[60];
  memset(composite, 0, sizeof composite);
  printf("primes below 60:");
  for (int i = 2; i < 60; i++) {
    if (composite[i]) continue;
    printf(" %d", i);
    for (int j = i * i; j < 60; j += i) composite[j] = 1;
  }
  printf("\n");

  struct planet planets[4] = {{"Jupiter", 95}, {"Earth", 1}, {"Mars", 2}, {"Venus", 0}};
  qsort(planets, 4, sizeof planets[0], by_moons);
  for (int i = 0; i < 4; i++)
    printf("%s has %d moon%s\n", planets[i].name, planets[i].moons, planets[i].moons == 1 ? "" : "s");
  return 0;
}
