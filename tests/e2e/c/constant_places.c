/* One integer constant expression reader in every constant place: bit-field
   widths written as expressions (a macro's arithmetic, parentheses, sizeof,
   an enumerator, a cast of a floating constant), array bounds, case
   labels, enumerators, _Static_assert and designators, each with a cast
   of a floating constant (C11 6.6p6); and file-scope and static
   objects initialised by arithmetic constant expressions with floating
   operands, converted to the object's type as gcc converts them (a value
   out of the type's range held at its limit). */
#include <stdio.h>

#define BITS 8
enum { W = 5, E = (int)2.5, F = (int)(2.5 * 3), G = (int)-1.75 };

struct widths {
  unsigned a : BITS - 1;
  unsigned b : (3);
  unsigned c : sizeof(char) * 3;
  unsigned d : W;
  int e : (int)4.7;
  unsigned : (int)1.9 - 1;
  unsigned f : 2 + (1.5 > 1);
};

int arr[(int)3.9];
int x = 2.5;
int neg = -2.9;
double third = 1 / 3.0;
float sum = 1 + 2.5f;
int big = 1e20;
int small = -1e20;
unsigned u_negative = -1.0;
unsigned char uc = 300.7;
char sc = 300.7;
_Bool truth = 0.5;
int folded = (int)(2.5 * 2) + 1;
unsigned long long ull = 1.8e19;
long long ll = -9.5e18;
double from_int = 7 / 2;
float half = 1.0f / 2;
int compare = 1.5 > 1 && 2.0 != 2;
double chosen = 1 ? 2 : 3.5;
struct field_init {
  int q : 5;
  double w;
  unsigned r : 3;
} fields = {7.9, 3, 9.5};
int designated[5] = {[(int)1.5] = 10, [(int)(3.2 + 0.9)] = 40};
_Static_assert((int)2.5 == 2, "cast of a floating constant");
_Static_assert(1.5 > 1, "comparison of floating constants");

static int classify(int v) {
  switch (v) {
    case (int)2.5: return 1;
    case (int)(1.5 + 2): return 2;
    case G: return 3;
  }
  return 0;
}

int main(void) {
  struct widths s = {0};
  static int st = 7.7;
  static double sd = (int)7.7 / 2;
  int local_arr[(int)2.2];
  _Static_assert(sizeof local_arr == 2 * sizeof(int), "local bound");
  s.a = 1000;
  s.b = 100;
  s.c = 100;
  s.d = 100;
  s.e = 100;
  s.f = 100;
  printf("a=%u b=%u c=%u d=%u e=%d f=%u size=%d\n", s.a, s.b, s.c, s.d, s.e, s.f, (int)sizeof s);
  printf("arr=%d local_arr=%d\n", (int)(sizeof arr / sizeof arr[0]), (int)(sizeof local_arr / sizeof local_arr[0]));
  printf("x=%d neg=%d big=%d small=%d u_negative=%u uc=%d sc=%d truth=%d folded=%d\n", x, neg, big, small, u_negative,
         uc, sc, truth, folded);
  printf("ull=%llu ll=%lld compare=%d\n", ull, ll, compare);
  printf("third_e9=%lld sum_x10=%d from_int_x10=%d half_x10=%d chosen_x10=%d\n", (long long)(third * 1e9),
         (int)(sum * 10), (int)(from_int * 10), (int)(half * 10), (int)(chosen * 10));
  printf("fields.q=%d fields.w=%d fields.r=%u\n", fields.q, (int)fields.w, fields.r);
  printf("designated=%d,%d,%d,%d,%d\n", designated[0], designated[1], designated[2], designated[3], designated[4]);
  printf("E=%d F=%d G=%d classify=%d,%d,%d,%d\n", E, F, G, classify(2), classify(3), classify(-1), classify(4));
  printf("st=%d sd_x10=%d\n", st, (int)(sd * 10));
  return 0;
}
