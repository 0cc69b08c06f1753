/* Floating-point workloads: a Mandelbrot set in characters, Newton and
   bisection root finding, Simpson integration, float/double mixing in
   loops and a tiny 2-D particle simulation, printed through scaled integers. */
#include <stdio.h>
#include <math.h>

/* These routines each run one floating-point kernel, and main prints what they produce. Real
   values pass through milli, which scales by 1000 and rounds halves away from zero, so the output
   holds integers and not printf's floating formats. Newton, bisection and Simpson take the
   function to work on as a pointer, and both root finders are run on f1 so that their results can
   be compared. */
static long long milli(double v) { return (long long)(v * 1000.0 + (v < 0 ? -0.5 : 0.5)); }

static int mandel(double cr, double ci, int limit)
{
    double zr = 0, zi = 0;
    int n = 0;
    /* Stops once the squared magnitude passes 4, so a result equal to limit means the point did
       not escape in time. */
    while (n < limit && zr * zr + zi * zi <= 4.0) {
        double t = zr * zr - zi * zi + cr;
        /* Needs the old zr, which is why the new one waits in t. */
        zi = 2 * zr * zi + ci;
        zr = t;
        n++;
    }
    return n;
}

static double f1(double x) { return x * x * x - 2 * x - 5; }
static double d1(double x) { return 3 * x * x - 2; }
static double f2(double x) { return exp(-x) - x; }
static double f3(double x) { return 1.0 / (1.0 + x * x); }

static double newton(double (*f)(double), double (*df)(double), double x, int *iters)
{
    int i;
    for (i = 0; i < 50; i++) {
        double step = f(x) / df(x);
        x -= step;
        if (step < 1e-12 && step > -1e-12) break;
    }
    *iters = i;
    return x;
}

static double bisect(double (*f)(double), double lo, double hi)
{
    int i;
    for (i = 0; i < 60; i++) {
        double mid = (lo + hi) / 2;
        /* The root must lie between lo and hi with a sign change. Comparing signs serves rising
           and falling functions alike: for f1 on 2..3, f(2) = -1 and f(2.5) = 5.625, so hi becomes
           2.5. */
        if ((f(lo) < 0) == (f(mid) < 0)) lo = mid;
        else hi = mid;
    }
    return (lo + hi) / 2;
}

static double simpson(double (*f)(double), double a, double b, int n)
{
    double h = (b - a) / n, s = f(a) + f(b);
    int i;
    /* Interior weights alternate 4, 2, ..., 4, which needs an even n. */
    for (i = 1; i < n; i++) s += f(a + i * h) * (i % 2 ? 4 : 2);
    return s * h / 3;
}

struct particle { float x, y, vx, vy; };

static void simulate(struct particle *p, int n, int steps, float dt)
{
    int s, i;
    for (s = 0; s < steps; s++)
        for (i = 0; i < n; i++) {
            /* Velocity changes before position, so the first step already moves y by the new
               speed. */
            p[i].vy -= 9.8f * dt;
            p[i].x += p[i].vx * dt;
            p[i].y += p[i].vy * dt;
            if (p[i].y < 0) {
                p[i].y = -p[i].y;
                p[i].vy = -p[i].vy * 0.5f;
            }
            if (p[i].x < 0 || p[i].x > 10) p[i].vx = -p[i].vx;
        }
}

int main(void)
{
    int r, c, it;
    double root;
    struct particle ps[3] = { { 1, 5, 2, 0 }, { 5, 1, -3, 4 }, { 9, 9, 0.5f, -1 } };
    float fsum = 0;
    double dsum = 0;

    for (r = -12; r <= 12; r++) {
        for (c = -39; c <= 20; c++) {
            int n = mandel(c / 20.0, r / 10.0, 200);
            putchar(n >= 200 ? '#' : n > 20 ? '+' : n > 8 ? '.' : ' ');
        }
        putchar('\n');
    }

    /* Kept apart from the printf because argument order is unspecified and it must be set before
       it is read. */
    root = newton(f1, d1, 2.0, &it);
    printf("newton %lld after %d, f=%lld\n", milli(root * 1000), it, milli(f1(root) * 1e6));
    printf("bisect %lld %lld\n", milli(bisect(f1, 2, 3) * 1000), milli(bisect(f2, 0, 1) * 1000));
    printf("simpson %lld %lld\n", milli(simpson(f3, 0, 1, 100) * 4000), milli(simpson(exp, 0, 1, 64) * 1000));

    simulate(ps, 3, 500, 0.01f);
    for (r = 0; r < 3; r++) printf("p%d %lld %lld\n", r, milli(ps[r].x), milli(ps[r].y));

    for (r = 1; r <= 1000; r++) {
        fsum += 1.0f / r;
        dsum += 1.0 / r;
    }
    printf("sums %lld %lld %d\n", milli(fsum), milli(dsum), fsum != dsum);
    {
        float a = 0.1f;
        double b = a;
        /* Widening keeps the float's rounding error, giving 100000001 and not 100000000. */
        int i = (int)(b * 1e9);
        long long ll = (long long)(a * 1e9);
        unsigned u = (unsigned)(2.5e9);
        printf("%d %lld %u %lld\n", i, ll, u, milli(pow(2.0, -3.0)));
        printf("%lld %lld\n", milli(floor(-0.5)), milli(log(exp(2.5))));
    }
    return 0;
}
