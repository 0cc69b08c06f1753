/* A chained hash table, a binary search tree and a doubly linked list on
   malloc/free, sorted with qsort through callbacks. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ctype.h>

/* Counts the words of a fixed text in a hash table, sorts the entries by frequency and removes
   them again, then fills a search tree with pseudo-random numbers and checks their order through a
   visitor. Lookups hand back the address of the link that holds or would hold an entry, so adding
   and removing need no special case for a chain's head. The words sorted by the second half of
   main then name the nodes of a circular list. Each structure's nodes come from the heap and are
   freed by main before the next part begins. */
struct entry {
    char *key;
    int count;
    struct entry *next;
};

struct table {
    struct entry **slots;
    unsigned int nslots;
    unsigned int size;
};

/* Mixes in one byte at a time; unsigned arithmetic wraps modulo 2^32, so overflow is well defined.
   The cast keeps bytes above 127 from being sign-extended. */
static unsigned int hash(const char *s)
{
    unsigned int h = 2166136261u;
    while (*s) {
        h ^= (unsigned char)*s++;
        h *= 16777619u;
    }
    return h;
}

/* n must not be zero, because table_find takes the hash modulo nslots. calloc leaves each chain
   empty. */
static void table_init(struct table *t, unsigned int n)
{
    t->slots = calloc(n, sizeof *t->slots);
    t->nslots = n;
    t->size = 0;
}

/* Returns the address of the link to the matching entry, or of the null link that ends the chain.
   Growing the table makes such an address stale. */
static struct entry **table_find(struct table *t, const char *key)
{
    struct entry **pp = &t->slots[hash(key) % t->nslots];
    while (*pp && strcmp((*pp)->key, key) != 0) pp = &(*pp)->next;
    return pp;
}

/* Relinks the existing entries into a larger slot array without copying them, so pointers to
   entries stay valid. Sizes go 3, 7, 15. */
static void table_grow(struct table *t)
{
    struct table bigger;
    unsigned int i;
    table_init(&bigger, t->nslots * 2 + 1);
    for (i = 0; i < t->nslots; i++) {
        struct entry *e = t->slots[i];
        while (e) {
            /* Saved first because e->next is overwritten when e joins its new chain. */
            struct entry *next = e->next;
            struct entry **slot = &bigger.slots[hash(e->key) % bigger.nslots];
            e->next = *slot;
            *slot = e;
            bigger.size++;
            e = next;
        }
    }
    free(t->slots);
    *t = bigger;
}

static void table_add(struct table *t, const char *key)
{
    struct entry **pp = table_find(t, key);
    if (*pp) {
        (*pp)->count++;
        return;
    }
    *pp = malloc(sizeof **pp);
    (*pp)->key = _strdup(key);
    (*pp)->count = 1;
    (*pp)->next = 0;
    /* Growth comes after the entry is complete and pp is no longer needed. With 3 slots the
       seventh distinct key triggers it, with 7 slots the fifteenth. */
    if (++t->size > t->nslots * 2) table_grow(t);
}

static int table_remove(struct table *t, const char *key)
{
    struct entry **pp = table_find(t, key);
    struct entry *dead = *pp;
    if (!dead) return 0;
    *pp = dead->next;
    free(dead->key);
    free(dead);
    t->size--;
    return 1;
}

static int by_count_then_key(const void *a, const void *b)
{
    const struct entry *x = *(const struct entry *const *)a;
    const struct entry *y = *(const struct entry *const *)b;
    /* Higher counts come first. Counts start at 1 and only rise, so the difference cannot
       overflow. */
    if (x->count != y->count) return y->count - x->count;
    return strcmp(x->key, y->key);
}

/* binary search tree of ints */
struct node {
    int value;
    struct node *kid[2];
};

/* Follows links until a null one and hangs the new node there; for an empty tree that link is the
   local root, hence the return value. Equal values go to kid[0], so duplicates are kept. */
static struct node *tree_insert(struct node *root, int v)
{
    struct node **link = &root;
    while (*link) link = &(*link)->kid[v > (*link)->value];
    *link = calloc(1, sizeof(struct node));
    (*link)->value = v;
    return root;
}

static int tree_height(const struct node *n)
{
    int l, r;
    if (!n) return 0;
    l = tree_height(n->kid[0]);
    r = tree_height(n->kid[1]);
    return 1 + (l > r ? l : r);
}

/* Visits the left subtree, the node, then the right, which yields values in ascending order; ctx
   passes through untouched. */
static void tree_walk(const struct node *n, void (*visit)(int, void *), void *ctx)
{
    if (!n) return;
    tree_walk(n->kid[0], visit, ctx);
    visit(n->value, ctx);
    tree_walk(n->kid[1], visit, ctx);
}

static void tree_free(struct node *n)
{
    if (!n) return;
    tree_free(n->kid[0]);
    tree_free(n->kid[1]);
    free(n);
}

struct summer { long long sum; int n; int last; int sorted; };

static void sum_visit(int v, void *ctx)
{
    struct summer *s = ctx;
    /* The test on n skips the first value, which has no predecessor to compare with. */
    if (s->n && v < s->last) s->sorted = 0;
    s->sum += v;
    s->last = v;
    s->n++;
}

/* doubly linked list with a sentinel */
struct dnode {
    struct dnode *prev, *next;
    char name[12];
};

static void dl_insert_after(struct dnode *at, struct dnode *n)
{
    n->prev = at;
    n->next = at->next;
    /* Must run before at->next is overwritten, since it reaches the old successor through it. In
       an empty list that successor is the sentinel itself. */
    at->next->prev = n;
    at->next = n;
}

/* Leaves n's own links as they were, so n may be inserted again or freed, but not unlinked twice. */
static void dl_unlink(struct dnode *n)
{
    n->prev->next = n->next;
    n->next->prev = n->prev;
}

static void dl_print(const char *label, const struct dnode *head)
{
    const struct dnode *p;
    printf("%s:", label);
    for (p = head->next; p != head; p = p->next) printf(" %s", p->name);
    printf(" |");
    for (p = head->prev; p != head; p = p->prev) printf(" %s", p->name);
    printf("\n");
}

static int cmp_int_desc(const void *a, const void *b)
{
    int x = *(const int *)a, y = *(const int *)b;
    /* Gives 1, 0 or -1 without a subtraction that could overflow: for x=3, y=9 it is 1, so 9 sorts
       first. */
    return (x < y) - (x > y);
}

static int cmp_str(const void *a, const void *b)
{
    return strcmp(*(char *const *)a, *(char *const *)b);
}

static const char text[] =
    "The quick brown fox jumps over the lazy dog. The dog sleeps; the fox runs!\n"
    "A fox, a dog, and THE end of the story: quick quick QUICK.";

int main(void)
{
    struct table t;
    struct entry **all;
    char word[32];
    const char *p = text;
    unsigned int i, n = 0;
    struct node *root = 0;
    struct summer s = { 0, 0, 0, 1 };
    unsigned int seed = 12345;
    int nums[20];
    char *words[] = { "pear", "apple", "fig", "banana", "cherry", "apple", "date" };
    struct dnode head, *items[6];

    table_init(&t, 3);
    while (*p) {
        int k = 0;
        while (*p && !isalpha((unsigned char)*p)) p++;
        while (isalpha((unsigned char)*p)) {
            /* Stops at 31 letters to leave room for the terminator; the rest of a longer word is
               skipped. */
            if (k < 31) word[k++] = (char)tolower((unsigned char)*p);
            p++;
        }
        word[k] = 0;
        /* k is 0 when only punctuation remained, as after the final full stop. */
        if (k) table_add(&t, word);
    }
    printf("distinct %u slots %u\n", t.size, t.nslots);
    printf("removed %d %d\n", table_remove(&t, "lazy"), table_remove(&t, "absent"));
    all = malloc(t.size * sizeof *all);
    for (i = 0; i < t.nslots; i++) {
        struct entry *e;
        for (e = t.slots[i]; e; e = e->next) all[n++] = e;
    }
    qsort(all, n, sizeof *all, by_count_then_key);
    for (i = 0; i < n; i++) printf("%s:%d%c", all[i]->key, all[i]->count, i + 1 < n ? ' ' : '\n');
    /* The key passed in belongs to the entry being removed; table_remove finishes comparing it
       before freeing it. */
    for (i = 0; i < n; i++) table_remove(&t, all[i]->key);
    printf("left %u\n", t.size);
    free(all);
    free(t.slots);

    for (i = 0; i < 200; i++) {
        seed = seed * 1103515245 + 12345;
        root = tree_insert(root, (int)((seed >> 8) % 1000) - 500);
    }
    tree_walk(root, sum_visit, &s);
    printf("tree n=%d sum=%lld last=%d sorted=%d height=%d\n", s.n, s.sum, s.last, s.sorted, tree_height(root));
    tree_free(root);

    for (i = 0; i < 20; i++) nums[i] = (int)((i * 7919u) % 31) - 15;
    qsort(nums, 20, sizeof nums[0], cmp_int_desc);
    for (i = 0; i < 20; i++) printf("%d ", nums[i]);
    printf("\n");
    qsort(words, sizeof words / sizeof *words, sizeof(char *), cmp_str);
    for (i = 0; i < sizeof words / sizeof *words; i++) printf("%s ", words[i]);
    printf("\n");

    head.prev = head.next = &head;
    for (i = 0; i < 6; i++) {
        items[i] = malloc(sizeof(struct dnode));
        strcpy(items[i]->name, words[i]);
        /* Even i goes to the front and odd i to the back, so the items end up in the order 4 2 0 1
           3 5. */
        dl_insert_after(i % 2 ? head.prev : &head, items[i]);
    }
    dl_print("list", &head);
    dl_unlink(items[0]);
    dl_unlink(items[5]);
    dl_insert_after(items[3], items[0]);
    dl_print("moved", &head);
    for (i = 0; i < 6; i++) {
        /* items[5] is already out of the list, and its old prev, items[3], has been freed by now,
           so unlinking it again would write to freed memory. */
        if (i != 5) dl_unlink(items[i]);
        free(items[i]);
    }
    dl_print("empty", &head);
    return 0;
}
