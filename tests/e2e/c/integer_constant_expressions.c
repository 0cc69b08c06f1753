/* Integer constant expressions wherever C asks for one: enumerator values,
   case labels (with ?: inside), file-scope and static initializers (casts
   applying to their own operand only: (long long)1 << 40), bit-field
   members and array designators, with the limits of <limits.h>. */
#include <stdio.h>
#include <limits.h>
enum { A = 1 << 2, B = -A, C = sizeof(int) * 2, D = INT_MIN, E = (A > 2 ? 10 : 20) };
long long g1 = LLONG_MIN;
long long g2 = (long long)1 << 40;
unsigned char g3 = (unsigned char)255 + 1;
double g4 = ~0ULL;
int g5 = 2 * 3;
char *g6 = (char *)0;
struct bits { int lo : 4; int hi : 4; } g7 = { 1 + 2, -(1 << 2) };
int arr[] = { [1 + 1] = 5, [A] = 7 };
static int classify(long long v) {
  switch (v) {
    case LLONG_MIN: return 1;
    case INT_MIN: return 2;
    case 'a' + 1: return 3;
    case (A > 3 ? 100 : 200): return 4;
    case sizeof(int): return 5;
  }
  return 0;
}
int main(void) {
  static long long s = (long long)1 << 40;
  printf("%d %d %d %d %d\n", A, B, C, D, E);
  printf("%lld %lld %d %d %d\n", g1, g2, (int)g3, g4 > 1e19, g5);
  printf("%d %d %d %d %d\n", g6 == 0, g7.lo, g7.hi, arr[2], arr[4]);
  printf("%d %d %d %d %d %d\n", classify(LLONG_MIN), classify(INT_MIN), classify('b'), classify(100), classify(4), classify(9));
  printf("%lld\n", s);
  return 0;
}
