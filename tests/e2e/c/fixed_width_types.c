/* The width-named integer types and their macros in use: a PCG32 generator
   written with UINT64_C constants, Q16.16 fixed-point arithmetic on
   int_fast32_t with int_least64_t products, saturating helpers bounded by
   the limit macros, and the limits in #if, case labels and file-scope
   initializers. */
#include <stdio.h>
#include <stdint.h>
#include <stddef.h>
#include <limits.h>

#if UINTPTR_MAX != UINT64_MAX || PTRDIFF_MAX != INT64_MAX || INTMAX_MAX != INT64_MAX
#error "64-bit pointers expected"
#endif
#if INT_FAST8_MAX != 127 || UINT_LEAST16_MAX != 65535 || WCHAR_MAX != 65535
#error "unexpected narrow limits"
#endif

/* Runs a seeded random generator, Q16.16 arithmetic, saturating helpers and limit constants,
   printing results that are the same on each run. main seeds one pcg32 and passes it to both the
   raw draws and the dice draws, so the dice counts depend on how many raw values were taken first.
   The fix_ functions pass fixed values between them, and print_fix turns them into decimal text. */
struct pcg32 { uint64_t state, inc; };

static uint32_t pcg32_next(struct pcg32 *rng)
{
    /* The output is computed from the old state, while the stored state moves on for the next
       call. */
    uint64_t old = rng->state;
    uint32_t xorshifted, rot;
    rng->state = old * UINT64_C(6364136223846793005) + rng->inc;
    xorshifted = (uint32_t)(((old >> 18u) ^ old) >> 27u);
    rot = (uint32_t)(old >> 59u);
    /* This rotates right by the top five bits of the old state. The mask keeps the left shift at 0
       when rot is 0, where a shift by 32 would be undefined. */
    return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31));
}

static void pcg32_seed(struct pcg32 *rng, uint64_t seed, uint64_t seq)
{
    rng->state = 0U;
    /* Forcing the low bit makes the increment odd, which the generator needs for its full period;
       seq 54 gives 109. */
    rng->inc = (seq << 1u) | 1u;
    pcg32_next(rng);
    /* The seed is added between two steps so that it is mixed into the state before the first
       value is handed out. */
    rng->state += seed;
    pcg32_next(rng);
}

/* Bounded draw without modulo bias. */
static uint32_t pcg32_below(struct pcg32 *rng, uint32_t bound)
{
    /* This is 2^32 modulo bound, computed in 32 bits. For a bound of 6 it is 4, so draws 0 to 3
       are rejected and the rest divide evenly among six results. bound must not be zero. */
    uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        uint32_t r = pcg32_next(rng);
        if (r >= threshold) return r % bound;
    }
}

typedef int_fast32_t fixed;
#define FIX_ONE INT32_C(65536)
#define FIX(n) ((fixed)((n) * FIX_ONE))

/* The product carries 32 fraction bits, so it is formed in 64 bits and shifted back to 16. */
static fixed fix_mul(fixed a, fixed b) { return (fixed)(((int_least64_t)a * b) >> 16); }
static fixed fix_div(fixed a, fixed b) { return (fixed)(((int_least64_t)a << 16) / b); }

static fixed fix_sqrt(fixed x)
{
    /* Shifting by 16 more bits makes the integer root come out in Q16.16: for 2.0, v is 2^33 and
       the root is 92681, printed as 1.4141. x must not be negative. */
    uint_fast64_t v = (uint_fast64_t)x << 16, r = 0, bit = UINT64_C(1) << 62;
    while (bit > v) bit >>= 2;
    while (bit) {
        /* bit is a power of four, and each pass settles one binary digit of the root. */
        if (v >= r + bit) { v -= r + bit; r = (r >> 1) + bit; }
        else r >>= 1;
        bit >>= 2;
    }
    return (fixed)r;
}

static void print_fix(const char *label, fixed v)
{
    int_least64_t whole = v / FIX_ONE;
    /* Widening before the negation lets the lowest 32-bit value be negated. Digits past the fourth
       are dropped, not rounded. */
    int_least64_t frac = ((v < 0 ? -(int_least64_t)v : v) % FIX_ONE) * 10000 / FIX_ONE;
    /* A value such as -0.125 has a whole part of 0, which carries no sign, so the minus is printed
       separately. Single digits keep leading zeros. */
    printf("%s %s%lld.%lld%lld%lld%lld\n", label, v < 0 && whole == 0 ? "-" : "", (long long)whole,
           (long long)(frac / 1000), (long long)(frac / 100 % 10), (long long)(frac / 10 % 10), (long long)(frac % 10));
}

static int16_t saturate16(int_fast32_t v)
{
    if (v > INT16_MAX) return INT16_MAX;
    if (v < INT16_MIN) return INT16_MIN;
    return (int16_t)v;
}

static uint8_t add_sat_u8(uint8_t a, uint8_t b)
{
    /* The sum can reach 510, so it needs more than eight bits: 200 + 100 gives 300 and is capped
       at 255. */
    uint_fast16_t s = (uint_fast16_t)a + b;
    return s > UINT8_MAX ? UINT8_MAX : (uint8_t)s;
}

static const char *classify(int64_t v)
{
    /* All 64 bits must take part in the match; the low 32 bits of INT64_MIN and of 1099511627776
       are zero. */
    switch (v) {
    case INT64_MIN: return "min";
    case INT64_MAX: return "max";
    case 0: return "zero";
    case INT32_MAX: return "int max";
    default: return v < 0 ? "negative" : "positive";
    }
}

static const int64_t edges[] = { INT64_MIN, -1, 0, INT32_MAX, INT64_MAX, INT64_C(1099511627776) };
static const uint_least32_t masks[] = { UINT8_MAX, UINT16_MAX, UINT32_MAX };
static uintmax_t biggest = UINTMAX_MAX;
static int_least8_t smallest = INT_LEAST8_MIN;

int main(void)
{
    struct pcg32 rng;
    int i, counts[6] = { 0 };
    pcg32_seed(&rng, UINT64_C(42), UINT64_C(54));
    printf("pcg32:");
    for (i = 0; i < 6; i++) printf(" %x", pcg32_next(&rng));
    printf("\n");
    for (i = 0; i < 6000; i++) counts[pcg32_below(&rng, 6)]++;
    printf("dice:");
    for (i = 0; i < 6; i++) printf(" %d", counts[i]);
    printf("\n");
    print_fix("3.25*-1.5 =", fix_mul(FIX(3.25), FIX(-1.5)));
    print_fix("10/3 =", fix_div(FIX(10), FIX(3)));
    print_fix("-0.5/4 =", fix_div(-FIX_ONE / 2, FIX(4)));
    print_fix("sqrt 2 =", fix_sqrt(FIX(2)));
    print_fix("sqrt 12345 =", fix_sqrt(FIX(12345)));
    printf("sat16: %d %d %d\n", saturate16(40000), saturate16(-40000), saturate16(-123));
    printf("satu8: %u %u\n", add_sat_u8(200, 100), add_sat_u8(20, 30));
    for (i = 0; i < (int)(sizeof edges / sizeof edges[0]); i++) printf("%lld %s\n", (long long)edges[i], classify(edges[i]));
    printf("masks %x %x %x\n", masks[0], masks[1], masks[2]);
    printf("biggest %llu smallest %d\n", (unsigned long long)biggest, smallest);
    printf("sizes %u %u %u %u %u\n", (unsigned)sizeof(int_fast8_t), (unsigned)sizeof(uint_fast16_t),
           (unsigned)sizeof(int_least32_t), (unsigned)sizeof(uint_fast64_t), (unsigned)sizeof(intmax_t));
    printf("ptrdiff %lld %lld size %llu\n", (long long)PTRDIFF_MIN, (long long)PTRDIFF_MAX, (unsigned long long)SIZE_MAX);
    printf("c-macros %lld %llu %u %d\n", (long long)INT64_C(-5000000000), (unsigned long long)UINT64_C(18000000000000000000),
           UINT32_C(4000000000), INT16_C(-300));
    return 0;
}
