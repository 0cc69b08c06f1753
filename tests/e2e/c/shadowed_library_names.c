/* Locals, parameters and block-scope variables named like C library
   functions (abs, strlen, atoi, free, puts, memset) are those variables:
   &name and *&name reach the variable, sizeof measures it, and a pointer
   named like a library function calls the function it holds. Outside their
   scope the library functions are called as usual. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int shout(const char *text) {
  printf("shout: %s!\n", text);
  return 7;
}

static int negate(int x) { return -x; }

/* Parameters named like library functions, one of them a pointer. */
static long apply(int (*abs)(int), long strlen) {
  long *where = &strlen;
  *where += abs(7);
  return *&strlen * 10 + (long)sizeof strlen;
}

static int library_locals(void) {
  int abs = -3;
  int *pa = &abs;
  *pa *= 5;
  size_t strlen = 11;
  size_t *ps = &strlen;
  *ps += 1;
  char atoi[8] = "12";
  char (*pt)[8] = &atoi;
  (*pt)[1] = '9';
  int free = 4;
  free = *&free * 2;
  printf("library locals: abs=%d strlen=%d atoi=%s free=%d sizes=%d %d %d %d\n", *&abs, (int)strlen, atoi, free,
         (int)sizeof abs, (int)sizeof strlen, (int)sizeof atoi, (int)sizeof(free));
  return abs + (int)strlen + free;
}

static int library_blocks(void) {
  int total = 0;
  {
    int (*puts)(const char *) = shout;
    total += puts("through the pointer");
    int (**pp)(const char *) = &puts;
    total += (*pp)("again") * 10;
  }
  {
    int memset = 5;
    int *pm = &memset;
    *pm += 1;
    total += memset * 100 + (int)sizeof memset;
  }
  char buffer[6];
  memset(buffer, 'z', 5);
  buffer[5] = 0;
  puts(buffer);
  return total + abs(-2) + (int)strlen("four") + atoi("30");
}

int main(void) {
  printf("apply=%ld\n", apply(negate, 30));
  printf("library_locals=%d\n", library_locals());
  printf("library_blocks=%d\n", library_blocks());
  char *p = malloc(4);
  free(p);
  return 0;
}
