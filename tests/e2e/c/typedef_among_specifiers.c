/* typedef may stand among a declaration's specifiers, at file scope and in
   a block: each declarator then names a type. */
#include <stdio.h>
int typedef I;
unsigned long typedef UL, *ULP;
const typedef char C;
struct P { int x, y; };
struct P typedef PT;
I g = 5;
static I sq(I v) { return v * v; }
int main(void) {
  int long typedef L;
  L l = 7;
  UL u = 9;
  ULP up = &u;
  C c = 'z';
  PT p = {1, 2};
  printf("%d %ld %lu %lu %c %d %d %d\n", g, l, u, *up, c, p.x + p.y, sq(3), (int)sizeof(PT));
  return 0;
}
