/* The conversions C makes as if by assignment (initialisation, assignment,
   argument passing and return) that gcc 14 accepts without a cast: null
   pointer constants, void * both ways, qualifiers added, char * and
   unsigned char *, arrays and functions decaying, compatible record and
   array pointers, pointers to incomplete records, function pointers and
   _Bool from a pointer; in functions and in file-scope initializers. */
#include <stdio.h>
#include <stddef.h>

struct node;
struct pair { int a, b; };
typedef struct pair pair_t;
enum colour { RED, GREEN };

static int table[4] = {10, 20, 30, 40};
static int *g_first = table;           /* an array decays */
static int *g_third = &table[2];
static int (*g_whole)[4] = &table;
static void *g_void = &table[1];
static const int *g_const = table;
static char *g_null = 0;
static int *g_null_cast = (void *)0;
static struct node *g_opaque = NULL;
static int twice(int v) { return 2 * v; }
static int (*g_fn)(int) = twice;
static struct { const char *name; int (*fn)(int); } g_ops[] = {{"twice", twice}, {"none", 0}};

static size_t length(const char *text) {
  size_t n = 0;
  while (text[n]) n++;
  return n;
}
static int sum_bytes(const unsigned char *p, int n) {
  int s = 0;
  for (int i = 0; i < n; i++) s += p[i];
  return s;
}
static void *as_void(int *p) { return p; }
static int *from_void(void *p) { return p; }
static const char *as_const(char *p) { return p; }
static char *nothing(void) { return 0; }
static int first_of(const pair_t *p) { return p->a; }
static struct node *same_node(struct node *n) { return n; }
static int apply(int (*f)(int), int v) { return f(v); }

int main(void) {
  char text[8] = "korvex";
  char *s = text;
  const char *cs = s;                  /* qualifier added */
  void *v = s;                         /* to void * */
  char *back = v;                      /* from void * */
  unsigned char *u = (unsigned char *)s;
  int *ip = 0;                         /* null pointer constants */
  long long *lp = 0LL;
  char *zc = '\0';
  int *zi = 1 - 1;
  enum colour c = GREEN;
  enum colour *cp = &c;
  struct pair pr = {3, 4};
  pair_t *pp = &pr;
  struct pair *pp2 = pp;
  int grid[2][3] = {{1, 2, 3}, {4, 5, 6}};
  int (*row)[3] = grid;
  int *cell = grid[1];
  int **handle = &ip;
  void *vh = handle;
  int **handle2 = vh;
  _Bool set = s;
  _Bool unset = ip;
  int (*fn)(int) = &twice;

  printf("length(text)=%d\n", (int)length(text));
  printf("length(cs)=%d\n", (int)length(cs));
  printf("back==s=%d\n", back == s);
  printf("sum_bytes=%d\n", sum_bytes((const unsigned char *)"ab", 2));
  printf("sum_bytes(u)=%d\n", sum_bytes(u, 2));
  printf("nulls=%d %d %d %d\n", ip == 0, lp == 0, zc == 0, zi == 0);
  printf("*cp=%d\n", *cp);
  printf("first_of=%d\n", first_of(pp2));
  printf("row[1][2]=%d\n", row[1][2]);
  printf("cell[0]=%d\n", cell[0]);
  printf("handle2==handle=%d\n", handle2 == handle);
  printf("set=%d unset=%d\n", set, unset);
  printf("fn(5)=%d\n", fn(5));
  printf("apply=%d\n", apply(twice, 7));
  printf("as_void=%d\n", *from_void(as_void(&table[3])));
  printf("as_const=%d\n", (int)length(as_const(text)));
  printf("nothing=%d\n", nothing() == 0);
  printf("same_node=%d\n", same_node(g_opaque) == 0);
  printf("g_first=%d g_third=%d\n", *g_first, *g_third);
  printf("g_whole=%d\n", (*g_whole)[3]);
  printf("g_void=%d\n", *(int *)g_void);
  printf("g_const=%d\n", g_const[1]);
  printf("g_null=%d g_null_cast=%d\n", g_null == 0, g_null_cast == 0);
  printf("g_fn=%d\n", g_fn(21));
  printf("g_ops=%s %d %d\n", g_ops[0].name, g_ops[0].fn(4), g_ops[1].fn == 0);
  s = v;                               /* assignment, both ways */
  v = ip;
  ip = 0;
  cs = s;
  printf("assigned=%d %d\n", s == text, v == 0);
  return 0;
}
