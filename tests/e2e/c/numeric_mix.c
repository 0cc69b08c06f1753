/* Floating-point work of the kind small programs do: an ASCII Mandelbrot set,
   Newton square roots, Gaussian elimination with partial pivoting on a
   matrix record, Simpson integration through a function pointer, complex
   numbers as records returned by value, and float accumulation that must
   round at every step. Values are printed as scaled integers. */
#include <stdio.h>
#include <math.h>

typedef struct { double re, im; } cplx;

/* Operands and result are copies, so the caller can assign the result back to an operand, as
   escape_time does with z. */
static cplx c_add(cplx a, cplx b) { cplx r = { a.re + b.re, a.im + b.im }; return r; }
static cplx c_mul(cplx a, cplx b) { cplx r = { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re }; return r; }
static double c_abs2(cplx a) { return a.re * a.re + a.im * a.im; }

/* Returns the index of the first step whose squared magnitude exceeds 4, or limit if none does.
   For c = 1, z runs 1, 2, 5 and the result is 2, since exactly 4 doesn't count as escaped.
   Comparing squares avoids a square root. */
static int escape_time(cplx c, int limit)
{
    cplx z = { 0.0, 0.0 };
    int n;
    for (n = 0; n < limit; n++) {
        z = c_add(c_mul(z, z), c);
        if (c_abs2(z) > 4.0) return n;
    }
    return limit;
}

/* The cast truncates, so half is first added away from zero: -2.5 becomes -3. The scaled value
   must fit in long long. */
static long long scaled(double v, double by)
{
    double s = v * by;
    return (long long)(s < 0 ? s - 0.5 : s + 0.5);
}

/* Repeats the Newton step until the estimate stops changing. The limit of 100 ends the loop if
   rounding makes it alternate between two neighbours. */
static double newton_sqrt(double x, int *iterations)
{
    /* prev starts at 0, which differs from the guess for any positive x, so the loop is entered. */
    double g = x > 1.0 ? x / 2.0 : 1.0, prev = 0.0;
    *iterations = 0;
    /* For zero each step would only halve the guess until the limit, so the answer is returned
       directly, with the count already set. */
    if (x == 0.0) return 0.0;
    while (g != prev && *iterations < 100) {
        prev = g;
        g = 0.5 * (g + x / g);
        ++*iterations;
    }
    return g;
}

#define N 4
/* Each row holds N coefficients followed by its right-hand side in column N. */
struct matrix { double m[N][N + 1]; int swaps; };

static double magnitude(double v) { return v < 0 ? -v : v; }

/* Reduces the matrix in place, then solves from the bottom row up. Returns 0 without writing x
   when no usable pivot is left, so callers must check the result before reading x. */
static int solve(struct matrix *a, double x[N])
{
    int col, row, k;
    for (col = 0; col < N; col++) {
        int pivot = col;
        for (row = col + 1; row < N; row++)
            if (magnitude(a->m[row][col]) > magnitude(a->m[pivot][col])) pivot = row;
        /* Even the largest candidate is nearly zero, so the matrix counts as singular and the
           division below is never reached. */
        if (magnitude(a->m[pivot][col]) < 1e-12) return 0;
        if (pivot != col) {
            /* The bound includes N so that the right-hand side moves with its row. */
            for (k = 0; k <= N; k++) {
                double t = a->m[col][k];
                a->m[col][k] = a->m[pivot][k];
                a->m[pivot][k] = t;
            }
            a->swaps++;
        }
        for (row = col + 1; row < N; row++) {
            /* The factor is saved first because the loop's first step, at k = col, overwrites the
               element it is computed from. */
            double f = a->m[row][col] / a->m[col][col];
            for (k = col; k <= N; k++) a->m[row][k] -= f * a->m[col][k];
        }
    }
    /* Runs upward because each row needs the x values of the columns to its right. */
    for (row = N - 1; row >= 0; row--) {
        double s = a->m[row][N];
        for (k = row + 1; k < N; k++) s -= a->m[row][k] * x[k];
        x[row] = s / a->m[row][row];
    }
    return 1;
}

typedef double (*real_fn)(double);
static double square(double x) { return x * x; }
static double cubic(double x) { return x * x * x - 2.0 * x + 1.0; }
static double recip(double x) { return 1.0 / x; }

/* Interior points are weighted 4, 2, 4 and so on, with 1 at both ends; the rule needs a positive,
   even n. It is exact for cubics apart from rounding, so the second job yields 3.75. */
static double simpson(real_fn f, double a, double b, int n)
{
    double h = (b - a) / n, s = f(a) + f(b);
    int i;
    for (i = 1; i < n; i++) s += f(a + i * h) * (i % 2 ? 4.0 : 2.0);
    return s * h / 3.0;
}

int main(void)
{
    static const char shades[] = " .:-=+*#%@";
    int x, y, i;
    for (y = -10; y <= 10; y++) {
        char line[61];
        for (x = 0; x < 60; x++) {
            cplx c;
            int n;
            c.re = -2.2 + x * 0.05;
            c.im = y * 0.1;
            n = escape_time(c, 50);
            /* n % 9 reaches only the first nine shades, which reserves '@' for points that never
               escaped within the limit. */
            line[x] = n >= 50 ? '@' : shades[n % 9];
        }
        line[60] = '\0';
        printf("|%s|\n", line);
    }
    {
        static const double values[] = { 0.0, 0.25, 2.0, 10.0, 12345.678, 1e-6 };
        for (i = 0; i < 6; i++) {
            int it;
            double r = newton_sqrt(values[i], &it);
            printf("sqrt %lld = %lld (iterations %d)\n", scaled(values[i], 1000), scaled(r, 1e9), it);
        }
    }
    {
        struct matrix a = { { { 2, 1, -1, 3, 5 }, { -3, -1, 2, 1, -2 }, { -2, 1, 2, 0, 4 }, { 1, 2, 3, 4, 10 } }, 0 };
        double sol[N];
        if (solve(&a, sol))
            for (i = 0; i < N; i++) printf("x%d = %lld\n", i, scaled(sol[i], 1e6));
        printf("swaps %d\n", a.swaps);
    }
    {
        static const struct { const char *name; real_fn f; double a, b; } jobs[] = {
            { "x^2 0..3", square, 0.0, 3.0 },
            { "x^3-2x+1 -1..2", cubic, -1.0, 2.0 },
            { "1/x 1..e", recip, 1.0, 2.718281828459045 },
        };
        for (i = 0; i < 3; i++)
            printf("%s: %lld\n", jobs[i].name, scaled(simpson(jobs[i].f, jobs[i].a, jobs[i].b, 100), 1e8));
    }
    {
        float f = 0.0f;
        double d = 0.0;
        union { float f; unsigned u; } bits;
        /* Both sums add the same float constant, slightly above 0.1. The double ends near
           100.0000015, while f is rounded to float at every step. */
        for (i = 0; i < 1000; i++) { f += 0.1f; d += 0.1f; }
        bits.f = f;
        printf("float sum %x double sum %lld\n", bits.u, scaled(d, 1e9));
        f = 16777216.0f;
        /* 2^24 + 1 has no float representation and rounds to even, so f stays 16777216. */
        f += 1.0f;
        bits.f = f;
        printf("2^24+1 as float %x %d\n", bits.u, (int)f);
        /* floor goes toward negative infinity, giving -3 and 2, where a plain cast would give -2
           for the first. */
        printf("floor %d %d pow %lld exp/log %lld\n", (int)floor(-2.5), (int)floor(2.5), scaled(pow(2.0, 0.5), 1e9),
               scaled(exp(log(10.0)), 1e9));
    }
    return 0;
}
