/* Arbitrary-precision unsigned arithmetic on base-10000 limbs, factorials,
   powers and a long division, next to 64-bit edge cases. */
#include <stdio.h>
#include <string.h>
#include <limits.h>

#define LIMBS 80
#define BASE 10000

/* Number stored with its lowest limb in d[0]; n counts the limbs in use and is at least 1, even
   for zero. Callers must keep results within LIMBS limbs, 320 decimal digits. */
typedef struct {
    int n;
    unsigned int d[LIMBS];
} big;

static big big_from(unsigned long long v)
{
    big r;
    r.n = 0;
    memset(r.d, 0, sizeof r.d);
    /* The body runs once even for v = 0, which gives zero its one limb. 18446744073709551615
       becomes the limbs 1615, 955, 737, 6744 and 1844. */
    do {
        r.d[r.n++] = (unsigned int)(v % BASE);
        v /= BASE;
    } while (v);
    return r;
}

/* a arrives by value, so the work is done on a copy and the caller has to store the result. */
static big big_mul_small(big a, unsigned int m)
{
    unsigned long long carry = 0;
    int i;
    for (i = 0; i < a.n; i++) {
        unsigned long long cur = (unsigned long long)a.d[i] * m + carry;
        a.d[i] = (unsigned int)(cur % BASE);
        carry = cur / BASE;
    }
    /* A multiplier above BASE can leave a carry of several limbs, hence a loop and not a single
       store. */
    while (carry) {
        a.d[a.n++] = (unsigned int)(carry % BASE);
        carry /= BASE;
    }
    return a;
}

static big big_add(const big *a, const big *b)
{
    big r;
    unsigned int carry = 0;
    int i, n = a->n > b->n ? a->n : b->n;
    memset(&r, 0, sizeof r);
    for (i = 0; i < n; i++) {
        unsigned int s = (i < a->n ? a->d[i] : 0) + (i < b->n ? b->d[i] : 0) + carry;
        r.d[i] = s % BASE;
        carry = s / BASE;
    }
    r.n = n;
    if (carry) r.d[r.n++] = carry;
    return r;
}

static big big_mul(const big *a, const big *b)
{
    big r;
    int i, j;
    memset(&r, 0, sizeof r);
    for (i = 0; i < a->n; i++) {
        unsigned long long carry = 0;
        /* The loop runs on past the end of b until the carry is used up. The sum in cur is at most
           9999 * 9999 + 9999 + 9999 = 99999999, so the carry stays below BASE. */
        for (j = 0; j < b->n || carry; j++) {
            unsigned long long cur = r.d[i + j] + carry + (j < b->n ? (unsigned long long)a->d[i] * b->d[j] : 0);
            r.d[i + j] = (unsigned int)(cur % BASE);
            carry = cur / BASE;
        }
    }
    /* A product has as many limbs as both factors together or one fewer; the trim drops leading
       zero limbs but keeps one. */
    r.n = a->n + b->n;
    while (r.n > 1 && r.d[r.n - 1] == 0) r.n--;
    return r;
}

/* Long division from the highest limb down: the quotient replaces *a and the remainder is
   returned. Since rem is below m, each quotient digit is below BASE and fits its limb. m must not
   be zero. */
static unsigned int big_div_small(big *a, unsigned int m)
{
    unsigned long long rem = 0;
    int i;
    for (i = a->n - 1; i >= 0; i--) {
        unsigned long long cur = a->d[i] + rem * BASE;
        a->d[i] = (unsigned int)(cur / m);
        rem = cur % m;
    }
    while (a->n > 1 && a->d[a->n - 1] == 0) a->n--;
    return (unsigned int)rem;
}

static void big_print(const char *label, const big *a)
{
    char buf[LIMBS * 4 + 1];
    char *p = buf;
    int i;
    for (i = a->n - 1; i >= 0; i--) {
        unsigned int v = a->d[i];
        /* The top limb is printed without leading zeros. Lower limbs need all four digits, or a
           limb of 955 would lose the zero in 0955. */
        if (i == a->n - 1) {
            char tmp[8];
            int k = 0;
            do { tmp[k++] = (char)('0' + v % 10); v /= 10; } while (v);
            while (k) *p++ = tmp[--k];
        } else {
            p[0] = (char)('0' + v / 1000);
            p[1] = (char)('0' + v / 100 % 10);
            p[2] = (char)('0' + v / 10 % 10);
            p[3] = (char)('0' + v % 10);
            p += 4;
        }
    }
    *p = 0;
    printf("%s = %s (%d digits)\n", label, buf, (int)strlen(buf));
}

static void bignums(void)
{
    big f = big_from(1), p, q, s;
    unsigned int i, rem;
    for (i = 2; i <= 50; i++) f = big_mul_small(f, i);
    big_print("50!", &f);
    p = big_from(1);
    for (i = 0; i < 128; i++) p = big_mul_small(p, 2);
    big_print("2^128", &p);
    q = big_from(18446744073709551615ULL);
    s = big_mul(&q, &q);
    big_print("(2^64-1)^2", &s);
    /* With x = 2^64 - 1, x * x + 2x equals (x + 1)^2 - 1, so the sum printed is 2^128 - 1. */
    s = big_add(&s, &q);
    s = big_add(&s, &q);
    big_print("+2(2^64-1)", &s);
    /* f is overwritten with the quotient, so 50! itself is gone afterwards. */
    rem = big_div_small(&f, 9973);
    big_print("50!/9973", &f);
    printf("rem %u\n", rem);
    rem = big_div_small(&p, 3);
    printf("2^128 mod 3 = %u\n", rem);
}

static long long ll_vals[] = { 7, -7, 2147483647LL, -2147483648LL, 4294967296LL, -4294967297LL,
                               9223372036854775807LL };
static int divs[] = { 2, -2, 3, -3, 7, 1000 };

static void signed_edges(void)
{
    unsigned int i, j;
    for (i = 0; i < sizeof ll_vals / sizeof ll_vals[0]; i++) {
        for (j = 0; j < sizeof divs / sizeof divs[0]; j++) {
            long long a = ll_vals[i];
            int b = divs[j];
            printf("%lld/%d=%lld %lld%%%d=%lld  ", a, b, a / b, a, b, a % b);
        }
        printf("\n");
    }
    {
        int a = -7, b = 2;
        printf("int: %d %d %d %d\n", a / b, a % b, -a / -b, a % -b);
        printf("int min: %d %d %d\n", INT_MIN / 2, INT_MIN % 3, INT_MIN / INT_MAX);
        printf("llmin: %lld %lld\n", LLONG_MIN / 2, LLONG_MIN % 10);
    }
}

static void shift_edges(void)
{
    unsigned int u = 1;
    int s = -1;
    unsigned long long ul = 1;
    long long sl = -8;
    int k;
    for (k = 0; k < 64; k += 7) {
        /* volatile makes the program read the shift count at run time, so the shifts are not
           folded into constants. */
        volatile int kk = k;
        printf("%llu %lld ", ul << kk, sl >> kk);
    }
    printf("\n");
    printf("%u %u %d %d\n", u << 31, (u << 31) >> 31, s << 31, (s << 31) >> 31);
    /* The signed shift copies the sign bit and gives -1, while the unsigned one brings in zeros
       and gives 1. */
    printf("%llu %lld %lld\n", ul << 63, (long long)(ul << 63) >> 63, (long long)((ul << 63) >> 63));
    printf("%u %x %X\n", 0xFFFFFFFFu >> 1, 0x80000000u >> 4, ~0u << 8);
    printf("%llx %llX\n", 0xFEDCBA9876543210ULL >> 28, 0x0123456789ABCDEFULL << 12);
}

static void unsigned_edges(void)
{
    unsigned int a = 0, b = 1;
    unsigned long long c = 0;
    unsigned char uc = 250;
    unsigned short us = 65530;
    int i;
    printf("%u %u %llu\n", a - b, UINT_MAX + b, c - 1);
    printf("%d %d\n", a - b > 0, (int)(a - b) < 0);
    printf("%d\n", -1 < (int)0u);
    /* Both counters wrap at their width: 250 + 10 becomes 4 in 8 bits, and 65530 + 30 becomes 24
       in 16 bits. */
    for (i = 0; i < 10; i++) { uc++; us += 3; }
    printf("%u %u\n", uc, us);
    printf("%u %u\n", 3000000000u / 7u, 3000000000u % 7u);
    printf("%llu %llu\n", 18446744073709551615ULL / 10, 18446744073709551615ULL % 10);
    /* The source type decides how the value widens: unsigned int fills with zeros and gives
       4294967295, int copies its sign and gives 18446744073709551615. */
    printf("%lld %llu\n", (long long)(unsigned int)-1, (unsigned long long)(int)-1);
    printf("%d %u\n", (int)(signed char)200, (unsigned)(unsigned char)-56);
    printf("%zu %zu %zu\n", sizeof(long), sizeof(long long), sizeof(big));
    printf("%ld %lu\n", LONG_MAX, ULONG_MAX);
    printf("%o %x %X\n", 511, 48879, 48879);
}

int main(void)
{
    bignums();
    signed_edges();
    shift_edges();
    unsigned_edges();
    return 0;
}
