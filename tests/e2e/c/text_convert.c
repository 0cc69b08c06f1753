/* Number parsing and text handling: the strto* family with bases and end
   pointers, atoi/atol, character classes, overlapping memmove, char arrays
   against pointers, and a hand-written integer formatter. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ctype.h>
#include <limits.h>

/* Runs C library parsing and string calls on fixed inputs and prints each outcome, so the output
   can be compared as text. The strto* wrappers show the value and where parsing stopped. main
   calls them first, then reuses one local buffer for integer formatting, overlapping moves and
   word reversal, refilling it before each use. A string without digits, such as "   " here, gives
   0 and leaves the end pointer at its start, so the rest is the whole input. */
static void show_strtol(const char *s, int base)
{
    char *end;
    long v = strtol(s, &end, base);
    printf("strtol(\"%s\",%d) = %ld rest \"%s\"\n", s, base, v, end);
}

static void show_strtoul(const char *s, int base)
{
    char *end;
    unsigned long v = strtoul(s, &end, base);
    /* The count runs from the start of s, so skipped blanks are included: "  12abc" in base 10
       uses 4 characters. */
    printf("strtoul(\"%s\",%d) = %lu used %d\n", s, base, v, (int)(end - s));
}

static void show_strtoll(const char *s, int base)
{
    char *end;
    long long v = strtoll(s, &end, base);
    printf("strtoll(\"%s\",%d) = %lld used %d\n", s, base, v, (int)(end - s));
}

/* formats v in the given base into buf, with optional width padding */
static char *fmt_int(char *buf, long long v, int base, int width, char pad, int upper)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    /* Base 2 needs the most room: 64 digits and a sign. */
    char tmp[70];
    int n = 0, neg = v < 0, i = 0;
    /* Negating in unsigned arithmetic keeps LLONG_MIN defined; its magnitude, 2 to the 63rd, does
       not fit in long long. */
    unsigned long long u = neg ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    /* Testing after the first digit makes zero print as "0". */
    do {
        tmp[n++] = digits[u % (unsigned)base];
        u /= (unsigned)base;
    } while (u);
    /* With zero padding the sign goes before the pad, otherwise next to the digits: -255 in hex at
       width 8 gives "-00000FF" or "     -ff". */
    if (neg) {
        if (pad == '0') buf[i++] = '-';
        else tmp[n++] = '-';
    }
    while (n + i < width) buf[i++] = pad;
    while (n) buf[i++] = tmp[--n];
    buf[i] = 0;
    return buf;
}

/* Packs five tests into a number from 0 to 31, which main uses as an index into counts. In the C
   locale '7' gives 1 + 4 + 16 = 21. */
static int class_bits(int c)
{
    return (isalnum(c) ? 1 : 0) | (isalpha(c) ? 2 : 0) | (isdigit(c) ? 4 : 0) | (isspace(c) ? 8 : 0) |
           (isxdigit(c) ? 16 : 0);
}

/* Reverses the whole string, then each word again, which restores the spelling but leaves the
   words in opposite order. Runs of spaces keep their length. s must be writable and not empty. */
static void reverse_words(char *s)
{
    char *p = s, *q;
    size_t n = strlen(s);
    for (q = s + n - 1; p < q; p++, q--) {
        char t = *p;
        *p = *q;
        *q = t;
    }
    p = s;
    while (*p) {
        while (*p == ' ') p++;
        q = p;
        while (*q && *q != ' ') q++;
        {
            /* After trailing spaces p and q both sit on the terminator, so b starts below a and
               nothing is swapped. */
            char *a = p, *b = q - 1;
            while (a < b) {
                char t = *a;
                *a++ = *b;
                *b-- = t;
            }
        }
        p = q;
    }
}

static const char greeting[] = "hello";
static const char *greeting_ptr = "hello";
static char mutable_buf[16] = "abc";

int main(void)
{
    char buf[80];
    char arr[] = "0123456789ABCDEF";
    const char *ptr = "0123456789ABCDEF";
    int counts[32];
    int c, i;
    volatile int vol = 5;
    const volatile int *cvp = &vol;

    show_strtol("  -1234xyz", 10);
    show_strtol("0x7fffffff", 16);
    show_strtol("0x1A", 0);
    show_strtol("0755", 0);
    show_strtol("z9", 36);
    show_strtol("+42", 10);
    show_strtol("   ", 10);
    show_strtol("101102", 2);
    show_strtoul("4294967295", 10);
    show_strtoul("ffffffff", 16);
    show_strtoul("  12abc", 10);
    show_strtoll("-9223372036854775807", 10);
    show_strtoll("7fffffffffffffff", 16);
    show_strtoll("0x100000000", 0);
    printf("atoi %d %d %d %d\n", atoi("  +17"), atoi("-0"), atoi("2147483647"), atoi("12 34"));
    printf("atol %ld %ld\n", atol("-2147483648"), atol("99bottles"));

    printf("[%s]", fmt_int(buf, -255, 16, 8, ' ', 0));
    printf("[%s]", fmt_int(buf, -255, 16, 8, '0', 1));
    printf("[%s]", fmt_int(buf, LLONG_MIN, 10, 0, ' ', 0));
    printf("[%s]", fmt_int(buf, 511, 8, 6, '0', 0));
    printf("[%s]\n", fmt_int(buf, 1234567, 2, 24, '.', 0));

    memset(counts, 0, sizeof counts);
    for (c = 0; c < 128; c++) counts[class_bits(c)]++;
    for (i = 0; i < 32; i++)
        if (counts[i]) printf("class %d: %d\n", i, counts[i]);
    /* counts[0] still holds the tally of class 0, so the printed sum starts from that and not from
       zero. */
    for (c = 0; c < 128; c++)
        if (toupper(c) != c || tolower(c) != c) counts[0] += c;
    printf("case sum %d %c%c %d %d\n", counts[0], toupper('q'), tolower('Q'), toupper('5'), tolower(200));

    strcpy(buf, "abcdefghij");
    /* Source and destination overlap, so a plain forward copy would reread changed bytes; the
       result is "ababcdefij". */
    memmove(buf + 2, buf, 6);
    printf("memmove up %s\n", buf);
    strcpy(buf, "abcdefghij");
    memmove(buf, buf + 3, 7);
    printf("memmove down %s\n", buf);
    strcpy(buf, "abcdefghij");
    memmove(buf + 1, buf + 1, 5);
    memmove(buf + 9, buf, 1);
    /* Comparing 11 bytes includes the terminator. */
    printf("memmove same %s %d\n", buf, memcmp(buf, "abcdefghia", 11));
    {
        int ints[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
        memmove(ints + 1, ints, 8 * sizeof(int));
        for (i = 0; i < 10; i++) printf("%d", ints[i]);
        /* The array now reads 0012345679; moving eight elements down by two gives 1234567979. */
        memmove(ints, ints + 2, 8 * sizeof(int));
        printf(" ");
        for (i = 0; i < 10; i++) printf("%d", ints[i]);
        printf("\n");
    }

    /* The arrays count their terminator, 17 and 6 bytes, while the pointers give only the pointer
       size. */
    printf("sizes %d %d %d %d\n", (int)sizeof arr, (int)sizeof ptr, (int)sizeof greeting, (int)sizeof greeting_ptr);
    arr[0] = 'x';
    ptr += 10;
    printf("arr %s ptr %s idx %c %c %c\n", arr, ptr, arr[15], ptr[-1], "literal"[3]);
    printf("cmp %d %d\n", strcmp(greeting, greeting_ptr) == 0, (int)strlen(greeting_ptr));
    /* Twelve characters fill indexes 3 to 14 and strncpy adds no terminator, so the next line must
       write one. */
    strncpy(mutable_buf + 3, "defghijklmnop", 12);
    mutable_buf[15] = 0;
    printf("mutable %s %d\n", mutable_buf, (int)strlen(mutable_buf));
    printf("chr %s | %s | %d\n", strchr("a,b,c", ','), strrchr("a,b,c", ','), strchr("abc", 'z') == 0);
    printf("str %s %d\n", strstr("needle in haystack", "hay"), strstr("abc", "abd") == 0);

    strcpy(buf, "the quick  brown fox");
    reverse_words(buf);
    printf("reversed [%s]\n", buf);
    {
        /* strtok writes into its input, so this is an array and not a pointer to a literal. It
           skips the empty field between the two semicolons. */
        char line[] = "k1=v1;k2=v2;;k3=v3";
        char *tok = strtok(line, ";");
        while (tok) {
            char *eq = strchr(tok, '=');
            *eq = 0;
            printf("<%s:%s>", tok, eq + 1);
            tok = strtok(0, ";");
        }
        printf("\n");
    }
    vol += 2;
    printf("volatile %d %d\n", vol, *cvp * 2);
    return 0;
}
