/* Dates and graphs: day numbers and weekdays of the proleptic Gregorian
   calendar, a month grid, Easter dates; a topological order of tasks with
   cycle detection, union-find with path compression and union by rank, and
   an AVL tree whose rotations are checked by walking it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Several independent exercises share one main: calendar arithmetic, a task ordering, disjoint
   sets and a balanced search tree. The calendar part converts dates to day counts and back, and
   weekdays and month grids build on that count. The graph and set functions work on storage their
   caller supplies, while the tree allocates nodes that the caller must free. Tree insertion also
   adds to a global rotation counter, which main resets between runs. */
struct date { int year; unsigned char month, day; };

static int is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

/* m must be 1 to 12, as it indexes the table directly. */
static int days_in_month(int y, int m)
{
    static const unsigned char lengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && is_leap(y) ? 29 : lengths[m - 1];
}

/* Days since 1970-01-01 (negative before), valid for any year. */
static long long day_number(struct date d)
{
    /* Years are counted from March, which puts the leap day at the end of the year; January and
       February belong to the year before. */
    long long y = d.year - (d.month <= 2);
    /* Division truncates toward zero, so negative years are shifted to round down: -44 gives era
       -1 and year 356 within it. */
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    /* Five months from March span 153 days, and the rounding reproduces the 31 and 30 day pattern.
       January 1 comes out as day 306. */
    long long doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    /* An era has 146097 days, and 719468 moves day 0 to 1970-01-01. That date gives 4 * 146097 +
       135080 - 719468 = 0. */
    return era * 146097 + doe - 719468;
}

/* Inverse of day_number: it undoes the shift, then peels off era, year and month in turn. */
static struct date from_day_number(long long z)
{
    struct date d;
    long long era, doe, yoe, y, doy, mp;
    z += 719468;
    era = (z >= 0 ? z : z - 146096) / 146097;
    doe = z - era * 146097;
    /* The corrections take out the leap days before dividing by 365, so the last day of a leap
       year does not spill into the next. */
    yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    mp = (5 * doy + 2) / 153;
    d.day = (unsigned char)(doy - (153 * mp + 2) / 5 + 1);
    /* mp counts from March, so 10 and 11 are January and February, which also need the year raised
       by one. */
    d.month = (unsigned char)(mp < 10 ? mp + 3 : mp - 9);
    d.year = (int)(y + (d.month <= 2));
    return d;
}

/* Starts at Thursday because day 0, 1970-01-01, was one. */
static const char *const weekday_names[7] = { "Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed" };

static int weekday(struct date d)
{
    long long n = day_number(d) % 7;
    /* The remainder of a negative day number is negative or zero; day -1 becomes 6, Wednesday. */
    return (int)(n < 0 ? n + 7 : n);
}

/* Integer-only Gregorian Easter computation. The last sum holds month and day together: for 2020
   it is 135, and 135 / 31 = 4 with remainder 11 gives April 12. */
static struct date easter(int y)
{
    int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    int m = (a + 11 * h + 22 * l) / 451;
    struct date r;
    r.year = y;
    r.month = (unsigned char)((h + l - 7 * m + 114) / 31);
    r.day = (unsigned char)((h + l - 7 * m + 114) % 31 + 1);
    return r;
}

static void print_month(int y, int m)
{
    struct date first;
    int col, day, n = days_in_month(y, m);
    first.year = y;
    first.month = (unsigned char)m;
    first.day = 1;
    col = (weekday(first) + 4) % 7; /* Monday first */
    printf(" Mo Tu We Th Fr Sa Su\n");
    for (day = 0; day < col; day++) printf("   ");
    for (day = 1; day <= n; day++) {
        if (day < 10) printf("  %d", day);
        else printf(" %d", day);
        /* The check for the last day avoids a blank line when the month ends on a full row. */
        if (++col == 7 && day != n) { printf("\n"); col = 0; }
    }
    printf("\n");
}

/* ---- topological order (Kahn) ---- */
#define TASKS 8
static const char *const task_names[TASKS] = { "fetch", "configure", "compile", "link", "test", "docs", "package", "publish" };

/* Tasks with no unmet predecessor wait in the queue, and taking one releases its successors. Tasks
   on a cycle or behind one never reach zero, so a result below TASKS reveals a cycle. A task
   enters the queue at most once, so TASKS slots are enough. */
static int topo_order(int edges[][2], int edge_count, int *order)
{
    int indegree[TASKS] = { 0 }, queue[TASKS], head = 0, tail = 0, i, done = 0;
    for (i = 0; i < edge_count; i++) indegree[edges[i][1]]++;
    for (i = 0; i < TASKS; i++)
        if (indegree[i] == 0) queue[tail++] = i;
    while (head < tail) {
        int t = queue[head++];
        order[done++] = t;
        for (i = 0; i < edge_count; i++)
            if (edges[i][0] == t && --indegree[edges[i][1]] == 0) queue[tail++] = edges[i][1];
    }
    return done;
}

/* ---- union-find ---- */
struct dsu { int parent[32]; unsigned char rank[32]; int sets; };

static int dsu_find(struct dsu *d, int x)
{
    int root = x;
    while (d->parent[root] != root) root = d->parent[root];
    /* A second pass points the nodes on the path straight at the root, which shortens later
       lookups; next is read before the link is overwritten. */
    while (d->parent[x] != root) { int next = d->parent[x]; d->parent[x] = root; x = next; }
    return root;
}

/* Returns 1 when two sets were joined and 0 when both elements were already together, in which
   case the set count stays as it is. */
static int dsu_union(struct dsu *d, int a, int b)
{
    a = dsu_find(d, a);
    b = dsu_find(d, b);
    if (a == b) return 0;
    /* The root of lower rank goes under the other, so rank grows only when both are equal. */
    if (d->rank[a] < d->rank[b]) { int t = a; a = b; b = t; }
    d->parent[b] = a;
    if (d->rank[a] == d->rank[b]) d->rank[a]++;
    d->sets--;
    return 1;
}

/* ---- AVL tree ---- */
struct avl { int key, height; struct avl *left, *right; };

static int height(const struct avl *n) { return n ? n->height : 0; }
static void update(struct avl *n) { int l = height(n->left), r = height(n->right); n->height = (l > r ? l : r) + 1; }

/* y must have a left child. The caller has to store the returned node, since it replaces y as the
   root of this subtree. */
static struct avl *rotate_right(struct avl *y)
{
    struct avl *x = y->left;
    y->left = x->right;
    x->right = y;
    /* y is now below x, so its height must be settled first. */
    update(y);
    update(x);
    return x;
}

static struct avl *rotate_left(struct avl *x)
{
    struct avl *y = x->right;
    x->right = y->left;
    y->left = x;
    update(x);
    update(y);
    return y;
}

static int rotations;

/* Returns the subtree's root, which a rotation may have changed, so each caller stores it back. A
   key already present changes nothing. */
static struct avl *avl_insert(struct avl *n, int key)
{
    int balance;
    if (!n) {
        n = malloc(sizeof *n);
        n->key = key;
        n->height = 1;
        n->left = n->right = NULL;
        return n;
    }
    if (key < n->key) n->left = avl_insert(n->left, key);
    else if (key > n->key) n->right = avl_insert(n->right, key);
    else return n;
    update(n);
    balance = height(n->left) - height(n->right);
    if (balance > 1) {
        /* The key went into the left child's right side, so one rotation is not enough. Inserting
           3, 1, 2 first turns 1 and 2, then lifts 2 above 3. */
        if (key > n->left->key) { n->left = rotate_left(n->left); rotations++; }
        rotations++;
        return rotate_right(n);
    }
    if (balance < -1) {
        if (key < n->right->key) { n->right = rotate_right(n->right); rotations++; }
        rotations++;
        return rotate_left(n);
    }
    return n;
}

/* Returns the height, or -1 when the tree is unbalanced or out of order. */
static int avl_check(const struct avl *n, long long lo, long long hi, int *count)
{
    int l, r;
    if (!n) return 0;
    /* Bounds are exclusive and tighten on the way down, so a key is checked against all its
       ancestors and duplicates fail too. */
    if (n->key <= lo || n->key >= hi) return -1;
    l = avl_check(n->left, lo, n->key, count);
    r = avl_check(n->right, n->key, hi, count);
    if (l < 0 || r < 0 || l - r > 1 || r - l > 1 || n->height != (l > r ? l : r) + 1) return -1;
    ++*count;
    return n->height;
}

/* Children go first, because their pointers are gone once the node is freed. */
static void avl_free(struct avl *n)
{
    if (!n) return;
    avl_free(n->left);
    avl_free(n->right);
    free(n);
}

int main(void)
{
    static const struct date dates[] = {
        { 1970, 1, 1 }, { 2000, 2, 29 }, { 2026, 12, 13 }, { 1900, 3, 1 }, { 1583, 10, 15 }, { -44, 3, 15 }, { 9999, 12, 31 },
    };
    size_t i;
    for (i = 0; i < sizeof dates / sizeof dates[0]; i++) {
        long long n = day_number(dates[i]);
        struct date back = from_day_number(n);
        printf("%d-%d-%d day %lld %s back %d-%d-%d\n", dates[i].year, dates[i].month, dates[i].day, n,
               weekday_names[weekday(dates[i])], back.year, back.month, back.day);
    }
    printf("days 2000-01-01..2026-12-13: %lld\n", day_number(dates[2]) - day_number((struct date){ 2000, 1, 1 }));
    for (i = 0; i < 6; i++) {
        struct date e = easter(2020 + (int)i * 3);
        printf("easter %d: %d-%d %s\n", e.year, e.month, e.day, weekday_names[weekday(e)]);
    }
    print_month(2026, 2);
    print_month(2024, 9);
    {
        int edges[][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 2, 5 }, { 4, 6 }, { 5, 6 }, { 6, 7 }, { 0, 5 } };
        int order[TASKS], n = topo_order(edges, 9, order), k;
        printf("order:");
        for (k = 0; k < n; k++) printf(" %s", task_names[order[k]]);
        printf(" (%d of %d)\n", n, TASKS);
        /* Replacing 0-5 with 7-1 closes a loop from configure to publish, so only fetch can still
           be ordered. */
        edges[8][0] = 7;
        edges[8][1] = 1;
        n = topo_order(edges, 9, order);
        printf("with a cycle: %d of %d ordered\n", n, TASKS);
    }
    {
        struct dsu d;
        int k, merged = 0;
        static const signed char pairs[][2] = { { 0, 1 }, { 2, 3 }, { 1, 3 }, { 4, 5 }, { 0, 2 }, { 6, 7 }, { 5, 7 }, { 8, 9 }, { 9, 8 }, { 30, 31 } };
        for (k = 0; k < 32; k++) { d.parent[k] = k; d.rank[k] = 0; }
        d.sets = 32;
        /* Two of the ten pairs are already joined, leaving 8 merges and 24 sets. */
        for (k = 0; k < 10; k++) merged += dsu_union(&d, pairs[k][0], pairs[k][1]);
        printf("dsu: %d merges, %d sets, 3~0 %d, 4~6 %d, 0~4 %d\n", merged, d.sets,
               dsu_find(&d, 3) == dsu_find(&d, 0), dsu_find(&d, 4) == dsu_find(&d, 6), dsu_find(&d, 0) == dsu_find(&d, 4));
    }
    {
        struct avl *root = NULL;
        int k, count = 0, h;
        unsigned x = 12345;
        /* Ascending keys always go to the far right, so each imbalance takes a single left
           rotation. */
        for (k = 1; k <= 100; k++) root = avl_insert(root, k);
        h = avl_check(root, -1, 1000000, &count);
        printf("avl ascending: height %d nodes %d rotations %d root %d\n", h, count, rotations, root->key);
        avl_free(root);
        root = NULL;
        rotations = 0;
        count = 0;
        for (k = 0; k < 500; k++) {
            /* Unsigned arithmetic wraps by definition, which keeps the sequence the same on each
               run. Repeated keys add no node, so the count may stay below 500. */
            x = x * 1103515245u + 12345u;
            root = avl_insert(root, (int)(x >> 16) % 1000);
        }
        h = avl_check(root, -1, 1000000, &count);
        printf("avl random: height %d nodes %d rotations %d\n", h, count, rotations);
        avl_free(root);
    }
    return 0;
}
