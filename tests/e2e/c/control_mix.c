/* Control flow and function-level state: a dense switch with default in the
   middle and fall-through, labelled gotos out of nested loops, deep
   recursion, static locals, function-pointer tables and chained struct
   returns, ending with a non-zero exit status through exit(). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Exercises jumps, recursion, persistent locals, calls through pointers and structs passed by
   value, with main printing each result. The helpers are mostly independent of one another, but
   counter and next_name keep state between calls, so their output depends on how often they have
   run. pick and fold work together: one maps a character to a function, the other applies it
   across an array. The vector computed near the end of main also decides the exit status. */
static const char *classify(int c)
{
    switch (c) {
    case 0: return "zero";
    case 1:
    case 2:
    case 3: return "small";
    /* c becomes 15 before falling through, so 10 and 15 both give "fifteen-ish". */
    case 10: c += 5; /* fall through */
    case 15: return c == 15 ? "fifteen-ish" : "fifteen";
    default: return "other";
    case -1: return "minus-one";
    case 100: break;
    case 'A': return "letter A";
    case 0x7FFFFFFF: return "int max";
    case -2147483648: return "int min";
    }
    return "hundred";
}

static int weekday_code(int d)
{
    int r = 0;
    switch (d % 7) {
    /* Taken only when no label matches, despite standing first. Remainders 1 to 4 collect 1000 +
       100 + 10 = 1110, 6 gives 110 and 5 gives 10. */
    default:
        r += 1000;
    case 6:
        r += 100;
    case 5:
        r += 10;
        break;
    case 0:
        r = -1;
    }
    return r;
}

/* These labels all have zero in their low 32 bits, so they can be told apart only by comparing the
   full 64-bit value. */
static long long switch_ll(long long v)
{
    switch (v) {
    case 4294967296LL: return 1;
    case -4294967296LL: return 2;
    case 0: return 3;
    case 1099511627776LL: return 4;
    }
    return 0;
}

/* Scans row by row and stops at the first pair in one row that adds up to target. Row and column
   are packed into *ri; without a match both outputs keep their old values. */
static int find_pair(int m[][5], int rows, int target, int *ri, int *rj)
{
    int i, j, k;
    for (i = 0; i < rows; i++)
        for (j = 0; j < 5; j++)
            for (k = j + 1; k < 5; k++)
                if (m[i][j] + m[i][k] == target) {
                    *ri = i * 10 + j;
                    *rj = k;
                    /* A break would leave only the innermost of the three loops. */
                    goto found;
                }
    return 0;
found:
    return 1;
}

static int goto_loop(int n)
{
    int acc = 0, i = 0;
again:
    if (i >= n) goto done;
    if (i % 3 == 0) {
        /* Needed before jumping back, or the same multiple of 3 would be tested forever. For n =
           10 the sum is 1+2+4+5+7+8 = 27. */
        i++;
        goto again;
    }
    acc += i;
    i++;
    goto again;
done:
    return acc;
}

static unsigned int ackermann(unsigned int m, unsigned int n)
{
    if (m == 0) return n + 1;
    if (n == 0) return ackermann(m - 1, 1);
    return ackermann(m - 1, ackermann(m, n - 1));
}

static int depth(int n)
{
    volatile char pad[64];
    pad[n % 64] = (char)n;
    if (n == 0) return 0;
    /* Checks after the inner calls return that this frame's byte survived. Each damaged frame
       would add 1, so an intact run returns exactly n. */
    return 1 + depth(n - 1) + (pad[n % 64] != (char)n);
}

static int counter(void)
{
    static int calls;
    static int history[4] = { 9, 9, 9, 9 };
    /* Overwrites the oldest of four slots. The first call returns 100 + 0 + 9 + 9 + 9 = 127, the
       fifth 500 + 4 + 1 + 2 + 3 = 510. */
    history[calls % 4] = calls;
    calls++;
    return calls * 100 + history[0] + history[1] + history[2] + history[3];
}

static const char *next_name(void)
{
    static const char *names[] = { "alpha", "beta", "gamma" };
    static int i = 0;
    const char *r = names[i];
    i = (i + 1) % 3;
    return r;
}

typedef int (*binop)(int, int);
static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
static int mul(int a, int b) { return a * b; }
static int maxi(int a, int b) { return a > b ? a : b; }

/* Must stay in the same order as op_names, since pick uses a character's position there as the
   index here. */
static binop ops[] = { add, sub, mul, maxi };
static const char op_names[] = "+-*M";

static binop pick(char c)
{
    const char *p = strchr(op_names, c);
    return p ? ops[p - op_names] : 0;
}

static int fold(const int *v, int n, binop f, int init)
{
    int i;
    for (i = 0; i < n; i++) init = f(init, v[i]);
    return init;
}

struct vec { int x, y, z; };
struct pair { struct vec a, b; long long tag; };

static struct vec vadd(struct vec a, struct vec b)
{
    struct vec r;
    r.x = a.x + b.x;
    r.y = a.y + b.y;
    r.z = a.z + b.z;
    return r;
}

/* Works on its own copy of a, so the caller's vector is unchanged. */
static struct vec vscale(struct vec a, int k)
{
    a.x *= k;
    a.y *= k;
    a.z *= k;
    return a;
}

static struct vec vmake(int x, int y, int z)
{
    struct vec v = { x, y, z };
    return v;
}

static struct pair pmake(struct vec a, struct vec b)
{
    struct pair p;
    p.a = a;
    p.b = b;
    /* The cast makes the product 64-bit; 7 * 1000000000 would not fit in an int. */
    p.tag = (long long)a.x * 1000000000LL + b.z;
    return p;
}

static struct pair pswap(struct pair p)
{
    struct vec t = p.a;
    p.a = p.b;
    p.b = t;
    p.tag = -p.tag;
    return p;
}

/* Compacts the string in place; w never passes r, so no unread character is overwritten. *pp is
   left at the new terminator, which lets the caller work out the length. */
static void strip_char(char **pp, char c)
{
    char *r = *pp, *w = *pp;
    while (*r) {
        if (*r != c) *w++ = *r;
        r++;
    }
    *w = 0;
    *pp = w;
}

/* Shifts one place left and puts the saved first pointer last; n must be at least 1. */
static void rotate_ptrs(const char **a, int n)
{
    const char *first = a[0];
    const char **p;
    for (p = a; p < a + n - 1; p++) *p = p[1];
    *p = first;
}

int main(void)
{
    int probes[] = { 0, 2, 10, 15, -1, 100, 65, 2147483647, -2147483647 - 1, 7 };
    int m[3][5] = { { 1, 2, 3, 4, 5 }, { 10, 20, 30, 40, 50 }, { 7, 14, 21, 28, 35 } };
    int i, ri = -1, rj = -1;
    int vals[] = { 3, -4, 5, 9, -2 };
    const char *seq = "+-*M";
    char buf[] = "a-b-c--d";
    char *end = buf;
    const char *ring[] = { "one", "two", "three", "four" };
    struct vec v;
    struct pair pr;

    for (i = 0; i < (int)(sizeof probes / sizeof probes[0]); i++) printf("%d:%s ", probes[i], classify(probes[i]));
    printf("\n");
    for (i = 0; i < 8; i++) printf("%d ", weekday_code(i));
    printf("\n");
    printf("%lld %lld %lld %lld %lld\n", switch_ll(4294967296LL), switch_ll(-4294967296LL), switch_ll(0),
           switch_ll(1099511627776LL), switch_ll(5));

    printf("pair %d", find_pair(m, 3, 49, &ri, &rj));
    /* Printed by a separate call because argument evaluation order is unspecified, and ri and rj
       might be read before find_pair sets them. The match is 14 + 35, giving 21 and 4. */
    printf(" %d %d", ri, rj);
    printf(" none %d\n", find_pair(m, 3, 1000, &ri, &rj));
    printf("goto %d %d %d\n", goto_loop(0), goto_loop(10), goto_loop(100));

    printf("ack %u %u %u\n", ackermann(1, 5), ackermann(2, 3), ackermann(3, 3));
    printf("depth %d\n", depth(5000));

    for (i = 0; i < 6; i++) printf("%d ", counter());
    printf("\n");
    for (i = 0; i < 5; i++) printf("%s ", next_name());
    printf("\n");

    while (*seq) {
        binop f = pick(*seq);
        /* A product has to start from 1, since 0 would wipe it out. */
        printf("fold %c = %d\n", *seq, fold(vals, 5, f, *seq == '*' ? 1 : 0));
        seq++;
    }
    printf("table %d %d\n", ops[2](6, 7), (*ops[1])(6, 7));
    printf("missing %d\n", pick('/') == 0);

    v = vadd(vscale(vmake(1, 2, 3), 3), vadd(vmake(10, 20, 30), vmake(-1, -1, -1)));
    printf("vec %d %d %d\n", v.x, v.y, v.z);
    pr = pswap(pmake(vmake(7, 8, 9), vscale(v, -1)));
    printf("pair %d %d %d / %d %d %d tag %lld\n", pr.a.x, pr.a.y, pr.a.z, pr.b.x, pr.b.y, pr.b.z, pr.tag);
    printf("chain %d\n", vadd(vmake(1, 1, 1), pswap(pr).a).y);

    strip_char(&end, '-');
    printf("strip %s %d\n", buf, (int)(end - buf));
    rotate_ptrs(ring, 4);
    rotate_ptrs(ring, 4);
    printf("ring %s %s %s %s\n", ring[0], ring[1], ring[2], ring[3]);

    /* v.x is 3 + 10 - 1 = 12, so the program exits with status 12. */
    if (v.x > 0) exit(v.x % 50);
    return 0;
}
