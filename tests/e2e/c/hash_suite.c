/* Checksums and hashes over the same inputs: CRC-32 from a table built at
   start, Adler-32, FNV-1a in 32 and 64 bits, a 64-bit mixer, SipHash-2-4
   over 64-bit words, and xorshift generators; the results are printed in
   hexadecimal and checked against each other where they must agree. */
#include <stdio.h>
#include <string.h>
#include <stdint.h>

static uint32_t crc_table[256];

/* Must run before crc32_update. Entry n is the effect of shifting byte n through eight steps, low
   bit first, so the update can take a whole byte per lookup. */
static void crc_init(void)
{
    uint32_t n, k, c;
    for (n = 0; n < 256; n++) {
        c = n;
        for (k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[n] = c;
    }
}

/* The inversion on entry undoes the one on exit, so a returned value can be passed back in to
   continue with more data. Start with 0; a zero length returns crc unchanged. */
static uint32_t crc32_update(uint32_t crc, const void *data, size_t len)
{
    const unsigned char *p = data;
    crc = ~crc;
    while (len--) crc = crc_table[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

/* Bit at a time, no table: must agree with the table version. */
static uint32_t crc32_slow(const char *s)
{
    uint32_t crc = 0xFFFFFFFFu;
    int k;
    for (; *s; s++) {
        crc ^= (unsigned char)*s;
        /* 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
           is applied without a branch. */
        for (k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFu;
}

static uint32_t adler32(const char *s)
{
    uint32_t a = 1, b = 0;
    while (*s) {
        /* Reducing at each step keeps both sums below 65536, so they pack into two 16-bit halves.
           The text "a" gives 98 in both, or 0x00620062. */
        a = (a + (unsigned char)*s++) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

static uint32_t fnv1a32(const char *s)
{
    uint32_t h = 2166136261u;
    /* The XOR comes before the multiplication, which is what separates FNV-1a from FNV-1. The
       product wraps modulo 2 to the 32nd, and an empty text returns the starting value. */
    while (*s) { h ^= (unsigned char)*s++; h *= 16777619u; }
    return h;
}

static uint64_t fnv1a64(const char *s)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    while (*s) { h ^= (unsigned char)*s++; h *= 0x100000001b3ULL; }
    return h;
}

/* Each step can be inverted, so distinct inputs give distinct outputs, and 0 maps to 0. */
static uint64_t mix64(uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

/* x must be a 64-bit unsigned value and b from 1 to 63, since b = 0 would shift by 64. Both
   arguments are evaluated more than once. */
#define ROTL(x, b) (uint64_t)(((x) << (b)) | ((x) >> (64 - (b))))
/* Works on variables named v0 to v3 in the function that uses it. */
#define SIPROUND                                                  \
    do {                                                          \
        v0 += v1; v1 = ROTL(v1, 13); v1 ^= v0; v0 = ROTL(v0, 32); \
        v2 += v3; v3 = ROTL(v3, 16); v3 ^= v2;                    \
        v0 += v3; v3 = ROTL(v3, 21); v3 ^= v0;                    \
        v2 += v1; v1 = ROTL(v1, 17); v1 ^= v2; v2 = ROTL(v2, 32); \
    } while (0)

static uint64_t load_le64(const unsigned char *p)
{
    uint64_t v = 0;
    int i;
    /* Starts at the highest byte so that p[0] ends up lowest, whatever the host's byte order or
       the pointer's alignment. Bytes 0 to 7 load as 0x0706050403020100. */
    for (i = 7; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

static uint64_t siphash24(const unsigned char *in, size_t len, uint64_t k0, uint64_t k1)
{
    uint64_t v0 = 0x736f6d6570736575ULL ^ k0, v1 = 0x646f72616e646f6dULL ^ k1;
    uint64_t v2 = 0x6c7967656e657261ULL ^ k0, v3 = 0x7465646279746573ULL ^ k1;
    /* The final block carries the length modulo 256 in its top byte, leaving seven bytes for the
       tail. */
    uint64_t b = (uint64_t)len << 56, m;
    const unsigned char *end = in + len - (len % 8);
    int i;
    for (; in != end; in += 8) {
        m = load_le64(in);
        /* Each word enters v3 before the two rounds and v0 after them; the final block below
           follows the same order. */
        v3 ^= m;
        SIPROUND;
        SIPROUND;
        v0 ^= m;
    }
    /* in now points at the leftover bytes. A length of 43 leaves 3, so the switch enters at case 3
       and falls through to collect in[2], in[1] and in[0]. */
    switch (len & 7) {
    case 7: b |= (uint64_t)in[6] << 48; /* fall through */
    case 6: b |= (uint64_t)in[5] << 40; /* fall through */
    case 5: b |= (uint64_t)in[4] << 32; /* fall through */
    case 4: b |= (uint64_t)in[3] << 24; /* fall through */
    case 3: b |= (uint64_t)in[2] << 16; /* fall through */
    case 2: b |= (uint64_t)in[1] << 8;  /* fall through */
    case 1: b |= (uint64_t)in[0]; break;
    case 0: break;
    }
    v3 ^= b;
    SIPROUND;
    SIPROUND;
    v0 ^= b;
    v2 ^= 0xff;
    for (i = 0; i < 4; i++) SIPROUND;
    return v0 ^ v1 ^ v2 ^ v3;
}

/* The state must never be zero, because shifts and XORs would keep it there. */
static uint64_t xs_state = 88172645463325252ULL;
static uint64_t xorshift64star(void)
{
    xs_state ^= xs_state >> 12;
    xs_state ^= xs_state << 25;
    xs_state ^= xs_state >> 27;
    /* Only the returned value is multiplied; the stored state stays the plain xorshift result. */
    return xs_state * 2685821657736338717ULL;
}

static uint32_t xorshift32(uint32_t *s)
{
    uint32_t x = *s;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return *s = x;
}

static int bit_length(uint64_t v) { int n = 0; while (v) { n++; v >>= 1; } return n; }
/* Zero needs the early return, since the loop waits for a set bit that would never come. */
static int trailing_zeros(uint64_t v) { int n = 0; if (!v) return 64; while (!(v & 1)) { v >>= 1; n++; } return n; }

/* Swaps neighbouring bits, then pairs, nibbles, bytes, 16-bit units and finally the halves, so 1
   becomes 0x8000000000000000. */
static uint64_t reverse_bits(uint64_t v)
{
    v = ((v >> 1) & 0x5555555555555555ULL) | ((v & 0x5555555555555555ULL) << 1);
    v = ((v >> 2) & 0x3333333333333333ULL) | ((v & 0x3333333333333333ULL) << 2);
    v = ((v >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((v & 0x0F0F0F0F0F0F0F0FULL) << 4);
    v = ((v >> 8) & 0x00FF00FF00FF00FFULL) | ((v & 0x00FF00FF00FF00FFULL) << 8);
    v = ((v >> 16) & 0x0000FFFF0000FFFFULL) | ((v & 0x0000FFFF0000FFFFULL) << 16);
    return (v >> 32) | (v << 32);
}

static const char *const inputs[] = {
    "", "a", "abc", "message digest", "The quick brown fox jumps over the lazy dog",
    "123456789", "0123456789abcdef0123456789abcdef!",
};

int main(void)
{
    size_t i;
    int bad = 0;
    unsigned char key_bytes[16];
    uint64_t k0, k1, hist[8];
    uint32_t s32 = 2463534242u;
    crc_init();
    for (i = 0; i < 16; i++) key_bytes[i] = (unsigned char)i;
    k0 = load_le64(key_bytes);
    k1 = load_le64(key_bytes + 8);
    for (i = 0; i < sizeof inputs / sizeof inputs[0]; i++) {
        const char *s = inputs[i];
        size_t n = strlen(s);
        uint32_t c = crc32_update(0, s, n);
        /* The CRC of a text fed in two pieces is that of the whole. */
        uint32_t c2 = crc32_update(crc32_update(0, s, n / 2), s + n / 2, n - n / 2);
        /* The table, the bitwise version and the two-piece run must all agree; a mismatch raises
           the count that becomes the exit status. */
        if (c != crc32_slow(s) || c != c2) bad++;
        printf("%u crc %x adler %x fnv %x fnv64 %llx\n", (unsigned)n, c, adler32(s), fnv1a32(s),
               (unsigned long long)fnv1a64(s));
        printf("  mix %llx sip %llx\n", (unsigned long long)mix64(fnv1a64(s)),
               (unsigned long long)siphash24((const unsigned char *)s, n, k0, k1));
    }
    memset(hist, 0, sizeof hist);
    /* The top three bits select one of the eight buckets. */
    for (i = 0; i < 4000; i++) hist[xorshift64star() >> 61]++;
    printf("xorshift64* buckets");
    for (i = 0; i < 8; i++) printf(" %llu", (unsigned long long)hist[i]);
    printf("\nnext %llx\n", (unsigned long long)xorshift64star());
    for (i = 0; i < 3; i++) printf("xorshift32 %u\n", xorshift32(&s32));
    {
        static const uint64_t probes[] = { 0, 1, 0x80, 0xF000000000000000ULL, 0x0123456789ABCDEFULL, 0xFFFFFFFFFFFFFFFFULL };
        for (i = 0; i < sizeof probes / sizeof probes[0]; i++) {
            uint64_t v = probes[i];
            printf("%llx len %d tz %d rev %llx rot %llx\n", (unsigned long long)v, bit_length(v), trailing_zeros(v),
                   (unsigned long long)reverse_bits(v), (unsigned long long)ROTL(v, 8));
            if (reverse_bits(reverse_bits(v)) != v) bad++;
        }
    }
    printf("bad %d\n", bad);
    return bad;
}
