/* Qualifiers on an array typedef qualify its elements: const A, with A a
   typedef of int[3], is an array of 3 const int, so a redeclaration that
   spells the element type out names the same type. */
#include <stdio.h>

typedef int A[3];
typedef int M[2][2];
typedef const int CA[3];

extern const A ca;
extern const int ca[3];
const A ca = {1, 2, 3};

extern CA cb;
extern const int cb[3];
const int cb[3] = {4, 5, 6};

extern volatile M vm;
extern volatile int vm[2][2];
volatile int vm[2][2];

extern const int cc[];
extern const A cc;
const int cc[] = {7, 8, 9};

static int sum(const int *p, int n) {
  int s = 0;
  for (int i = 0; i < n; i++) s += p[i];
  return s;
}

int main(void) {
  const A local = {10, 20, 30};
  A plain = {1, 1, 1};
  plain[2] = 5;
  vm[1][1] = 44;
  printf("ca=%d cb=%d cc=%d local=%d plain=%d\n", sum(ca, 3), sum(cb, 3), sum(cc, 3), sum(local, 3), sum(plain, 3));
  printf("sizeof ca=%d sizeof cc=%d sizeof vm=%d vm[1][1]=%d\n", (int)sizeof ca, (int)sizeof cc, (int)sizeof vm,
         vm[1][1]);
  return 0;
}
