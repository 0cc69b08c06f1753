/* A generic sorting and searching library over void pointers: insertion,
   shell, heap, merge (heap buffer), quick (median of three) and radix sort,
   a generic binary search and a stable sort of records. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Sorts the same pseudo-random ints with five hand-written algorithms and the library's qsort,
   then compares checksums of the results. The generic routines take an element size and a
   compare_fn that returns negative, zero or positive; shell, heap, quick and radix sort work on
   integer arrays directly. bsearch_generic needs input already sorted by the comparator it is
   given, so main searches only after a matching sort. */
typedef int (*compare_fn)(const void *, const void *);

static void swap_bytes(void *a, void *b, size_t size)
{
    unsigned char *p = a, *q = b, t;
    while (size--) {
        t = *p;
        *p++ = *q;
        *q++ = t;
    }
}

static void insertion_sort(void *base, size_t n, size_t size, compare_fn cmp)
{
    char *b = base;
    size_t i, j;
    for (i = 1; i < n; i++)
        for (j = i; j > 0 && cmp(b + (j - 1) * size, b + j * size) > 0; j--) swap_bytes(b + (j - 1) * size, b + j * size, size);
}

static void shell_sort(int *a, int n)
{
    int gap, i, j;
    /* For 1000 elements the gaps are 500, 250, 125, 62, 31, 15, 7, 3, 1; the last pass is a plain
       insertion sort and settles the order. */
    for (gap = n / 2; gap > 0; gap /= 2)
        for (i = gap; i < n; i++) {
            int t = a[i];
            for (j = i; j >= gap && a[j - gap] > t; j -= gap) a[j] = a[j - gap];
            a[j] = t;
        }
}

/* end is the last valid index, not a count. Both subtrees below start must already be heaps. */
static void sift_down(int *a, int start, int end)
{
    int root = start;
    while (root * 2 + 1 <= end) {
        int child = root * 2 + 1, sw = root;
        if (a[sw] < a[child]) sw = child;
        if (child + 1 <= end && a[sw] < a[child + 1]) sw = child + 1;
        if (sw == root) return;
        swap_bytes(&a[root], &a[sw], sizeof(int));
        root = sw;
    }
}

static void heap_sort(int *a, int n)
{
    int start, end;
    /* Starts at the last node with a child, 499 for 1000 elements, and works back so that
       sift_down finds heaps below it. For n = 0 nothing runs. */
    for (start = (n - 2) / 2; start >= 0; start--) sift_down(a, start, n - 1);
    for (end = n - 1; end > 0; end--) {
        swap_bytes(&a[end], &a[0], sizeof(int));
        sift_down(a, 0, end - 1);
    }
}

/* Both halves use tmp in turn, since each call copies its result back before it returns; tmp needs
   room for n elements. */
static void merge_sort_rec(void *base, void *tmp, size_t n, size_t size, compare_fn cmp)
{
    size_t mid = n / 2, i = 0, j = mid, k = 0;
    char *b = base, *t = tmp;
    if (n < 2) return;
    merge_sort_rec(b, t, mid, size, cmp);
    merge_sort_rec(b + mid * size, t, n - mid, size, cmp);
    while (i < mid && j < n) {
        /* The right element goes first only when strictly smaller, so ties keep their order and
           the sort is stable. */
        if (cmp(b + j * size, b + i * size) < 0) memcpy(t + k++ * size, b + j++ * size, size);
        else memcpy(t + k++ * size, b + i++ * size, size);
    }
    while (i < mid) memcpy(t + k++ * size, b + i++ * size, size);
    while (j < n) memcpy(t + k++ * size, b + j++ * size, size);
    memcpy(b, t, n * size);
}

static void merge_sort(void *base, size_t n, size_t size, compare_fn cmp)
{
    void *tmp = malloc(n * size);
    merge_sort_rec(base, tmp, n, size, cmp);
    free(tmp);
}

static int *median3(int *a, int *b, int *c)
{
    if (*a < *b) {
        if (*b < *c) return b;
        return *a < *c ? c : a;
    }
    if (*a < *c) return a;
    return *b < *c ? c : b;
}

/* lo and hi are both inclusive. level grows with recursion and with each turn of the outer loop,
   so *depth records the longest chain of partition steps rather than the call nesting. */
static void quick_sort(int *a, int lo, int hi, int *depth, int level)
{
    while (lo < hi) {
        /* Copied by value, because the swaps below move elements. Being a value from the range, it
           stops both inner scans before they leave it. */
        int pivot = *median3(&a[lo], &a[lo + (hi - lo) / 2], &a[hi]);
        int i = lo, j = hi;
        if (level > *depth) *depth = level;
        while (i <= j) {
            while (a[i] < pivot) i++;
            while (a[j] > pivot) j--;
            if (i <= j) {
                int t = a[i];
                a[i++] = a[j];
                a[j--] = t;
            }
        }
        /* Recursing into the smaller part and looping on the larger keeps the nesting near log2 of
           the length, about 10 calls for 1000 elements. */
        if (j - lo < hi - i) {
            quick_sort(a, lo, j, depth, level + 1);
            lo = i;
        } else {
            quick_sort(a, i, hi, depth, level + 1);
            hi = j;
        }
        level++;
    }
}

static void radix_sort(unsigned int *a, int n)
{
    unsigned int *tmp = malloc(n * sizeof *tmp);
    int shift, i;
    for (shift = 0; shift < 32; shift += 8) {
        int count[257];
        memset(count, 0, sizeof count);
        /* Counting one slot up means that after the sums count[d] is the first index for digit d.
           Digits 2, 0, 2 put digit 0 at index 0 and digit 2 at index 1. */
        for (i = 0; i < n; i++) count[((a[i] >> shift) & 255) + 1]++;
        for (i = 0; i < 256; i++) count[i + 1] += count[i];
        /* Going forward keeps the order of earlier passes among equal digits, which the later
           passes depend on. */
        for (i = 0; i < n; i++) tmp[count[(a[i] >> shift) & 255]++] = a[i];
        memcpy(a, tmp, n * sizeof *a);
    }
    free(tmp);
}

/* Narrows the half-open range from lo to hi and returns null when it is empty. Among equal
   elements it returns whichever it probes first, not necessarily the first in the array. */
static void *bsearch_generic(const void *key, const void *base, size_t n, size_t size, compare_fn cmp, int *probes)
{
    const char *b = base;
    size_t lo = 0, hi = n;
    *probes = 0;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        int c = cmp(key, b + mid * size);
        ++*probes;
        if (c == 0) return (void *)(b + mid * size);
        if (c < 0) hi = mid;
        else lo = mid + 1;
    }
    return 0;
}

static int cmp_int(const void *a, const void *b)
{
    int x = *(const int *)a, y = *(const int *)b;
    /* Compares instead of subtracting, which could overflow for values far apart. */
    return x < y ? -1 : x > y;
}

struct person {
    char name[8];
    int age;
    short order;
};

static int cmp_age(const void *a, const void *b)
{
    return ((const struct person *)a)->age - ((const struct person *)b)->age;
}

static int cmp_name(const void *a, const void *b)
{
    return strcmp(((const struct person *)a)->name, ((const struct person *)b)->name);
}

/* Must not become 0, as the shifts and xors would then yield 0 for good. */
static unsigned int rng_state = 2463534242u;
static unsigned int xorshift(void)
{
    rng_state ^= rng_state << 13;
    rng_state ^= rng_state >> 17;
    rng_state ^= rng_state << 5;
    return rng_state;
}

static unsigned long long checksum(const int *a, int n)
{
    unsigned long long h = 1469598103934665603ULL;
    int i;
    for (i = 0; i < n; i++) h = (h ^ (unsigned int)a[i]) * 1099511628211ULL;
    return h;
}

static int is_sorted(const int *a, int n)
{
    int i;
    for (i = 1; i < n; i++)
        if (a[i - 1] > a[i]) return 0;
    return 1;
}

#define COUNT 1000

int main(void)
{
    static int orig[COUNT], work[COUNT];
    static unsigned int uw[COUNT];
    struct person people[] = { { "ann", 30, 0 }, { "bob", 25, 1 }, { "cid", 30, 2 }, { "dee", 25, 3 },
                               { "eve", 41, 4 }, { "fay", 30, 5 }, { "gus", 19, 6 }, { "hal", 41, 7 } };
    int npeople = (int)(sizeof people / sizeof people[0]);
    int i, depth = 0, probes, key;
    int *hit;
    const char *names[] = { "insertion", "shell", "heap", "merge", "quick", "qsort" };
    unsigned long long sums[6];

    for (i = 0; i < COUNT; i++) orig[i] = (int)(xorshift() % 2001) - 1000;
    for (i = 0; i < 6; i++) {
        memcpy(work, orig, sizeof work);
        switch (i) {
        case 0: insertion_sort(work, COUNT, sizeof(int), cmp_int); break;
        case 1: shell_sort(work, COUNT); break;
        case 2: heap_sort(work, COUNT); break;
        case 3: merge_sort(work, COUNT, sizeof(int), cmp_int); break;
        case 4: quick_sort(work, 0, COUNT - 1, &depth, 1); break;
        default: qsort(work, COUNT, sizeof(int), cmp_int); break;
        }
        sums[i] = checksum(work, COUNT);
        printf("%s sorted=%d min=%d max=%d median=%d same=%d\n", names[i], is_sorted(work, COUNT), work[0],
               work[COUNT - 1], work[COUNT / 2], sums[i] == sums[0]);
    }
    printf("quick depth bounded %d\n", depth < 40);

    /* work still holds the qsort result, so it is in cmp_int order. Halving 1000 elements takes at
       most 10 probes. */
    for (key = -1000; key <= 1000; key += 250) {
        hit = bsearch_generic(&key, work, COUNT, sizeof(int), cmp_int, &probes);
        printf("find %d: %s probes<=11 %d", key, hit ? "yes" : "no", probes <= 11);
        if (hit) printf(" value %d", *hit);
        printf("\n");
    }

    for (i = 0; i < COUNT; i++) uw[i] = xorshift();
    radix_sort(uw, COUNT);
    /* The empty loop stops at the first pair out of order, so i reaches COUNT only for a sorted
       array. */
    for (i = 1; i < COUNT && uw[i - 1] <= uw[i]; i++) ;
    printf("radix sorted %d first<2^24 %d last>=2^31 %d\n", i == COUNT, uw[0] < 16777216u, uw[COUNT - 1] >= 2147483648u);

    /* Equal ages keep their original order: bob 1 before dee 3, then ann 0, cid 2, fay 5. */
    merge_sort(people, npeople, sizeof people[0], cmp_age);
    for (i = 0; i < npeople; i++) printf("%s/%d/%d ", people[i].name, people[i].age, people[i].order);
    printf("\n");
    insertion_sort(people, npeople, sizeof people[0], cmp_name);
    for (i = 0; i < npeople; i++) printf("%s ", people[i].name);
    printf("\n");
    {
        /* cmp_name reads only the name, so the other fields can be 0. After the sort by name eve
           is found at index 4 with age 41. */
        struct person probe = { "eve", 0, 0 };
        struct person *found = bsearch_generic(&probe, people, npeople, sizeof people[0], cmp_name, &probes);
        printf("eve is %d, index %d\n", found ? found->age : -1, found ? (int)(found - people) : -1);
    }
    return 0;
}
