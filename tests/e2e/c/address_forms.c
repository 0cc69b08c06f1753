/* Addresses built from a base, a scaled index and a displacement: arrays of
   every element size in globals, locals and through pointers, indexes with
   constant offsets (also negative), two-dimensional arrays, structure
   fields, and pointers that are kept and passed on. */
int printf(const char *format, ...);

char gc[64];
short gs[64];
int gi[64];
long long gl[64];
double gd[16];
int grid[8][12];

struct point { int x; short tag; long long weight; char name[6]; };
struct point points[10];

/* The range is half-open, and each pass also reads p[i - from], an index that starts again at 0. A
   call with 5 and 40 therefore touches p[5] to p[39] and p[0] to p[34]. */
long long sum_range(const long long *p, int from, int to) {
  long long s = 0;
  for (int i = from; i < to; i++) s += p[i] * (i & 3) + p[i - from];
  return s;
}

/* Needs a row and a column on either side, so in the 8 by 12 grid r must stay in 1..6 and c in
   1..10; the call with 6 and 10 reaches the last row and the last column. */
int neighbours(int (*g)[12], int r, int c) {
  return g[r - 1][c] + g[r + 1][c] + g[r][c - 1] + g[r][c + 1];
}

int *advance(int *p, int n) { return p + n; }

int main(void) {
  for (int i = 0; i < 64; i++) {
    gc[i] = (char)(i * 7 - 100);
    /* Only i = 63 leaves the range of a 16-bit short: 33000 becomes -32536. The sum over gs below
       runs from gs[62] down to gs[1] and so does not read it. */
    gs[i] = (short)(i * 1000 - 30000);
    gi[i] = i * i - 500;
    gl[i] = (long long)i * 100000000000LL - 7;
  }
  for (int i = 0; i < 16; i++) gd[i] = i * 0.5;
  int lc = 0, ls = 0, li = 0;
  long long ll = 0;
  for (int i = 1; i < 63; i++) {
    lc += gc[i + 1] - gc[i - 1];
    ls += gs[63 - i] / 16;
    li += gi[i] ^ gi[i - 1];
    ll += gl[i] - gl[i + 1];
  }
  printf("%d %d %d %lld\n", lc, ls, li, ll);
  int local[20];
  unsigned char bytes[40];
  for (int i = 0; i < 20; i++) local[i] = gi[i * 3];
  for (int i = 0; i < 40; i++) bytes[i] = (unsigned char)(250 + i);
  int acc = 0;
  for (int i = 2; i < 18; i++) acc += local[i - 2] * 3 + local[i + 2] - bytes[i * 2 + 1];
  printf("%d %d %d\n", acc, local[19], bytes[39]);
  printf("%lld %lld\n", sum_range(gl, 5, 40), sum_range(gl + 10, 0, 20));
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 12; c++) grid[r][c] = r * 100 + c;
  printf("%d %d\n", neighbours(grid, 3, 4), neighbours(grid, 6, 10));
  for (int i = 0; i < 10; i++) {
    points[i].x = i * 3;
    points[i].tag = (short)(-i);
    points[i].weight = (long long)i << 40;
    points[i].name[i % 6] = (char)('a' + i);
  }
  long long w = 0;
  int tags = 0;
  for (int i = 0; i < 10; i++) {
    /* Shifting right by 38 what was shifted left by 40 leaves i * 4, so w ends at 4 * 45 = 180. */
    w += points[i].weight >> 38;
    tags += points[i].tag * points[9 - i].x;
  }
  printf("%lld %d %c %c\n", w, tags, points[7].name[1], points[3].name[3]);
  struct point local_points[4];
  for (int i = 0; i < 4; i++) {
    local_points[i].x = i + 1;
    local_points[i].weight = -i;
  }
  printf("%d %lld\n", local_points[3].x + local_points[1].x, local_points[2].weight + local_points[3].weight);
  /* p is &gi[10] and q steps back to &gi[7], so q[-2] is gi[5]; the printed values are -400, -451
     and -475. */
  int *p = advance(gi, 10);
  int *q = advance(p, -3);
  printf("%d %d %d\n", *p, q[0], q[-2]);
  double dsum = 0;
  for (int i = 0; i < 16; i++) dsum += gd[15 - i] * i;
  printf("%d\n", (int)dsum);
  char *text = "address";
  int letters = 0;
  for (char *t = text; *t; t++) letters += t[0] == 'd' ? 10 : 1;
  printf("%d\n", letters);
  return 0;
}
