/* Record types and typedefs declared inside functions and blocks, as C
   allows: the same struct, union, enum and typedef written again in
   another function or an inner block, a block-local list type, mutually
   recursive block-local structs, and a struct tag beside a variable of the
   same name. File-scope objects of a tag keep their own layout. */
#include <stdio.h>

struct point { int x, y; };
struct item { int id; int qty; };

static struct point origin = {1, 2};
static struct item stock = {7, 40};

static int list_sum(int n) {
  struct node { int value; struct node *next; };
  struct node cells[8];
  struct node *head = 0;
  int i, sum = 0;
  for (i = 0; i < n && i < 8; i++) {
    cells[i].value = (i + 1) * 10;
    cells[i].next = head;
    head = &cells[i];
  }
  for (; head; head = head->next) sum += head->value;
  return sum;
}

static int list_length(int n) {
  struct node { int value; struct node *next; };
  typedef struct node node_t;
  node_t a = {1, 0}, b = {2, &a}, c = {3, &b};
  node_t *p = n > 2 ? &c : &b;
  int count = 0;
  while (p) {
    count++;
    p = p->next;
  }
  return count * 100 + (int)sizeof(node_t);
}

static int cplx_norm(int re, int im) {
  typedef struct { int re, im; } cplx;
  cplx z = {re, im};
  return z.re * z.re + z.im * z.im;
}

static int cplx_dot(int a, int b, int c, int d) {
  typedef struct { int re, im; } cplx;
  cplx u = {a, b}, v = {c, d};
  return u.re * v.re + u.im * v.im;
}

static int colour_code(int which) {
  enum colour { RED, GREEN = 5, BLUE };
  enum colour c = which ? BLUE : RED;
  return c;
}

static int colour_sum(void) {
  enum colour { RED, GREEN = 5, BLUE };
  return RED + GREEN + BLUE;
}

static int inner_point(void) {
  int total = origin.x * 1000 + origin.y;
  {
    struct point { int x, y; } p = {30, 40};
    total += p.x + p.y;
  }
  {
    struct item { int id; int qty; } it = {9, 3};
    total += it.id * it.qty;
  }
  return total;
}

static int mutual(void) {
  struct pair_b;
  struct pair_a { struct pair_b *b; int v; };
  struct pair_b { struct pair_a *a; int w; };
  struct pair_a a;
  struct pair_b b;
  a.b = &b;
  a.v = 6;
  b.a = &a;
  b.w = 7;
  return a.b->a->v * a.b->w;
}

static unsigned float_bits(void) {
  union bits { unsigned u; float f; } x;
  x.f = 1.0f;
  return x.u;
}

static int same_name(void) {
  struct count { int n; } count = {5};
  int score = count.n;
  for (int i = 0; i < 3; i++) {
    struct step { int by; } s = {i + 1};
    score += s.by;
  }
  return score;
}

int main(void) {
  printf("list_sum(4)=%d\n", list_sum(4));
  printf("list_length(3)=%d\n", list_length(3));
  printf("cplx_norm(3,4)=%d\n", cplx_norm(3, 4));
  printf("cplx_dot=%d\n", cplx_dot(1, 2, 3, 4));
  printf("colour_code(1)=%d colour_sum=%d\n", colour_code(1), colour_sum());
  printf("inner_point=%d\n", inner_point());
  printf("stock=%d,%d sizeof(stock)=%d\n", stock.id, stock.qty, (int)sizeof stock);
  printf("mutual=%d\n", mutual());
  printf("float_bits=%x\n", float_bits());
  printf("same_name=%d\n", same_name());
  printf("sizeof(struct point)=%d\n", (int)sizeof(struct point));
  return 0;
}
