/* Forms of calls and operands: calls through parenthesised, dereferenced
   and address-of designators, index with the array second, arguments of
   calls with no prototype, conditional expressions of records, pointers
   and void, static assertions and block-scope statics of the same name. */
#include <stdio.h>

struct pt { int x, y; };
struct box { long long a, b, c; };
static struct pt origin = {1, 2};
static struct box global_box = {7, 8, 9};
static double half(double v) { return v / 2; }
static int sum3(int a, int b, int c) { return a + b + c; }
static void note(int *where, int v) { *where = v; }
static int takes_float(float f) { return (int)(f * 4); }
static int first_static(void) { static int n = 10; return ++n; }
static int second_static(void) { static int n = 20; return ++n; }

_Static_assert(sizeof(struct pt) == 8, "pt is two ints");

int main(void) {
  printf("1: %d %d %d\n", (sum3)(1, 2, 3), (*sum3)(4, 5, 6), (&sum3)(7, 8, 9));
  printf("2: %d %d\n", (int)((half)(9) * 10), (int)((*half)(5) * 10));
  int arr[4] = {10, 20, 30, 40};
  printf("3: %d %d %d\n", 2[arr], 0[arr] + 3[arr], (1 + 1)[arr]);
  /* Integer arguments to a double parameter convert. */
  printf("4: %d %d\n", (int)(half(7) * 10), takes_float(3));
  /* Conditional expressions of records, pointers and void. */
  struct pt a = {3, 4}, b = {5, 6};
  int choose = 0;
  struct pt c = choose ? a : b;
  struct box local_box = {1, 2, 3};
  struct box d = choose ? local_box : global_box;
  int *p = choose ? &a.x : 0;
  const char *s = choose ? "yes" : "no";
  int target = 0;
  choose ? note(&target, 1) : note(&target, 2);
  printf("5: %d %d %lld %d %s %d\n", c.x, c.y, d.c, p == 0, s, target);
  /* Records copied from file-scope objects. */
  struct pt e = origin;
  struct box f = global_box;
  f.b = 80;
  printf("6: %d %d %lld %lld\n", e.x, e.y, f.b, global_box.b);
  /* Block-scope statics with the same name in different functions. */
  int s1 = first_static(), s2 = second_static(), s3 = first_static();
  printf("7: %d %d %d\n", s1, s2, s3);
  /* Scopes: a for declaration ends with the statement. */
  int i = 100;
  for (int i = 0; i < 2; i++) arr[i] = i;
  printf("8: %d %d %d\n", i, arr[0], arr[1]);
  /* Nested conditionals of mixed arithmetic types. */
  int k = 2;
  double mixed = k > 1 ? 1 : 0.5;
  unsigned um = k > 5 ? 1u : -1;
  printf("9: %d %u %d\n", (int)(mixed * 10), um, (k ? -1 : 1u) > 0);
  return 0;
}
