/* An inventory: typedef'd structs with tags of the same name, a union
   inside a struct, enum typedefs, function-pointer typedefs, a const table
   of records and a sorted insert into a list built from an array pool. */
#include <stdio.h>
#include <string.h>
#include <stdlib.h>

/* Builds two sorted linked lists from one constant seed table, one ordered by name and one by
   kind. Both go through the same insert, which takes the ordering as a function pointer. An item
   has a single next link, so the second list is made of copies. The kind of an item decides which
   union member is written and later printed. */
typedef enum { KIND_TOOL = 0x1, KIND_PART = 0x2, KIND_BULK = 0xE } kind_t;
typedef struct item item;
struct item {
  char name[16];
  kind_t kind;
  union { int count; double weight; } amount;
  item *next;
};
typedef int (*item_cmp)(const item *, const item *);
typedef struct { const char *name; kind_t kind; int count; } seed;

static const seed seeds[] = {
  {"hammer", KIND_TOOL, 3}, {"bolt", KIND_PART, 250}, {"sand", KIND_BULK, 40},
  {"wrench", KIND_TOOL, 2}, {"nut", KIND_PART, 400},
};
#define NSEEDS ((int)(sizeof seeds / sizeof seeds[0]))
#define IS_BULK(k) ((k) == KIND_BULK)
#define BULK_SCALE 2.5e+0

static int by_name(const item *a, const item *b) { return strcmp(a->name, b->name); }
static int by_kind(const item *a, const item *b) { return (int)a->kind - (int)b->kind; }

/* at points to the link to be changed, first the local head and then some next field, so the front
   needs no special case. The caller must store the returned head. Stopping only at a greater item
   keeps equal ones in insertion order. */
static item *insert(item *head, item *it, item_cmp cmp) {
  item **at = &head;
  while (*at && cmp(*at, it) <= 0) at = &(*at)->next;
  it->next = *at;
  *at = it;
  return head;
}

static void show(const char *title, const item *head) {
  printf("%s:", title);
  for (; head; head = head->next) {
    if (IS_BULK(head->kind)) printf(" %s=%dkg", head->name, (int)(head->amount.weight * 10));
    else printf(" %s=%d", head->name, head->amount.count);
  }
  printf("\n");
}

int main(void) {
  item *pool = malloc(NSEEDS * sizeof(item));
  item *by_n = 0, *by_k = 0;
  item copies[NSEEDS];
  int i;
  if (!pool) return 1;
  for (i = 0; i < NSEEDS; i++) {
    strcpy(pool[i].name, seeds[i].name);
    pool[i].kind = seeds[i].kind;
    /* Sand becomes 40 / 2.5 = 16.0, which show multiplies by 10 and prints as 160kg. */
    if (IS_BULK(seeds[i].kind)) pool[i].amount.weight = seeds[i].count / BULK_SCALE;
    else pool[i].amount.count = seeds[i].count;
    /* The copied next is not meaningful yet; insert sets it. */
    copies[i] = pool[i];
    by_n = insert(by_n, &pool[i], by_name);
    by_k = insert(by_k, &copies[i], by_kind);
  }
  show("by name", by_n);
  show("by kind", by_k);
  printf("sizeof(item)=%d sizeof(seed)=%d NSEEDS=%d\n", (int)sizeof(item), (int)sizeof(seed), NSEEDS);
  printf("KIND_BULK-1=%d\n", KIND_BULK-1);
  /* by_n links into pool, so it must not be followed after this. */
  free(pool);
  return 0;
}
