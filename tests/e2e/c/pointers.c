/* Pointers, arrays, strings, structs and globals with initializers. */
#include <stdio.h>
/* Passes ints, pointers, structs and a double through small helpers and prints what comes back.
   main drives it all: the file-scope objects still hold their initial values when it reads them,
   apart from counter, which it changes in place. The exit code is built from object sizes, so it
   carries a result as well as the printed text. */
struct point { int x; int y; };
struct big { long long a, b, c; };

/* The designator [4] leaves index 3 at zero, so sum(table, 5) is 1 + 2 + 3 + 0 + 50 = 56. */
int table[5] = {1, 2, 3, [4] = 50};
const char *greeting = "hello";
int *second = &table[1];
struct point origin = { .y = 7, .x = 3 };
char word[] = "abc";
long long counter;

int sum(const int *p, int n) {
  int s = 0;
  for (int i = 0; i < n; ++i) s += p[i];
  return s;
}

void swap(int *a, int *b) { int t = *a; *a = *b; *b = t; }

struct point make_point(int x, int y) { struct point p; p.x = x; p.y = y; return p; }

struct big make_big(long long v) { struct big b = {v, v * 2, v * 3}; return b; }

long long big_total(struct big b) { return b.a + b.b + b.c; }

unsigned my_strlen(const char *s) { unsigned n = 0; while (*s++) n++; return n; }

/* A double written through a pointer to its variable. */
static void halve(double *x) { *x = *x / 2; }

int main(void) {
  int a = 1, b = 2;
  swap(&a, &b);
  printf("a=%d b=%d\n", a, b);
  printf("sum=%d second=%d\n", sum(table, 5), *second);
  printf("%s %s len=%d\n", greeting, word, my_strlen(greeting));
  int local[4] = {4, 3};
  int *p = local;
  p += 1;
  printf("local=%d %d %d %d diff=%d\n", local[0], *p, local[2], local[3], (int)(p - local));
  struct point q = make_point(5, 6);
  struct point *pq = &q;
  pq->y += 10;
  printf("q=%d,%d origin=%d,%d\n", q.x, q.y, origin.x, origin.y);
  struct big g = make_big(7);
  printf("big=%d total=%d\n", (int)g.c, (int)big_total(g));
  counter += 5;
  counter *= 3;
  char buf[8];
  for (int i = 0; i < 7; i++) buf[i] = 'a' + i;
  buf[7] = 0;
  printf("buf=%s counter=%d\n", buf, (int)counter);
  char *c = buf + 2;
  printf("c=%c\n", *c);
  double d = 9.0;
  halve(&d);
  printf("halved=%d\n", (int)(d * 10));
  /* With a 4-byte int this is 8 + 8 + 16 = 32. */
  return (int)sizeof(struct point) + (int)sizeof(q) + (int)sizeof(local);
}
