/* Sorting, string handling, heap lists and a C library callback. */
#include <stdio.h>
#include <stddef.h>
/* Runs two sorts, a string reversal, a linked list and a matrix product on fixed data, printing
   each result. push hands a heap node to the caller, and main frees the whole list while summing
   it. */
void *malloc(size_t n);
void free(void *p);
void qsort(void *base, size_t count, size_t size, int (*compare)(const void *, const void *));

typedef struct node { int value; struct node *next; } node;

static node *push(node *head, int value) {
  node *n = (node *)malloc(sizeof(node));
  n->value = value;
  n->next = head;
  return n;
}

/* Subtraction gives the right sign only while the difference fits in an int, as it does for 10 to
   50. */
static int by_value(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }

void reverse(char *s) {
  char *e = s;
  while (*e) e++;
  for (e--; s < e; s++, e--) { char t = *s; *s = *e; *e = t; }
}

void bubble(int *v, int n) {
  /* After pass i the largest i + 1 values sit at the end, so the inner loop can stop earlier. */
  for (int i = 0; i < n - 1; i++)
    for (int j = 0; j < n - 1 - i; j++)
      if (v[j] > v[j + 1]) { int t = v[j]; v[j] = v[j + 1]; v[j + 1] = t; }
}

int main(void) {
  int v[8] = {5, 3, 9, 1, 7, 2, 8, 6};
  bubble(v, 8);
  for (int i = 0; i < 8; i++) printf("%d%s", v[i], i < 7 ? "," : "\n");
  int w[5] = {40, 10, 30, 50, 20};
  qsort(w, 5, sizeof(int), by_value);
  printf("qsort=%d %d %d\n", w[0], w[2], w[4]);
  char text[] = "compiler";
  reverse(text);
  printf("%s\n", text);
  node *list = 0;
  for (int i = 1; i <= 5; i++) list = push(list, i * i);
  int total = 0;
  /* next is read before free because the node may not be touched afterwards; the squares add up to
     55. */
  while (list) { node *next = list->next; total += list->value; free(list); list = next; }
  printf("total=%d\n", total);
  int m[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, r[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      r[i][j] = 0;
      for (int k = 0; k < 3; k++) r[i][j] += m[i][k] * m[k][j];
    }
  printf("m2=%d %d %d\n", r[0][0], r[1][1], r[2][2]);
  return 0;
}
