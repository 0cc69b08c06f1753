/* A scalar initializer may stand in one pair of braces, with or without a
   trailing comma, at file scope, in blocks, in aggregates and in compound
   literals. */
#include <stdio.h>

int g = {7};
static double gd = {2.5};
int *gp = {&g};
const char *gs = {"text"};
struct pair { int a; long long b; };
struct pair gpair = {{1}, {2,}};
int garr[3] = {{10}, {20}, 30};
char gc = {'z',};

int main(void) {
  int x = {1};
  long long big = {1LL << 40};
  char c = {'a'};
  unsigned char u = {300 & 0xFF,};
  float f = {1.5f};
  int *p = {&x};
  static int counter = {41};
  int arr[2] = {{3}, {4}};
  struct pair s = {{5}, {6}};
  struct pair list[2] = {{{7}, {8}}, {9, {10}}};
  int y = (int){12};
  int sum = 0;
  for (int i = {0}; i < 3; ++i) sum += garr[i];
  printf("%d %lld %c %u %d %d\n", x, big, c, u, (int)(f * 2), *p);
  printf("%d %d %d %s %c %d\n", g, (int)(gd * 2), *gp, gs, gc, counter + 1);
  printf("%d %d %d %d %d\n", arr[0] + arr[1], (int)(s.a + s.b), (int)(gpair.a + gpair.b), sum, y);
  printf("%d %d %d %d\n", list[0].a, (int)list[0].b, list[1].a, (int)list[1].b);
  return 0;
}
