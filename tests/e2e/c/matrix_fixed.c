/* Matrices through multi-dimensional array parameters, 16.16 fixed-point
   arithmetic, an integer Gaussian elimination over rationals and double
   math printed through scaled integers. */
#include <stdio.h>
#include <string.h>

/* Checks integer matrices, 16.16 fixed-point numbers, exact fractions and doubles in turn, with
   main printing each group so that the output can be compared. The matrix helpers write into
   arrays owned by main, and later prints reuse those arrays, so the order of calls matters.
   Fractions pass by value through fr, which keeps them in one normal form that solve relies on
   when it looks for a nonzero pivot. Doubles are printed as integers scaled by a million. */
#define N 4
typedef int fixed;
#define FX_ONE 65536
/* The cast truncates toward zero: FX(1.5) is exactly 98304, while FX(1.1) drops a fraction and
   becomes 72089. */
#define FX(x) ((fixed)((x) * FX_ONE))

/* The product of two 16.16 numbers has 32 fraction bits, so it is formed in 64 bits and shifted
   back by 16. 98304 * -147456 >> 16 gives -221184, which is -3.375. */
static fixed fx_mul(fixed a, fixed b) { return (fixed)(((long long)a * b) >> 16); }
/* Scaling the dividend before dividing keeps 16 fraction bits in the quotient: 1 / 3 gives 21845,
   printed as 0.3333. b must not be zero. */
static fixed fx_div(fixed a, fixed b) { return (fixed)(((long long)a << 16) / b); }

/* Newton's iteration: r is averaged with x / r for a fixed 20 rounds. Starting at x / 2, a root of
   10000 begins at 5000 and first falls by about half a round until it nears 100. */
static fixed fx_sqrt(fixed x)
{
    fixed r = x > FX_ONE ? x / 2 : FX_ONE;
    int i;
    /* Must come before the loop: with x zero, r would halve from 65536 down to 0 in 17 rounds and
       the next round would divide by it. */
    if (x <= 0) return 0;
    for (i = 0; i < 20; i++) r = (r + fx_div(x, r)) / 2;
    return r;
}

static void fx_print(fixed v)
{
    long long scaled = (long long)v * 10000 / FX_ONE;
    /* The sign is printed apart because the whole part of a value such as -0.5 is 0 and would lose
       it. */
    if (scaled < 0) {
        printf("-");
        scaled = -scaled;
    }
    printf("%lld.", scaled / 10000);
    scaled %= 10000;
    /* Printing digit by digit keeps leading zeros, so a remainder of 625 comes out as 0625. */
    printf("%d%d%d%d ", (int)(scaled / 1000), (int)(scaled / 100 % 10), (int)(scaled / 10 % 10), (int)(scaled % 10));
}

/* out must not be the same array as a or b, since their elements are still read after the first
   results are stored. a and b may be the same. */
static void mat_mul(int a[N][N], int b[][N], int out[N][N])
{
    int i, j, k;
    for (i = 0; i < N; i++)
        for (j = 0; j < N; j++) {
            int s = 0;
            for (k = 0; k < N; k++) s += a[i][k] * b[k][j];
            out[i][j] = s;
        }
}

static void mat_transpose(int (*m)[N])
{
    int i, j;
    for (i = 0; i < N; i++)
        for (j = i + 1; j < N; j++) {
            int t = m[i][j];
            m[i][j] = m[j][i];
            m[j][i] = t;
        }
}

/* Expands along row 0: each column's entry, with alternating sign, multiplies the determinant of
   the matrix left without that row and column. sub keeps the full row width N at every depth, and
   its leading n - 1 rows and columns are the ones in use. For a this gives -28, and for a times
   its transpose the square, 784. */
static long long det(int m[N][N], int n)
{
    int sub[N][N];
    long long d = 0;
    int col, sign = 1;
    if (n == 1) return m[0][0];
    for (col = 0; col < n; col++) {
        int i, j, si = 0;
        for (i = 1; i < n; i++) {
            int sj = 0;
            for (j = 0; j < n; j++)
                if (j != col) sub[si][sj++] = m[i][j];
            si++;
        }
        d += sign * m[0][col] * det(sub, n - 1);
        sign = -sign;
    }
    return d;
}

static void mat_print(const char *label, int m[N][N])
{
    int i, j;
    printf("%s:", label);
    for (i = 0; i < N; i++) {
        printf(" [");
        for (j = 0; j < N; j++) {
            if (j) printf(" ");
            printf("%d", m[i][j]);
        }
        printf("]");
    }
    printf("\n");
}

static int trace3(int cube[2][3][3], int layer)
{
    return cube[layer][0][0] + cube[layer][1][1] + cube[layer][2][2];
}

struct frac { long long num, den; };

/* Euclid's algorithm on absolute values, as % would otherwise carry the dividend's sign into the
   result. It returns 0 when both arguments are 0. */
static long long gcd(long long a, long long b)
{
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b) {
        long long t = a % b;
        a = b;
        b = t;
    }
    return a;
}

/* Keeps fractions in lowest terms with the sign in num, so zero with a nonzero denominator becomes
   0/1. fr(6, -4) finds g = 2, flips both signs and returns -3/2. */
static struct frac fr(long long n, long long d)
{
    struct frac r;
    long long g = gcd(n, d);
    if (d < 0) { n = -n; d = -d; }
    if (g == 0) g = 1;
    r.num = n / g;
    r.den = d / g;
    return r;
}

static struct frac fr_sub(struct frac a, struct frac b) { return fr(a.num * b.den - b.num * a.den, a.den * b.den); }
static struct frac fr_mul(struct frac a, struct frac b) { return fr(a.num * b.num, a.den * b.den); }
/* A negative b.num makes the new denominator negative, which fr turns round. b must not be zero. */
static struct frac fr_div(struct frac a, struct frac b) { return fr(a.num * b.den, a.den * b.num); }

/* Gauss-Jordan elimination on three equations, the fourth column holding the right-hand sides. It
   overwrites a and needs a system with one solution, so that a nonzero pivot exists at or below
   row i. */
static void solve(struct frac a[3][4])
{
    int i, j, k;
    for (i = 0; i < 3; i++) {
        int p = i;
        while (a[p][i].num == 0) p++;
        if (p != i) {
            struct frac row[4];
            memcpy(row, a[i], sizeof row);
            memcpy(a[i], a[p], sizeof row);
            memcpy(a[p], row, sizeof row);
        }
        /* Rows above the pivot are cleared as well as those below, so the final loop can read each
           unknown without back substitution. */
        for (j = 0; j < 3; j++) {
            struct frac f;
            if (j == i) continue;
            /* Taken before the inner loop, whose first turn sets a[j][i] to zero. In the first
               system row 1 gets f = -3/2, turning its second entry from -1 into -1 + 3/2 = 1/2. */
            f = fr_div(a[j][i], a[i][i]);
            for (k = i; k < 4; k++) a[j][k] = fr_sub(a[j][k], fr_mul(f, a[i][k]));
        }
    }
    for (i = 0; i < 3; i++) {
        struct frac x = fr_div(a[i][3], a[i][i]);
        printf("x%d = %lld/%lld\n", i, x.num, x.den);
    }
}

/* Horner's rule from the highest coefficient down, with c[0] the constant term. At x = -2 the
   steps are 2, -3.5, 4, -7. An n of 0 gives 0. */
static double poly(const double *c, int n, double x)
{
    double r = 0;
    while (n--) r = r * x + c[n];
    return r;
}

/* Adding half with the sign of v rounds to nearest, where the cast alone would truncate toward
   zero. */
static long long scaled(double v) { return (long long)(v * 1000000.0 + (v < 0 ? -0.5 : 0.5)); }

int main(void)
{
    int a[N][N] = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 }, { 2, 0, 1, 3 }, { 4, 1, 0, 2 } };
    int id[N][N] = { { 1 }, { 0, 1 }, { 0, 0, 1 }, { 0, 0, 0, 1 } };
    int r[N][N], r2[N][N];
    int cube[2][3][3] = { { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } }, { { 9, 8, 7 }, { 6, 5, 4 }, { 3, 2, 1 } } };
    struct frac sys[3][4];
    int coef[3][4] = { { 2, 1, -1, 8 }, { -3, -1, 2, -11 }, { -2, 1, 2, -3 } };
    double c[] = { 1.0, -3.0, 0.5, 2.0 };
    double x, sum = 0.0, h;
    fixed f;
    int i, j;

    mat_mul(a, id, r);
    mat_print("a*id", r);
    mat_mul(a, a, r);
    mat_print("a*a", r);
    /* The transpose works in place, so a copy is used to keep a for the product below. */
    memcpy(r2, a, sizeof a);
    mat_transpose(r2);
    mat_print("a^T", r2);
    mat_mul(a, r2, r);
    mat_print("a*a^T", r);
    printf("det a %lld det a*a^T %lld det id %lld\n", det(a, N), det(r, N), det(id, N));
    printf("traces %d %d size %d %d\n", trace3(cube, 0), trace3(cube, 1), (int)sizeof cube, (int)sizeof cube[1][2]);

    f = FX(2);
    fx_print(fx_sqrt(f));
    fx_print(fx_mul(FX(1.5), FX(-2.25)));
    fx_print(fx_div(FX(1), FX(3)));
    fx_print(fx_div(FX(-7), FX(2)));
    fx_print(fx_sqrt(FX(10000)));
    printf("\n");
    f = FX_ONE;
    for (i = 0; i < 10; i++) f = fx_mul(f, FX(1.1));
    fx_print(f);
    printf("raw %d\n", f);

    for (i = 0; i < 3; i++)
        for (j = 0; j < 4; j++) sys[i][j] = fr(coef[i][j], 1);
    solve(sys);
    /* solve has overwritten sys, so it is rebuilt with rows rotated and column j scaled by (j + 1)
       / 3. The solution changes from 2, 3, -1 to 8, 6, -4/3. */
    for (i = 0; i < 3; i++)
        for (j = 0; j < 4; j++) sys[i][j] = fr(coef[(i + 1) % 3][j] * (j + 1), 3);
    solve(sys);

    for (x = -2.0; x <= 2.0; x += 0.5) printf("%lld ", scaled(poly(c, 4, x)));
    printf("\n");
    /* A power of two is exact in a double, so x reaches 1.0 after 64 steps. A term is the exact
       integral of x squared over its step, and the sum is near 1/3. */
    h = 1.0 / 64;
    for (x = 0; x < 1.0; x += h) sum += h * (x * x + h * x + h * h / 3);
    printf("integral %lld\n", scaled(sum));
    {
        double v = 1.0;
        float fl = 1.0f;
        for (i = 0; i < 30; i++) {
            v *= 1.5;
            /* The double holds 1.5 to the 30th exactly, but a float has too few bits from the 16th
               power on, so the two drift apart. */
            fl *= 1.5f;
        }
        printf("pow %lld %lld %d\n", (long long)v, (long long)fl, (int)(v / fl * 1000));
        printf("trunc %d %d %d %d\n", (int)2.99, (int)-2.99, (int)(unsigned char)200.7, (int)(0.1 + 0.2 == 0.3));
    }
    return 0;
}
