/* Struct copies, nested members, arrays of structs, pointers to arrays,
   function pointers in structs, floating point and the comma operator. */
#include <stdio.h>
/* Passes small records by value, by pointer and by assignment, and prints results cut to int so
   that the output stays exact. The helpers keep no state; main feeds them literals and ends with a
   record size as the exit status. */
struct vec { double x, y; };
struct rect { struct vec min, max; int id; };
struct small { short a; short b; };
struct ops { int (*fn)(int, int); const char *name; };

static int sub(int a, int b) { return a - b; }

struct vec vadd(struct vec a, struct vec b) { struct vec r = {a.x + b.x, a.y + b.y}; return r; }
struct small swap_small(struct small s) { struct small r = {s.b, s.a}; return r; }
double area(const struct rect *r) { return (r->max.x - r->min.x) * (r->max.y - r->min.y); }
float half(float f) { return f / 2; }

int main(void) {
  struct rect r = {{1.0, 2.0}, {4.0, 6.5}, 9};
  struct rect copy;
  copy = r;
  /* Changes the copy alone: r keeps 3 * 4.5 = 13.5, printed as 13, while the copy gives 4 * 4.5 =
     18. */
  copy.max.x += 1;
  printf("area=%d copy=%d id=%d\n", (int)area(&r), (int)area(&copy), copy.id);
  struct vec v = vadd(r.min, r.max);
  printf("v=%d %d\n", (int)v.x, (int)(v.y * 10));
  struct small s = {1, 2};
  s = swap_small(s);
  printf("small=%d %d\n", s.a, s.b);
  struct rect many[3];
  for (int i = 0; i < 3; i++) many[i].id = i * 7;
  printf("many=%d\n", many[2].id + many[1].id);
  int grid[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  int (*row)[4] = grid;
  /* Steps over a whole row of four ints, so (*row)[2] is grid[1][2], which is 7. */
  row++;
  printf("row=%d %d\n", (*row)[2], grid[1][3]);
  struct ops table[2] = {{sub, "sub"}, {0, "none"}};
  printf("%s=%d %s\n", table[0].name, table[0].fn(10, 3), table[1].fn ? "set" : "null");
  int a = 0, b = 0;
  for (a = 0, b = 10; a < b; a++, b--) ;
  printf("a=%d b=%d half=%d\n", a, b, (int)(half(9.0f) * 10));
  double d = 7;
  int cmp = (d > 6.5) + (d == 7.0) * 2 + (d < 0) * 4;
  unsigned u = 17;
  printf("cmp=%d udiv=%d umod=%d shl=%d\n", cmp, u / 5, u % 5, 1 << 10);
  const char *pick = cmp > 2 ? "yes" : "no";
  printf("%s\n", pick);
  /* Two 16-byte vecs and an int make 36, padded to 40 where double is aligned to 8. */
  return (int)sizeof(struct rect);
}
