/* Small records returned in registers or memory (float, double, mixed, odd
   sizes), NaN and infinity compares and conversions at the edges. */
#include <stdio.h>
#include <string.h>
#include <math.h>
/* Eight bytes of two floats. Win64 returns a record of exactly 1, 2, 4 or 8 bytes in RAX, so even
   this all-float one comes back in an integer register. */
struct f2 { float a, b; };
struct d2 { double x, y; };
struct mix { char c; double d; };
struct big { int v[7]; };
/* Three bytes is not a register size on Win64, so this tiny record is returned through memory,
   unlike f2. */
struct s3 { char a, b, c; };
static struct f2 mkf2(float a, float b) { struct f2 r; r.a = a; r.b = b; return r; }
static struct d2 mkd2(double x, double y) { struct d2 r = { x, y }; return r; }
static struct d2 addd2(struct d2 p, struct d2 q) { p.x += q.x; p.y += q.y; return p; }
static struct mix mkmix(char c, double d) { struct mix m = { c, d }; return m; }
static struct big mkbig(int k) { struct big b; int i; for (i = 0; i < 7; i++) b.v[i] = k * i; return b; }
/* Two 28-byte records with an int between them. For b = mkbig(3) and c = mkbig(1) each term is 3i
   * 2 - i = 5i, giving 105. */
static int sumbig(struct big b, int scale, struct big c) { int s = 0, i; for (i = 0; i < 7; i++) s += b.v[i] * scale - c.v[i]; return s; }
static struct s3 mks3(int k) { struct s3 r = { (char)k, (char)(k + 1), (char)(k + 2) }; return r; }
/* Prints doubles as integers in thousandths. The cast truncates toward zero: -2.25 gives -2250. */
static long long iv(double d) { return (long long)(d * 1000); }
int main(void) {
  struct f2 f = mkf2(1.5f, -2.25f);
  /* Returned records feed straight into by-value parameters. The inner sum is {-2.5, 4.5}, the
     outer {-1.25, 7.0}. */
  struct d2 d = addd2(mkd2(1.25, 2.5), addd2(mkd2(0.5, 0.5), mkd2(-3, 4)));
  struct mix m = mkmix('z', 6.75);
  struct big b = mkbig(3);
  struct s3 t = mks3(65);
  double nanv = 0.0 / 0.0, inf = 1.0 / 0.0, negz = -0.0;
  volatile double vd = 4294967295.0;
  unsigned long long bigu = 18446744073709551615ULL;
  /* This is -(2^53 + 1), one past what a double holds exactly, so the round trip through double
     yields -9007199254740992. */
  long long sl = -9007199254740993LL;
  /* 2^24 + 1 does not fit a float's 24-bit significand and is stored as 16777216. */
  float ff = 16777217.0f;
  printf("%lld %lld\n", iv(f.a), iv(f.b));
  printf("%lld %lld\n", iv(d.x), iv(d.y));
  printf("%c %lld %d\n", m.c, iv(m.d), (int)sizeof m);
  printf("%d %d\n", sumbig(b, 2, mkbig(1)), mkbig(5).v[6]);
  printf("%c%c%c %d\n", t.a, t.b, t.c, (int)sizeof t);
  printf("%d %d %d %d\n", nanv == nanv, nanv != nanv, nanv < 1.0, nanv > 1.0);
  printf("%d %d %d\n", inf > 1e308, -inf < -1e308, negz == 0.0);
  /* 2^63 is above the signed 64-bit range, so converting it back needs a true unsigned conversion. */
  printf("%u %llu\n", (unsigned)vd, (unsigned long long)(double)(1ULL << 63));
  printf("%lld %lld\n", (long long)(double)(bigu >> 11), (long long)(float)sl);
  printf("%lld %lld\n", (long long)(double)sl, (long long)ff);
  printf("%lld %lld\n", iv(log(10.0)), iv(floor(-2.5)));
  printf("%lld %lld\n", iv(pow(2.0, 10.0)), iv(exp(1.0)));
  printf("%d %d\n", (int)(0.1f + 0.2f == 0.3f), (float)0.1 == 0.1);
  {
    double acc = 0; int i;
    /* 1.0 keeps the division in floating point; 1 / i would be 0 from i = 2 on. */
    for (i = 1; i <= 100; i++) acc += 1.0 / i;
    printf("%lld\n", iv(acc));
    printf("%lld %lld\n", iv((double)(unsigned)3000000000u), iv((double)(int)-3));
    printf("%d %d %d\n", (int)-0.9, (int)(char)(signed char)-1.0, (int)(short)-40000.0 == -40000 ? 1 : 0);
  }
  return 0;
}
