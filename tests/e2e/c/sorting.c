/* Sorting algorithms over integers, records and strings: merge sort with
   a heap buffer, heap sort, shell sort, insertion sort of strings, and a
   stable sort of records checked against qsort. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Fixed-seed generator values fill three arrays of different element types, each sorted by its own
   algorithm. Since the wide and short arrays derive from the int array, their sorted positions
   must agree, which lets main check the three sorts against each other. Strings and records
   follow, with qsort as the reference for the record order. */
static unsigned seed = 12345;
static int next_random(void) { seed = seed * 1103515245u + 12345u; return (int)((seed >> 16) & 0x7FFF); }

/* Both halves share tmp from index 0, because each recursive call has copied its result back
   before the merge starts; tmp needs room for n elements. Taking the left element on ties keeps
   the sort stable. */
static void merge_sort(int *a, int *tmp, int n) {
  if (n < 2) return;
  int h = n / 2;
  merge_sort(a, tmp, h);
  merge_sort(a + h, tmp, n - h);
  int i = 0, j = h, k = 0;
  while (i < h && j < n) tmp[k++] = a[i] <= a[j] ? a[i++] : a[j++];
  while (i < h) tmp[k++] = a[i++];
  while (j < n) tmp[k++] = a[j++];
  memcpy(a, tmp, n * sizeof *a);
}
/* Requires both subtrees of root to be heaps already; n bounds the heap, so the sorted tail beyond
   it stays untouched. */
static void sift(long long *a, int root, int n) {
  for (;;) {
    int child = 2 * root + 1;
    if (child >= n) return;
    if (child + 1 < n && a[child + 1] > a[child]) child++;
    if (a[root] >= a[child]) return;
    long long t = a[root]; a[root] = a[child]; a[child] = t;
    root = child;
  }
}
static void heap_sort(long long *a, int n) {
  /* Starts at the last node with a child: for n = 500 that is 249, whose only child is 499. */
  for (int i = n / 2 - 1; i >= 0; i--) sift(a, i, n);
  for (int end = n - 1; end > 0; end--) {
    long long t = a[0]; a[0] = a[end]; a[end] = t;
    sift(a, 0, end);
  }
}
static void shell_sort(short *a, int n) {
  /* The final gap of 1 is a plain insertion sort, so the result is ordered whatever the earlier
     gaps left. */
  for (int gap = n / 2; gap > 0; gap /= 2)
    for (int i = gap; i < n; i++) {
      short v = a[i];
      int j = i;
      for (; j >= gap && a[j - gap] > v; j -= gap) a[j] = a[j - gap];
      a[j] = v;
    }
}
static void sort_strings(const char **s, int n) {
  for (int i = 1; i < n; i++) {
    const char *v = s[i];
    int j = i - 1;
    while (j >= 0 && strcmp(s[j], v) > 0) { s[j + 1] = s[j]; j--; }
    s[j + 1] = v;
  }
}
struct person { char name[8]; int age; int order; };
static int by_age_then_order(const void *a, const void *b) {
  const struct person *x = a, *y = b;
  if (x->age != y->age) return x->age < y->age ? -1 : 1;
  /* Breaking ties by original position is needed because qsort promises no stability. */
  return x->order - y->order;
}
static void stable_insertion(struct person *p, int n) {
  for (int i = 1; i < n; i++) {
    struct person v = p[i];
    int j = i - 1;
    /* The strict comparison never moves a record past one of equal age, giving dee gus bob eve hal
       ann cy fay. */
    while (j >= 0 && p[j].age > v.age) { p[j + 1] = p[j]; j--; }
    p[j + 1] = v;
  }
}
static unsigned long long checksum(const int *a, int n) {
  unsigned long long h = 1469598103934665603ull;
  /* The unsigned cast keeps negative values from sign-extending into the upper half of h. */
  for (int i = 0; i < n; i++) h = (h ^ (unsigned)a[i]) * 1099511628211ull;
  return h;
}

int main(void) {
  enum { N = 500 };
  int *a = malloc(N * sizeof *a), *b = malloc(N * sizeof *b), *tmp = malloc(N * sizeof *tmp);
  long long *l = malloc(N * sizeof *l);
  short *s = malloc(N * sizeof *s);
  for (int i = 0; i < N; i++) {
    a[i] = b[i] = next_random() - 16000;
    l[i] = (long long)a[i] * 100003;
    s[i] = (short)a[i];
  }
  merge_sort(a, tmp, N);
  heap_sort(l, N);
  shell_sort(s, N);
  int ok = 1;
  for (int i = 1; i < N; i++) ok &= a[i - 1] <= a[i] && l[i - 1] <= l[i] && s[i - 1] <= s[i] && l[i] == a[i] * 100003ll && s[i] == a[i];
  printf("1: %d %d %d %llx\n", ok, a[0], a[N - 1], checksum(a, N));
  const char *words[] = {"pear", "apple", "fig", "banana", "apple", "cherry", "date", "Zebra", "apricot"};
  sort_strings(words, 9);
  for (int i = 0; i < 9; i++) printf("%s ", words[i]);
  printf("\n");
  struct person people[8];
  const char *names[8] = {"ann", "bob", "cy", "dee", "eve", "fay", "gus", "hal"};
  int ages[8] = {30, 25, 30, 20, 25, 30, 20, 25};
  for (int i = 0; i < 8; i++) { strcpy(people[i].name, names[i]); people[i].age = ages[i]; people[i].order = i; }
  struct person copy[8];
  memcpy(copy, people, sizeof people);
  stable_insertion(people, 8);
  qsort(copy, 8, sizeof copy[0], by_age_then_order);
  int same = 1;
  for (int i = 0; i < 8; i++) { printf("%s ", people[i].name); same &= strcmp(people[i].name, copy[i].name) == 0; }
  printf("%d\n", same);
  free(a); free(b); free(tmp); free(l); free(s);
  return 0;
}
