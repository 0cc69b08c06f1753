/* MD5, SHA-1 and SHA-256 over byte strings, streamed in uneven pieces
   through context records: 32-bit rotations, big- and little-endian word
   packing, round tables, and the results checked against one-shot runs. */
#include <stdio.h>
#include <string.h>
#include <stdint.h>

/* Both macros evaluate their arguments twice and need a 32-bit unsigned x and an n from 1 to 31,
   since n = 0 would shift by the full width. */
#define ROL32(x, n) (((x) << (n)) | ((x) >> (32 - (n))))
#define ROR32(x, n) (((x) >> (n)) | ((x) << (32 - (n))))

/* h is the running state, length the message bytes fed so far, and used the number of bytes
   waiting in block, which is below 64 between calls to feed. */
struct md5 { uint32_t h[4]; uint64_t length; unsigned char block[64]; unsigned used; };
struct sha1 { uint32_t h[5]; uint64_t length; unsigned char block[64]; unsigned used; };
struct sha256 { uint32_t h[8]; uint64_t length; unsigned char block[64]; unsigned used; };

static const uint32_t md5_k[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
/* Each group of 16 steps cycles through four rotation amounts, all between 4 and 23, as ROL32
   requires. */
static const unsigned char md5_r[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

static const uint32_t sha256_k[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

/* The casts come before the shifts because a byte of 0x80 or more, promoted to int, would overflow
   when moved up 24 bits. Building the word from bytes also makes the result independent of the
   host's byte order and alignment. */
static uint32_t load_le32(const unsigned char *p) { return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
static uint32_t load_be32(const unsigned char *p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

/* Mixes one 64-byte block into c->h, working on copies so that the old state is still there to be
   added at the end. */
static void md5_block(struct md5 *c, const unsigned char *p)
{
    uint32_t w[16], a = c->h[0], b = c->h[1], cc = c->h[2], d = c->h[3];
    int i;
    for (i = 0; i < 16; i++) w[i] = load_le32(p + 4 * i);
    for (i = 0; i < 64; i++) {
        uint32_t f, t;
        int g;
        /* The round picks both the mixing function and the order in which message words are read:
           step 17 is in round 1 and reads word (5 * 17 + 1) % 16 = 6. */
        switch (i / 16) {
        case 0: f = (b & cc) | (~b & d); g = i; break;
        case 1: f = (d & b) | (~d & cc); g = (5 * i + 1) % 16; break;
        case 2: f = b ^ cc ^ d; g = (3 * i + 5) % 16; break;
        default: f = cc ^ (b | ~d); g = (7 * i) % 16; break;
        }
        /* The old d has to be saved before the registers move, because it becomes the next a. The
           new b still reads the old a, so a is assigned last. */
        t = d;
        d = cc;
        cc = b;
        b = b + ROL32(a + f + md5_k[i] + w[g], md5_r[i]);
        a = t;
    }
    c->h[0] += a; c->h[1] += b; c->h[2] += cc; c->h[3] += d;
}

static void sha1_block(struct sha1 *c, const unsigned char *p)
{
    uint32_t w[80], a = c->h[0], b = c->h[1], cc = c->h[2], d = c->h[3], e = c->h[4];
    int i;
    for (i = 0; i < 16; i++) w[i] = load_be32(p + 4 * i);
    /* Each new word depends only on earlier ones, so the 16 loaded words can be extended in place,
       starting with w[16] from w[13], w[8], w[2] and w[0]. */
    for (; i < 80; i++) w[i] = ROL32(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    for (i = 0; i < 80; i++) {
        uint32_t f, k, t;
        if (i < 20) { f = (b & cc) | (~b & d); k = 0x5A827999; }
        else if (i < 40) { f = b ^ cc ^ d; k = 0x6ED9EBA1; }
        else if (i < 60) { f = (b & cc) | (b & d) | (cc & d); k = 0x8F1BBCDC; }
        else { f = b ^ cc ^ d; k = 0xCA62C1D6; }
        /* t needs all five old registers, so it is computed before they shift along. */
        t = ROL32(a, 5) + f + e + k + w[i];
        e = d; d = cc; cc = ROL32(b, 30); b = a; a = t;
    }
    c->h[0] += a; c->h[1] += b; c->h[2] += cc; c->h[3] += d; c->h[4] += e;
}

static void sha256_block(struct sha256 *c, const unsigned char *p)
{
    uint32_t w[64], s[8];
    int i;
    for (i = 0; i < 16; i++) w[i] = load_be32(p + 4 * i);
    /* The additions wrap modulo 2^32 by design. The last term of s0 and s1 is a plain shift, not a
       rotation, so its low bits drop out. */
    for (; i < 64; i++) {
        uint32_t s0 = ROR32(w[i - 15], 7) ^ ROR32(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = ROR32(w[i - 2], 17) ^ ROR32(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    memcpy(s, c->h, sizeof s);
    for (i = 0; i < 64; i++) {
        uint32_t S1 = ROR32(s[4], 6) ^ ROR32(s[4], 11) ^ ROR32(s[4], 25);
        uint32_t ch = (s[4] & s[5]) ^ (~s[4] & s[6]);
        uint32_t t1 = s[7] + S1 + ch + sha256_k[i] + w[i];
        uint32_t S0 = ROR32(s[0], 2) ^ ROR32(s[0], 13) ^ ROR32(s[0], 22);
        uint32_t maj = (s[0] & s[1]) ^ (s[0] & s[2]) ^ (s[1] & s[2]);
        /* Moves s[0..6] up to s[1..7]; the ranges overlap, hence memmove. Afterwards s[4] holds
           the old s[3], which is why t1 is added to it, and s[0] is free to be overwritten. */
        memmove(s + 1, s, 7 * sizeof s[0]);
        s[4] += t1;
        s[0] = t1 + S0 + maj;
    }
    for (i = 0; i < 8; i++) c->h[i] += s[i];
}

/* The three contexts share the buffering: a block function and the
   context's buffer fields are passed in. */
typedef void (*block_fn)(void *ctx, const unsigned char *p);

/* Block, used and length must belong to the same context as ctx, because fn updates that context's
   state from the buffer. With 60 bytes waiting and 7 arriving, 4 complete the block, fn runs, and
   3 are left for the next call. */
static void feed(void *ctx, unsigned char *block, unsigned *used, uint64_t *length, block_fn fn, const void *data, size_t n)
{
    const unsigned char *p = data;
    *length += n;
    while (n > 0) {
        size_t take = 64 - *used < n ? 64 - *used : n;
        memcpy(block + *used, p, take);
        *used += (unsigned)take;
        p += take;
        n -= take;
        /* Flushing as soon as the block is full leaves room for at least one more byte, which
           finish needs for its 0x80 marker. */
        if (*used == 64) { fn(ctx, block); *used = 0; }
    }
}

/* Pads the message and runs the last one or two blocks, leaving the digest in the context's h. The
   context must be initialised again before another message. */
static void finish(void *ctx, unsigned char *block, unsigned *used, uint64_t length, block_fn fn, int big_endian)
{
    uint64_t bits = length * 8;
    int i;
    block[(*used)++] = 0x80;
    /* The length takes the last 8 bytes. A 55-byte message ends with used at 56 and fits in one
       block; a 56-byte one reaches 57, so this block is zero-filled and processed and the length
       goes into another. */
    if (*used > 56) {
        memset(block + *used, 0, 64 - *used);
        fn(ctx, block);
        *used = 0;
    }
    memset(block + *used, 0, 56 - *used);
    /* For "abc" the bit count is 24: big-endian order puts it in block[63], little-endian in
       block[56]. */
    for (i = 0; i < 8; i++) block[56 + i] = (unsigned char)(bits >> (big_endian ? 56 - 8 * i : 8 * i));
    fn(ctx, block);
}

/* These adapters give each block function the exact block_fn signature; calling one through a
   pointer with a different parameter type would be undefined. */
static void md5_fn(void *c, const unsigned char *p) { md5_block(c, p); }
static void sha1_fn(void *c, const unsigned char *p) { sha1_block(c, p); }
static void sha256_fn(void *c, const unsigned char *p) { sha256_block(c, p); }

/* The memset also zeroes length and used, which feed only ever advances from their current values. */
static void md5_init(struct md5 *c) { static const uint32_t iv[4] = { 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476 }; memset(c, 0, sizeof *c); memcpy(c->h, iv, sizeof iv); }
static void sha1_init(struct sha1 *c) { static const uint32_t iv[5] = { 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0 }; memset(c, 0, sizeof *c); memcpy(c->h, iv, sizeof iv); }
static void sha256_init(struct sha256 *c)
{
    static const uint32_t iv[8] = { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };
    memset(c, 0, sizeof *c);
    memcpy(c->h, iv, sizeof iv);
}

/* Prints each word's bytes in digest order: lowest byte first for MD5, highest first for the SHA
   digests. */
static void hex_words(const uint32_t *h, int n, int little)
{
    int i, k;
    for (i = 0; i < n; i++)
        for (k = 0; k < 4; k++) {
            unsigned byte = (h[i] >> (little ? 8 * k : 24 - 8 * k)) & 0xFF;
            putchar("0123456789abcdef"[byte >> 4]);
            putchar("0123456789abcdef"[byte & 15]);
        }
}

/* Fills out with 4 MD5 words, 5 SHA-1 words and 8 SHA-256 words, in that order. The piece size
   must not be 0, or the loop would not advance for a non-empty text; an empty text skips the loop
   and is digested from padding alone. */
static void digest_all(const char *text, size_t n, size_t piece, uint32_t out[17])
{
    struct md5 m;
    struct sha1 s1;
    struct sha256 s2;
    size_t at;
    md5_init(&m);
    sha1_init(&s1);
    sha256_init(&s2);
    for (at = 0; at < n; at += piece) {
        /* The last piece may be short: 80 bytes in pieces of 7 give eleven full pieces and one of
           3. */
        size_t k = n - at < piece ? n - at : piece;
        feed(&m, m.block, &m.used, &m.length, md5_fn, text + at, k);
        feed(&s1, s1.block, &s1.used, &s1.length, sha1_fn, text + at, k);
        feed(&s2, s2.block, &s2.used, &s2.length, sha256_fn, text + at, k);
    }
    finish(&m, m.block, &m.used, m.length, md5_fn, 0);
    finish(&s1, s1.block, &s1.used, s1.length, sha1_fn, 1);
    finish(&s2, s2.block, &s2.used, s2.length, sha256_fn, 1);
    memcpy(out, m.h, 16);
    memcpy(out + 4, s1.h, 20);
    memcpy(out + 9, s2.h, 32);
}

int main(void)
{
    static char million[100000];
    static const char *const texts[] = {
        "", "abc", "message digest", "The quick brown fox jumps over the lazy dog",
        "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
        "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
    };
    uint32_t one[17], pieces[17];
    int i, mismatches = 0;
    for (i = 0; i < 6; i++) {
        size_t n = strlen(texts[i]);
        digest_all(texts[i], n, n ? n : 1, one);
        /* 7 does not divide 64, so in the 80-byte text a piece straddles the block boundary: byte
           63 completes one block and the next six start another. */
        digest_all(texts[i], n, 7, pieces);
        if (memcmp(one, pieces, sizeof one) != 0) mismatches++;
        printf("len %u\n md5    ", (unsigned)n);
        hex_words(one, 4, 1);
        printf("\n sha1   ");
        hex_words(one + 4, 5, 0);
        printf("\n sha256 ");
        hex_words(one + 9, 8, 0);
        printf("\n");
    }
    memset(million, 'a', sizeof million);
    /* 4109 is 64 * 64 + 13, so successive pieces start at shifting offsets within a block. This
       run is printed but not compared. */
    digest_all(million, sizeof million, 4096 + 13, one);
    printf("100000 x a\n md5    ");
    hex_words(one, 4, 1);
    printf("\n sha256 ");
    hex_words(one + 9, 8, 0);
    printf("\nmismatches %d\n", mismatches);
    /* The exit status is 0 only if all six texts gave the same digests both ways. */
    return mismatches;
}
