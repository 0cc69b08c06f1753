/* Record types used through names made before their bodies: a typedef of
   a declared tag, pointers to the record being defined, and a prototype
   that names them. Copies, indexing, pointer steps and sizeof all use the
   finished layout. */
#include <stdio.h>

typedef struct pt pt;
typedef struct seg seg;
struct node { int a, b, c; struct node *next; };
static int span_of(const seg *s);
struct pt { int x, y, z; };
struct seg { pt from, to; seg *next; };

static int span_of(const seg *s) { return (s->to.x - s->from.x) + (s->to.y - s->from.y); }

static pt mid(const pt *a, const pt *b) {
  pt m = {(a->x + b->x) / 2, (a->y + b->y) / 2, (a->z + b->z) / 2};
  return m;
}

int main(void) {
  struct node n2 = {4, 5, 6, 0};
  struct node n1 = {1, 2, 3, &n2};
  struct node copy = *n1.next;
  struct node arr[3] = {{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}};
  struct node *p = arr;
  pt pts[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  pt *q = pts;
  pt one = q[1];
  pt m = mid(&pts[0], &pts[2]);
  seg segs[2] = {{{0, 0, 0}, {3, 4, 0}, 0}, {{1, 1, 1}, {2, 5, 1}, 0}};
  segs[0].next = &segs[1];
  n1.next = arr;
  printf("copy=%d,%d,%d\n", copy.a, copy.b, copy.c);
  printf("(p+2)->a=%d next[1].b=%d\n", (p + 2)->a, n1.next[1].b);
  printf("one=%d,%d,%d sizeof(pt)=%d\n", one.x, one.y, one.z, (int)sizeof(pt));
  printf("q[2].z=%d steps=%d\n", q[2].z, (int)(&q[2] - &q[0]));
  printf("mid=%d,%d,%d\n", m.x, m.y, m.z);
  printf("spans=%d,%d sizeof(seg)=%d\n", span_of(&segs[0]), span_of(segs[0].next), (int)sizeof(seg));
  printf("segs[1].to.y=%d\n", (segs + 1)->to.y);
  return 0;
}
