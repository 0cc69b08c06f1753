/* A generic growable array and helpers that work on any element type
   through sizeof: elements are copied in and out with memcpy, swapped
   through a buffer sized by sizeof, sorted by a comparator, and a fixed
   ring buffer is driven by macros that take sizeof of their operands. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Stores elements as raw bytes, so one set of functions serves ints, doubles, pointers and
   structs; the size given to vec_init is the only type information kept. vec_init has to come
   first, vec_push then grows the block on demand, and vec_sort and vec_reverse move whole elements
   inside it. Addresses from vec_at last only until a push that grows the block. The ring further
   down shares nothing with this: its macros work on a fixed array and overwrite the oldest item
   once full. */
typedef struct {
  unsigned char *data;
  size_t elem_size;
  size_t count;
  size_t capacity;
} vec;

static void vec_init(vec *v, size_t elem_size) {
  v->data = NULL;
  v->elem_size = elem_size;
  v->count = 0;
  v->capacity = 0;
}

static void *vec_at(const vec *v, size_t i) { return v->data + i * v->elem_size; }

/* elem must not point into this vec's own block, because realloc may move that block before the
   memcpy reads elem. */
static void vec_push(vec *v, const void *elem) {
  if (v->count == v->capacity) {
    /* Capacity runs 0, 4, 8, 16, so the six doubles in main end with capacity 8. */
    size_t cap = v->capacity ? v->capacity * 2 : 4;
    unsigned char *grown = realloc(v->data, cap * v->elem_size);
    if (!grown) exit(3);
    v->data = grown;
    v->capacity = cap;
  }
  memcpy(vec_at(v, v->count), elem, v->elem_size);
  v->count++;
}

static void vec_get(const vec *v, size_t i, void *out) { memcpy(out, vec_at(v, i), v->elem_size); }

/* Keeps elem_size while clearing the rest, so the vec can be pushed to again and a second call
   only frees NULL. */
static void vec_free(vec *v) {
  free(v->data);
  vec_init(v, v->elem_size);
}

/* Swaps two elements through a stack buffer of the element's size. */
static void swap_bytes(void *a, void *b, size_t size) {
  unsigned char tmp[64];
  unsigned char *pa = a, *pb = b;
  while (size > 0) {
    /* memcpy forbids overlap, so a and b must be distinct elements. A 156-byte struct big takes
       rounds of 64, 64 and 28 bytes. */
    size_t n = size < sizeof tmp ? size : sizeof tmp;
    memcpy(tmp, pa, n);
    memcpy(pa, pb, n);
    memcpy(pb, tmp, n);
    pa += n;
    pb += n;
    size -= n;
  }
}

/* Insertion sort by neighbour swaps. less has to be strict: equal elements then stay put, which
   keeps the sort stable. */
static void vec_sort(vec *v, int (*less)(const void *, const void *)) {
  for (size_t i = 1; i < v->count; i++)
    for (size_t j = i; j > 0 && less(vec_at(v, j), vec_at(v, j - 1)); j--)
      swap_bytes(vec_at(v, j), vec_at(v, j - 1), v->elem_size);
}

/* Reverses in place with a variable-length buffer of one element. */
static void vec_reverse(vec *v) {
  unsigned char tmp[v->elem_size];
  /* An empty vec takes j = 0 here, since count - 1 would wrap to a huge size_t. */
  for (size_t i = 0, j = v->count ? v->count - 1 : 0; i < j; i++, j--) {
    memcpy(tmp, vec_at(v, i), sizeof tmp);
    memcpy(vec_at(v, i), vec_at(v, j), sizeof tmp);
    memcpy(vec_at(v, j), tmp, sizeof tmp);
  }
}

typedef struct {
  char name[12];
  short age;
  double score;
} person;

static int int_less(const void *a, const void *b) { return *(const int *)a < *(const int *)b; }
static int person_less(const void *a, const void *b) {
  const person *x = a, *y = b;
  return x->score > y->score;  /* highest score first */
}

/* A ring of fixed capacity whose macros measure the element by sizeof. */
#define RING_CAP 5
typedef struct {
  long long items[RING_CAP];
  unsigned head, size;
} ring;

#define RING_LEN(r) (sizeof((r)->items) / sizeof((r)->items[0]))
/* When the ring is full, head + size lands on head itself, so the store replaces the oldest item
   and head then moves to the next oldest. The argument r is evaluated several times and must have
   no side effects. */
#define RING_PUSH(r, x)                                                   \
  do {                                                                    \
    (r)->items[((r)->head + (r)->size) % RING_LEN(r)] = (x);              \
    if ((r)->size < RING_LEN(r)) (r)->size++;                             \
    else (r)->head = ((r)->head + 1) % RING_LEN(r);                       \
  } while (0)

int main(void) {
  vec ints;
  vec_init(&ints, sizeof(int));
  for (int i = 0; i < 10; i++) {
    int x = (i * 7 + 3) % 10;
    vec_push(&ints, &x);
  }
  vec_sort(&ints, int_less);
  printf("ints(%d bytes each):", (int)ints.elem_size);
  for (size_t i = 0; i < ints.count; i++) {
    int x;
    vec_get(&ints, i, &x);
    printf(" %d", x);
  }
  printf("\n");
  vec_reverse(&ints);
  printf("reversed first=%d last=%d\n", *(int *)vec_at(&ints, 0), *(int *)vec_at(&ints, ints.count - 1));

  vec people;
  person p;
  vec_init(&people, sizeof p);
  const char *names[] = {"ada", "brian", "claude", "dijkstra"};
  const double scores[] = {91.5, 78.25, 99.0, 85.75};
  for (size_t i = 0; i < sizeof names / sizeof names[0]; i++) {
    /* Clearing first leaves the last byte of name zero, so a name cut off by strncpy would still
       be terminated. */
    memset(&p, 0, sizeof p);
    strncpy(p.name, names[i], sizeof p.name - 1);
    p.age = (short)(30 + i * 5);
    p.score = scores[i];
    vec_push(&people, &p);
  }
  vec_sort(&people, person_less);
  printf("person=%d name=%d age=%d score=%d\n", (int)sizeof(person), (int)sizeof p.name, (int)sizeof p.age,
         (int)sizeof(((person *)0)->score));
  for (size_t i = 0; i < people.count; i++) {
    person q;
    vec_get(&people, i, &q);
    int cents = (int)(q.score * 100) % 100;
    printf("  %s age %d score %d.%d%d\n", q.name, q.age, (int)q.score, cents / 10, cents % 10);
  }

  vec doubles;
  vec_init(&doubles, sizeof(double));
  for (int i = 1; i <= 6; i++) {
    double d = 1.0 / i;
    vec_push(&doubles, &d);
  }
  double sum = 0;
  for (size_t i = 0; i < doubles.count; i++) sum += *(double *)vec_at(&doubles, i);
  printf("doubles=%d sum*1000=%d capacity=%d\n", (int)doubles.count, (int)(sum * 1000), (int)doubles.capacity);

  vec ptrs;
  vec_init(&ptrs, sizeof(const char *));
  for (size_t i = 0; i < sizeof names / sizeof *names; i++) vec_push(&ptrs, &names[i]);
  const char *third;
  vec_get(&ptrs, 2, &third);
  printf("ptr elem=%d third=%s\n", (int)ptrs.elem_size, third);

  /* Big elements go through the swap buffer in pieces. */
  struct big { int id; char pad[150]; } b1 = {1, "first"}, b2 = {2, "second"};
  swap_bytes(&b1, &b2, sizeof b1);
  printf("big=%d b1=%d:%s b2=%d:%s\n", (int)sizeof(struct big), b1.id, b1.pad, b2.id, b2.pad);

  ring r = {{0}, 0, 0};
  /* Eight pushes into five slots drop 1, 4 and 9; head ends at 3 and the loop below prints 16 25
     36 49 64. */
  for (long long k = 1; k <= 8; k++) RING_PUSH(&r, k * k);
  printf("ring len=%d size=%u:", (int)RING_LEN(&r), r.size);
  for (unsigned i = 0; i < r.size; i++) printf(" %lld", r.items[(r.head + i) % RING_LEN(&r)]);
  printf("\n");

  vec_free(&ints);
  vec_free(&people);
  vec_free(&doubles);
  vec_free(&ptrs);
  printf("freed count=%d elem=%d\n", (int)ints.count, (int)ints.elem_size);
  return 0;
}
