/* Lossless coders round-tripping the same texts: Huffman codes built with a
   heap of node indices and written to a bit stream, LZW with a dictionary
   kept as a trie of child links, run-length coding, and base64 of the
   results. Every coder's output is decoded again and compared. */
#include <stdio.h>
#include <string.h>
#include <stdlib.h>

/* ---- bit stream ---- */
struct bits { unsigned char *data; size_t bit_len, cap; };

/* Appends one bit, filling each byte from its top bit down: with bit_len 10 the bit goes to byte 1
   under mask 0x20. bit_len counts bits while cap counts bytes, hence the division by 8. */
static void put_bit(struct bits *b, int bit)
{
    if (b->bit_len / 8 >= b->cap) {
        b->cap = b->cap ? b->cap * 2 : 16;
        b->data = realloc(b->data, b->cap);
        /* Clears only the new bytes: all 16 after the first allocation, where the offset factor is
           0, and the upper half after a doubling, so bits already written survive. */
        memset(b->data + b->cap / 2 * (b->cap > 16), 0, b->cap - b->cap / 2 * (b->cap > 16));
    }
    if (bit) b->data[b->bit_len / 8] |= (unsigned char)(0x80 >> (b->bit_len % 8));
    else b->data[b->bit_len / 8] &= (unsigned char)~(0x80 >> (b->bit_len % 8));
    b->bit_len++;
}

/* Mirrors put_bit's top-bit-first order. There is no bounds check, so i must be below bit_len. */
static int get_bit(const struct bits *b, size_t i) { return (b->data[i / 8] >> (7 - i % 8)) & 1; }

/* ---- Huffman ---- */
struct hnode { unsigned long weight; int left, right; int symbol; };
/* 256 leaves need at most 255 merged nodes, hence 511. A code string holds at most 31 digits and
   its terminator; a length of 0 marks a byte absent from the text. */
struct huffman { struct hnode nodes[511]; int count, root; char codes[256][32]; int lengths[256]; };

/* Breaks equal weights by node index, so the order is total and the same text always gives the
   same tree and codes. */
static int heap_less(const struct huffman *h, int a, int b)
{
    if (h->nodes[a].weight != h->nodes[b].weight) return h->nodes[a].weight < h->nodes[b].weight;
    return a < b;
}

/* Restores the heap below i, assuming both subtrees are already heaps. The second test compares
   against m, not i, so the smaller child moves up. */
static void sift_down(const struct huffman *h, int *heap, int n, int i)
{
    for (;;) {
        int l = 2 * i + 1, r = l + 1, m = i, t;
        if (l < n && heap_less(h, heap[l], heap[m])) m = l;
        if (r < n && heap_less(h, heap[r], heap[m])) m = r;
        if (m == i) return;
        t = heap[i]; heap[i] = heap[m]; heap[m] = t;
        i = m;
    }
}

/* Walks the tree depth first with one shared prefix buffer; each level rewrites only its own
   digit, so the left subtree must be finished before that digit becomes '1'. */
static void assign_codes(struct huffman *h, int node, char *prefix, int depth)
{
    const struct hnode *n = &h->nodes[node];
    if (n->symbol >= 0) {
        /* A text with one distinct byte has a leaf as root; it gets the code "0" rather than an
           empty one, and huffman_roundtrip counts that bit when decoding. */
        if (depth == 0) prefix[depth++] = '0';
        prefix[depth] = '\0';
        strcpy(h->codes[n->symbol], prefix);
        h->lengths[n->symbol] = depth;
        return;
    }
    prefix[depth] = '0';
    assign_codes(h, n->left, prefix, depth + 1);
    prefix[depth] = '1';
    assign_codes(h, n->right, prefix, depth + 1);
}

/* Needs n > 0, since an empty text leaves no root in the heap. For "abracadabra" the codes become
   a=0, c=100, d=101, b=110, r=111, which is 23 bits in all. */
static void huffman_build(struct huffman *h, const unsigned char *text, size_t n)
{
    unsigned long freq[256] = { 0 };
    int heap[256], size = 0, i;
    char prefix[32];
    memset(h, 0, sizeof *h);
    while (n--) freq[*text++]++;
    for (i = 0; i < 256; i++)
        if (freq[i]) {
            struct hnode *node = &h->nodes[h->count];
            node->weight = freq[i];
            node->left = node->right = -1;
            node->symbol = i;
            heap[size++] = h->count++;
        }
    /* Heapifies bottom up from the last node that has a child. */
    for (i = size / 2 - 1; i >= 0; i--) sift_down(h, heap, size, i);
    while (size > 1) {
        int a = heap[0], b;
        struct hnode *parent;
        heap[0] = heap[--size];
        sift_down(h, heap, size, 0);
        b = heap[0];
        parent = &h->nodes[h->count];
        parent->weight = h->nodes[a].weight + h->nodes[b].weight;
        parent->left = a;
        parent->right = b;
        parent->symbol = -1;
        /* The parent takes b's place at the top instead of a pop and a push, so each round shrinks
           the heap by one. */
        heap[0] = h->count++;
        sift_down(h, heap, size, 0);
    }
    h->root = heap[0];
    assign_codes(h, h->root, prefix, 0);
}

/* Encodes into a temporary stream, decodes n symbols back into out and returns the number of bits
   read. The comparison with the text is left to the caller. */
static size_t huffman_roundtrip(const struct huffman *h, const unsigned char *text, size_t n, unsigned char *out)
{
    struct bits b = { NULL, 0, 0 };
    size_t i, produced = 0, at = 0;
    for (i = 0; i < n; i++) {
        const char *c;
        for (c = h->codes[text[i]]; *c; c++) put_bit(&b, *c == '1');
    }
    while (produced < n) {
        int node = h->root;
        if (h->nodes[node].symbol >= 0) at++;
        while (h->nodes[node].symbol < 0) node = get_bit(&b, at++) ? h->nodes[node].right : h->nodes[node].left;
        out[produced++] = (unsigned char)h->nodes[node].symbol;
    }
    free(b.data);
    return at;
}

/* ---- LZW over a trie: child[code][byte] is the code of code+byte ---- */
#define LZW_MAX 4096
/* 0 can mean "no child" because new codes start at 256. */
static unsigned short lzw_child[LZW_MAX][256];
static struct { unsigned short prefix; unsigned char last; } lzw_entry[LZW_MAX];

/* Follows the trie while the input matches and emits a code at each mismatch. codes needs room for
   up to n entries. */
static int lzw_compress(const unsigned char *in, size_t n, unsigned short *codes)
{
    int next = 256, count = 0;
    unsigned short current;
    size_t i;
    if (n == 0) return 0;
    memset(lzw_child, 0, sizeof lzw_child);
    current = in[0];
    for (i = 1; i < n; i++) {
        unsigned short child = lzw_child[current][in[i]];
        if (child) { current = child; continue; }
        codes[count++] = current;
        /* Once all 4096 codes are taken, the dictionary stays frozen and coding goes on with what
           it has. */
        if (next < LZW_MAX) lzw_child[current][in[i]] = (unsigned short)next++;
        current = in[i];
    }
    codes[count++] = current;
    return count;
}

/* The prefix chain yields bytes last to first, so a stack reverses them. Returns the length and
   adds no terminator. */
static size_t lzw_expand_code(int code, unsigned char *out)
{
    unsigned char stack[LZW_MAX];
    int depth = 0;
    size_t n;
    while (code >= 256) { stack[depth++] = lzw_entry[code].last; code = lzw_entry[code].prefix; }
    stack[depth++] = (unsigned char)code;
    for (n = 0; depth > 0; n++) out[n] = stack[--depth];
    return n;
}

/* Rebuilds the dictionary one entry behind the encoder, because an entry's last byte is the first
   byte of the next string. Old entries need no clearing: only codes below next are looked up. */
static size_t lzw_decompress(const unsigned short *codes, int count, unsigned char *out)
{
    int next = 256, i, prev;
    size_t len = 0;
    if (count == 0) return 0;
    prev = codes[0];
    len += lzw_expand_code(prev, out);
    for (i = 1; i < count; i++) {
        int code = codes[i];
        size_t start = len, k;
        if (code < next) {
            k = lzw_expand_code(code, out + len);
        } else { /* the code being defined right now: prev + first byte of prev */
            /* "aaa" is coded as 97, 256: code 256 arrives before it is defined and expands to "a"
               plus "a". */
            k = lzw_expand_code(prev, out + len);
            out[len + k] = out[len];
            k++;
        }
        len += k;
        if (next < LZW_MAX) {
            lzw_entry[next].prefix = (unsigned short)prev;
            lzw_entry[next].last = out[start];
            next++;
        }
        prev = code;
    }
    return len;
}

/* ---- run-length: (count, byte) pairs, counts up to 255 ---- */
static size_t rle_encode(const unsigned char *in, size_t n, unsigned char *out)
{
    size_t i = 0, o = 0;
    while (i < n) {
        unsigned char c = in[i];
        size_t run = 1;
        while (i + run < n && in[i + run] == c && run < 255) run++;
        /* Runs stop at 255 to fit the count byte, so 300 equal bytes become the counts 255 and 45.
           Without repeats the output is twice the input. */
        out[o++] = (unsigned char)run;
        out[o++] = c;
        i += run;
    }
    return o;
}

/* Needs whole pairs; an odd trailing byte is ignored. */
static size_t rle_decode(const unsigned char *in, size_t n, unsigned char *out)
{
    size_t i, o = 0;
    for (i = 0; i + 1 < n; i += 2) {
        memset(out + o, in[i + 1], in[i]);
        o += in[i];
    }
    return o;
}

/* ---- base64 ---- */
static const char b64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/* Packs three bytes into 24 bits and cuts them into four 6-bit indices. Absent bytes count as zero
   bits and '=' replaces digits that carry no data; out needs four chars per started group plus the
   terminator. */
static size_t base64_encode(const unsigned char *in, size_t n, char *out)
{
    size_t i, o = 0;
    for (i = 0; i < n; i += 3) {
        unsigned long v = (unsigned long)in[i] << 16;
        if (i + 1 < n) v |= (unsigned long)in[i + 1] << 8;
        if (i + 2 < n) v |= in[i + 2];
        out[o++] = b64[v >> 18 & 63];
        out[o++] = b64[v >> 12 & 63];
        out[o++] = i + 1 < n ? b64[v >> 6 & 63] : '=';
        out[o++] = i + 2 < n ? b64[v & 63] : '=';
    }
    out[o] = '\0';
    return o;
}

static size_t base64_decode(const char *in, unsigned char *out)
{
    size_t o = 0;
    unsigned long v = 0;
    int have = 0;
    for (; *in && *in != '='; in++) {
        const char *p = strchr(b64, *in);
        if (!p) continue;
        v = v << 6 | (unsigned long)(p - b64);
        /* have runs 6, 4, 2, 0 over four digits, giving three bytes. Used bits stay in v, but the
           cast to a byte drops them, and leftover bits at the end are discarded. */
        if ((have += 6) >= 8) {
            have -= 8;
            out[o++] = (unsigned char)(v >> have);
        }
    }
    return o;
}

static const char *const samples[] = {
    "", "a", "abracadabra", "TOBEORNOTTOBEORTOBEORNOT#",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabbbbbbbbbbbbbbbbcccccd",
    "the rain in spain stays mainly in the plain; the rain in spain stays mainly in the plain",
};

int main(void)
{
    static struct huffman h;
    static unsigned short codes[4096];
    static unsigned char out[8192], packed[8192];
    static char text64[12000];
    size_t i;
    int failures = 0;
    for (i = 0; i < sizeof samples / sizeof samples[0]; i++) {
        const unsigned char *s = (const unsigned char *)samples[i];
        size_t n = strlen(samples[i]), bits = 0, m;
        int count, sym, distinct = 0;
        printf("\"%s\" (%u bytes)\n", samples[i], (unsigned)n);
        /* The empty sample skips Huffman, which needs at least one symbol; the other coders accept
           it. */
        if (n) {
            huffman_build(&h, s, n);
            bits = huffman_roundtrip(&h, s, n, out);
            if (memcmp(out, s, n) != 0) failures++;
            for (sym = 0; sym < 256; sym++)
                if (h.lengths[sym]) distinct++;
            printf("  huffman: %u bits, %d symbols, code of '%c' %s\n", (unsigned)bits, distinct, s[0], h.codes[s[0]]);
        }
        count = lzw_compress(s, n, codes);
        m = lzw_decompress(codes, count, out);
        if (m != n || memcmp(out, s, n) != 0) failures++;
        printf("  lzw: %d codes", count);
        if (count > 3) printf(", last %u %u %u", codes[count - 3], codes[count - 2], codes[count - 1]);
        printf("\n");
        m = rle_encode(s, n, packed);
        if (rle_decode(packed, m, out) != n || memcmp(out, s, n) != 0) failures++;
        base64_encode(packed, m, text64);
        printf("  rle: %u bytes, base64 %s\n", (unsigned)m, text64);
        if (base64_decode(text64, out) != m || memcmp(out, packed, m) != 0) failures++;
    }
    {
        unsigned char all[256];
        /* Every byte value occurs once, and 256 leaves one byte over after 85 groups, so padding
           is exercised too: 344 chars, starting with "//79". */
        for (i = 0; i < 256; i++) all[i] = (unsigned char)(255 - i);
        base64_encode(all, 256, text64);
        printf("base64 of 255..0 starts %c%c%c%c and has %u chars\n", text64[0], text64[1], text64[2], text64[3],
               (unsigned)strlen(text64));
        if (base64_decode(text64, out) != 256 || memcmp(out, all, 256) != 0) failures++;
    }
    printf("failures %d\n", failures);
    /* The exit status is the failure count, so 0 means every round trip matched. */
    return failures;
}
