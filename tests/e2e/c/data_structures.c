/* Heap-built data structures: a linked list with insertion and reversal,
   a binary search tree with recursive walks, a growable stack and a small
   hash table of chained entries. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Builds each structure from a short fixed sequence, prints what it holds and moves on to the
   next. List and tree functions that may change the first node return the new head or root, which
   the caller must store. The stack and the table are instead changed through a pointer and must
   start zeroed, because null pointers and zero counts are their empty state. */
struct node { int value; struct node *next; };
struct tree { int key; struct tree *left, *right; };
struct stack { int *items; int count, capacity; };
struct entry { char *key; int value; struct entry *next; };
typedef struct { struct entry *buckets[16]; int size; } table;

static struct node *push_front(struct node *head, int v) {
  struct node *n = malloc(sizeof *n);
  n->value = v;
  n->next = head;
  return n;
}
/* Walks the links rather than the nodes, so inserting before the head needs no special case. A
   value equal to an existing one goes in front of it. */
static struct node *insert_sorted(struct node *head, int v) {
  struct node **link = &head;
  while (*link && (*link)->value < v) link = &(*link)->next;
  struct node *n = malloc(sizeof *n);
  n->value = v;
  n->next = *link;
  *link = n;
  return head;
}
static struct node *reverse(struct node *head) {
  struct node *prev = 0;
  while (head) {
    /* Kept because the next line redirects head->next to the part already reversed. */
    struct node *next = head->next;
    head->next = prev;
    prev = head;
    head = next;
  }
  return prev;
}
static void print_list(const char *label, const struct node *n) {
  printf("%s:", label);
  for (; n; n = n->next) printf(" %d", n->value);
  printf("\n");
}
static void free_list(struct node *n) {
  while (n) { struct node *next = n->next; free(n); n = next; }
}

/* Returns the root of the subtree, so each level stores it back and a new node becomes attached. A
   key already present changes nothing: the second 30 leaves ten nodes. */
static struct tree *tree_insert(struct tree *t, int key) {
  if (!t) {
    t = calloc(1, sizeof *t);
    t->key = key;
    return t;
  }
  if (key < t->key) t->left = tree_insert(t->left, key);
  else if (key > t->key) t->right = tree_insert(t->right, key);
  return t;
}
static int tree_height(const struct tree *t) {
  if (!t) return 0;
  int l = tree_height(t->left), r = tree_height(t->right);
  return 1 + (l > r ? l : r);
}
/* Appends keys in ascending order. *n is the shared write position, which the caller sets to 0,
   and out needs room for every key. */
static void tree_inorder(const struct tree *t, int *out, int *n) {
  if (!t) return;
  tree_inorder(t->left, out, n);
  out[(*n)++] = t->key;
  tree_inorder(t->right, out, n);
}
static int tree_contains(const struct tree *t, int key) {
  while (t) {
    if (key == t->key) return 1;
    t = key < t->key ? t->left : t->right;
  }
  return 0;
}
/* Children go first, because t's links cannot be read once t is freed. */
static void tree_free(struct tree *t) {
  if (!t) return;
  tree_free(t->left);
  tree_free(t->right);
  free(t);
}

static void stack_push(struct stack *s, int v) {
  if (s->count == s->capacity) {
    /* Capacity goes 0, 2, 4 and so on by doubling, reaching 128 for 100 pushes. On the first push
       items is null, and realloc then acts like malloc. */
    s->capacity = s->capacity ? s->capacity * 2 : 2;
    s->items = realloc(s->items, s->capacity * sizeof(int));
  }
  s->items[s->count++] = v;
}
/* The stack must not be empty; capacity stays as it was. */
static int stack_pop(struct stack *s) { return s->items[--s->count]; }

static unsigned hash(const char *s) {
  unsigned h = 2166136261u;
  while (*s) h = (h ^ (unsigned char)*s++) * 16777619u;
  return h;
}
/* Replaces the value if the key exists, leaving size alone; otherwise a new entry goes to the
   front of its bucket. The key is copied, so the caller's string need not outlive the call. */
static void table_put(table *t, const char *key, int value) {
  unsigned b = hash(key) % 16;
  for (struct entry *e = t->buckets[b]; e; e = e->next)
    if (strcmp(e->key, key) == 0) { e->value = value; return; }
  struct entry *e = malloc(sizeof *e);
  e->key = malloc(strlen(key) + 1);
  strcpy(e->key, key);
  e->value = value;
  e->next = t->buckets[b];
  t->buckets[b] = e;
  t->size++;
}
/* Returns missing for an absent key, so the caller should pick a value it can tell from stored
   ones. */
static int table_get(const table *t, const char *key, int missing) {
  for (struct entry *e = t->buckets[hash(key) % 16]; e; e = e->next)
    if (!strcmp(e->key, key)) return e->value;
  return missing;
}

int main(void) {
  struct node *list = 0;
  for (int i = 1; i <= 5; i++) list = push_front(list, i * i);
  print_list("front", list);
  list = reverse(list);
  print_list("reversed", list);
  free_list(list);
  list = 0;
  /* Includes 3 twice, and both stay in the list: 0 1 3 3 5 7 8 9. */
  int seq[8] = {5, 3, 9, 1, 7, 3, 0, 8};
  for (int i = 0; i < 8; i++) list = insert_sorted(list, seq[i]);
  print_list("sorted", list);
  free_list(list);

  struct tree *root = 0;
  int keys[11] = {50, 30, 70, 20, 40, 60, 80, 35, 45, 65, 30};
  for (int i = 0; i < 11; i++) root = tree_insert(root, keys[i]);
  int out[16], n = 0;
  tree_inorder(root, out, &n);
  printf("tree: %d %d", n, tree_height(root));
  for (int i = 0; i < n; i++) printf(" %d", out[i]);
  printf(" %d%d%d\n", tree_contains(root, 45), tree_contains(root, 46), tree_contains(root, 80));
  tree_free(root);

  struct stack s = {0, 0, 0};
  for (int i = 0; i < 100; i++) stack_push(&s, i * 7 % 13);
  int total = 0;
  while (s.count > 50) total += stack_pop(&s);
  printf("stack: %d %d %d\n", total, s.count, s.capacity);
  free(s.items);

  table t;
  /* The table is a local with indeterminate contents, and lookups follow bucket pointers until
     null. */
  memset(&t, 0, sizeof t);
  const char *words[] = {"apple", "pear", "fig", "apple", "kiwi", "fig", "apple"};
  /* A missing word reads as 0, so this counts occurrences: apple reaches 3, fig 2, and size ends
     at 4. */
  for (int i = 0; i < 7; i++) table_put(&t, words[i], table_get(&t, words[i], 0) + 1);
  printf("table: %d %d %d %d %d\n", t.size, table_get(&t, "apple", -1), table_get(&t, "fig", -1),
         table_get(&t, "kiwi", -1), table_get(&t, "plum", -1));
  return 0;
}
