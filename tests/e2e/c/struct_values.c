/* Records by value: records of many sizes passed and returned, nested
   records and arrays of records, assignment of whole records, records
   inside unions and records that hold arrays. */
#include <stdio.h>
#include <string.h>

/* Sends records of graded sizes through calls, returns, assignments, unions and arrays, and prints
   fields from the far side so that a lost or shifted byte changes a line. The mk functions fill a
   record from one seed, the sum functions take one by value and fold it back to a number, and main
   pairs them up. Later steps change one copy and print both, which shows that the copies are
   independent. */
struct s1 { char a; };
struct s2 { char a, b; };
struct s3 { char a, b, c; };
struct s4 { short a, b; };
struct s5 { char a[5]; };
struct s6 { short a[3]; };
struct s7 { char a[7]; };
struct s8 { int a, b; };
struct s12 { int a, b, c; };
struct s16 { long long a, b; };
struct s24 { double x, y, z; };
struct sf { float x, y; };
struct sd { double v; };

#define SUM1(v) ((v).a)
static struct s1 mk1(int k) { struct s1 r; r.a = k; return r; }
static struct s2 mk2(int k) { struct s2 r = {k, k + 1}; return r; }
static struct s3 mk3(int k) { struct s3 r = {k, k + 1, k + 2}; return r; }
static struct s4 mk4(int k) { struct s4 r = {k, -k}; return r; }
static struct s5 mk5(int k) { struct s5 r; for (int i = 0; i < 5; i++) r.a[i] = k + i; return r; }
static struct s6 mk6(int k) { struct s6 r = {{k, k * 2, k * 3}}; return r; }
static struct s7 mk7(int k) { struct s7 r; for (int i = 0; i < 7; i++) r.a[i] = k * i; return r; }
static struct s8 mk8(int k) { struct s8 r = {k, k * k}; return r; }
static struct s12 mk12(int k) { struct s12 r = {k, k + 10, k + 20}; return r; }
/* The second field keeps its value in the upper half, so sum16 needs all 64 bits back: for 5 it
   adds 5 and (5 << 32) >> 32, giving 10. */
static struct s16 mk16(long long k) { struct s16 r = {k, k << 32}; return r; }
static struct s24 mk24(double k) { struct s24 r = {k, k * 2, k * 3}; return r; }
static struct sf mkf(float k) { struct sf r = {k, k / 2}; return r; }
static struct sd mkd(double k) { struct sd r = {k}; return r; }

static int sum3(struct s3 v) { return v.a + v.b + v.c; }
static int sum5(struct s5 v) { int t = 0; for (int i = 0; i < 5; i++) t += v.a[i]; return t; }
static int sum6(struct s6 v) { return v.a[0] + v.a[1] + v.a[2]; }
static int sum7(struct s7 v) { int t = 0; for (int i = 0; i < 7; i++) t += v.a[i]; return t; }
static long long sum16(struct s16 v) { return v.a + (v.b >> 32); }
static int sum24(struct s24 v) { return (int)(v.x + v.y + v.z); }
static int sumf(struct sf v) { return (int)(v.x * 10 + v.y * 10); }
/* Many record arguments: some in registers, the rest on the stack. */
static int many(struct s1 a, struct s2 b, struct s3 c, struct s4 d, struct s8 e, struct s12 f, struct s24 g, struct sd h) {
  /* Reads the last field of each record. With the arguments main passes this is 1 + 2 + 3 + 4 + 4
     + 23 + 6 + 6 = 49. */
  return a.a + b.b + c.c + d.b + e.b + f.c + (int)g.z + (int)h.v;
}

struct point { int x, y; };
struct rect { struct point lo, hi; char name[8]; };
struct scene { int count; struct rect rects[3]; };
union shape { struct point p; struct rect r; long long raw; };

/* Works on its own copy, so the caller's record keeps its corners: main still gets area 12 for r
   and 56 for the grown one. */
static struct rect grow(struct rect r, int by) {
  r.lo.x -= by; r.lo.y -= by; r.hi.x += by; r.hi.y += by;
  return r;
}
static int area(const struct rect *r) { return (r->hi.x - r->lo.x) * (r->hi.y - r->lo.y); }
static struct scene build(void) {
  struct scene sc;
  /* Zeroes the name bytes that the loop below does not set. */
  memset(&sc, 0, sizeof sc);
  sc.count = 3;
  for (int i = 0; i < 3; i++) {
    sc.rects[i].lo.x = i; sc.rects[i].lo.y = i;
    sc.rects[i].hi.x = i * 3 + 1; sc.rects[i].hi.y = i * 2 + 2;
    sc.rects[i].name[0] = 'r'; sc.rects[i].name[1] = '0' + i; sc.rects[i].name[2] = 0;
  }
  return sc;
}

int main(void) {
  struct s1 r1 = mk1(7);
  struct s2 r2 = mk2(7);
  struct s4 r4 = mk4(7);
  struct s8 r8 = mk8(9);
  struct s12 r12 = mk12(1);
  struct sd rd;
  rd = mkd(8.5);
  printf("1: %d %d %d %d %d\n", r1.a, r2.b, sum3(mk3(7)), r4.b, sum5(mk5(1)));
  printf("2: %d %d %d %d\n", sum6(mk6(2)), sum7(mk7(3)), r8.b, r12.c);
  printf("3: %lld %d %d %d\n", sum16(mk16(5)), sum24(mk24(1.5)), sumf(mkf(3.0f)), (int)rd.v);
  printf("4: %d\n", many(mk1(1), mk2(1), mk3(1), mk4(-4), mk8(2), mk12(3), mk24(2.0), mkd(6.0)));

  struct rect r = {{1, 2}, {4, 6}, "box"};
  struct rect g = grow(r, 2);
  printf("5: %d %d %d %d %s %d %d\n", g.lo.x, g.lo.y, g.hi.x, g.hi.y, g.name, area(&r), area(&g));
  struct rect copy;
  copy = g;
  copy.name[0] = 'B';
  printf("6: %s %s %d\n", g.name, copy.name, copy.hi.y);

  struct scene sc = build();
  struct scene sc2 = sc;
  sc2.rects[1] = sc2.rects[2];
  /* The copied corner is (7, 6). Both stores touch sc2 alone, so sc.rects[1] is still named r1
     while sc2.rects[1] is now r2. */
  sc2.rects[0].lo = sc2.rects[2].hi;
  int total = 0;
  /* The three areas are 2, 9 and 20, so the total is 31. */
  for (int i = 0; i < sc.count; i++) total += area(&sc.rects[i]);
  printf("7: %d %s %s %d %d\n", total, sc2.rects[1].name, sc.rects[1].name, sc2.rects[0].lo.x, sc2.rects[0].lo.y);

  union shape u;
  u.raw = 0;
  /* p lies over r.lo, so these two stores are read back as v.r.lo after the union is copied. */
  u.p.x = 5;
  u.p.y = 6;
  union shape v = u;
  printf("8: %d %d %d\n", v.r.lo.x, v.r.lo.y, (int)sizeof(union shape));
  v.r = r;
  printf("9: %d %s\n", v.p.y, v.r.name);

  /* Arrays of records and pointers into them. */
  struct point pts[5];
  for (int i = 0; i < 5; i++) { pts[i].x = i; pts[i].y = i * i; }
  struct point *pp = pts + 1;
  /* pts[2] takes (3, 9) from pts[3] before the next store sets pts[3].x to 40, so pts[2].x stays
     3. */
  pp[1] = pp[2];
  (pp + 2)->x = 40;
  printf("10: %d %d %d %d %d\n", pts[2].x, pts[2].y, pts[3].x, (int)(pp - pts), (int)((char *)&pts[4] - (char *)pts));
  struct point swap = pts[0];
  pts[0] = pts[4];
  pts[4] = swap;
  printf("11: %d %d %d %d\n", pts[0].x, pts[0].y, pts[4].x, pts[4].y);
  /* Chained assignment of records. */
  struct s12 a, b, c = {1, 2, 3};
  a = b = c;
  /* a was filled before this store, so it keeps 1, as does c. */
  b.a = 9;
  printf("12: %d %d %d %d\n", a.a, a.c, b.a, c.a);
  /* Conditional choice of records. */
  struct s8 x = mk8(2), y = mk8(3);
  int pick = 1;
  struct s8 z = pick ? x : y;
  struct s24 big1 = mk24(1), big2 = mk24(2);
  struct s24 bz = pick ? big2 : big1;
  printf("13: %d %d\n", z.b, (int)bz.z);
  return 0;
}
