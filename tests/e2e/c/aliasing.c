/* Memory seen through several names: locals whose address escapes to a
   callee, stores through char pointers into wider objects, pointers that
   alias within loops, and values kept across calls that change memory. */
#include <stdio.h>
#include <string.h>

static int *escaped;
static void keep(int *p) { escaped = p; }
static void poke(int v) { *escaped = v; }
static void set_through(long long *p, long long v) { *p = v; }
static void add_each(int *dst, const int *src, int n) {
  for (int i = 0; i < n; i++) dst[i] += src[i];
}
static int sum_after_write(int *a, int *b) {
  *a = 1;
  *b = 2;
  return *a + *b;
}
struct pair { int x, y; };
static void swap_fields(struct pair *p) { int t = p->x; p->x = p->y; p->y = t; }

int main(void) {
  int local = 1;
  keep(&local);
  int before = local;
  poke(5);
  int after = local;
  printf("1: %d %d\n", before, after);
  /* A loop whose bound lives in memory that the loop body changes. */
  int limit = 10, count = 0;
  int *lp = &limit;
  for (int i = 0; i < limit; i++) {
    count++;
    if (i == 3) *lp = 6;
  }
  printf("2: %d %d\n", count, limit);
  /* Byte stores into a wider object. */
  unsigned int word = 0;
  unsigned char *bytes = (unsigned char *)&word;
  for (int i = 0; i < 4; i++) bytes[i] = (unsigned char)(0x10 * (i + 1));
  printf("3: %x\n", word);
  word += 1;
  printf("4: %x %x\n", bytes[0], bytes[3]);
  long long wide = 0;
  set_through(&wide, 0x1122334455667788ll);
  int *halves = (int *)&wide;
  printf("5: %x %x\n", halves[0], halves[1]);
  halves[1] = 0;
  printf("6: %llx\n", wide);
  /* Overlapping arrays passed to a function. */
  int arr[6] = {1, 2, 3, 4, 5, 6};
  add_each(arr + 1, arr, 5);
  for (int i = 0; i < 6; i++) printf("%d ", arr[i]);
  printf("\n");
  int same = 0;
  int both = sum_after_write(&same, &same);
  printf("7: %d %d\n", both, same);
  /* A record changed through a pointer between two reads. */
  struct pair p = {1, 2};
  int x1 = p.x;
  swap_fields(&p);
  int x2 = p.x;
  printf("8: %d %d %d\n", x1, x2, p.y);
  /* memcpy over an object that is read before and after. */
  double d = 1.5, e = 0;
  long long bits;
  memcpy(&bits, &d, sizeof bits);
  memcpy(&e, &bits, sizeof e);
  printf("9: %llx %d\n", bits, (int)(e * 2));
  /* Writes through a pointer to an element read in the same expression. */
  int v[3] = {10, 20, 30};
  int *q = &v[1];
  int r = v[1];
  r += (*q = 5);
  r += v[1];
  printf("10: %d %d\n", r, v[1]);
  /* A loop that reads a value another pointer wrote in the previous pass. */
  int fib[12];
  int *w = fib;
  fib[0] = 0; fib[1] = 1;
  for (int i = 2; i < 12; i++) { w[i] = fib[i - 1] + fib[i - 2]; }
  printf("11: %d %d\n", fib[11], w[10]);
  return 0;
}
