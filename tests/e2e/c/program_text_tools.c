/* A C-like tokenizer with longest-match operators, escapes, comments and
   numbers of every base, followed by a word-wrapping and justifying text
   formatter and a quoted CSV field parser. */
#include <stdio.h>
#include <string.h>
#include <ctype.h>
#include <stdlib.h>

/* Runs three independent text routines on fixed input and prints their results. main skips white
   space and calls next_token until the source string ends, counting tokens by kind and printing
   those with a telling value. It then wraps sentences into bordered lines, with and without
   justification, and splits CSV rows into a field array that each row overwrites. */
enum kind { K_IDENT, K_KEYWORD, K_INT, K_FLOAT, K_STRING, K_CHAR, K_OP, K_COMMENT, K_BAD, K_COUNT };
/* Indexed by enum kind, so the names must stay in the order of the enumerators. */
static const char *kind_names[K_COUNT] = { "ident", "keyword", "int", "float", "string", "char", "op", "comment", "bad" };
static const char *keywords[] = { "int", "return", "while", "if", "else", "for", "char", "struct", "static", 0 };
/* next_token takes the first match, so a longer operator must come before its own prefixes: <<=
   before <<, or x <<= 2 would split into << and =. */
static const char *ops[] = { "<<=", ">>=", "...", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||",
                             "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "##", 0 };

/* s points into the source and does not end at n. Comparing lengths first stops a prefix such as
   "in" from matching "int". */
static int is_keyword(const char *s, int n)
{
    const char **k;
    for (k = keywords; *k; k++)
        if ((int)strlen(*k) == n && strncmp(*k, s, n) == 0) return 1;
    return 0;
}

/* Expects *pp just after the backslash and leaves it after the escape. Octal takes at most three
   digits, so 101 gives 65; hex runs on while digits follow. Any other character stands for itself,
   as an escaped quote does. */
static int scan_escape(const char **pp)
{
    const char *p = *pp;
    int v = 0, n = 0;
    switch (*p) {
    case 'n': v = '\n'; p++; break;
    case 't': v = '\t'; p++; break;
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7':
        while (n < 3 && *p >= '0' && *p <= '7') { v = v * 8 + (*p++ - '0'); n++; }
        break;
    case 'x':
        p++;
        while (isxdigit((unsigned char)*p)) {
            v = v * 16 + (isdigit((unsigned char)*p) ? *p - '0' : tolower((unsigned char)*p) - 'a' + 10);
            p++;
        }
        break;
    default: v = *p++; break;
    }
    *pp = p;
    return v;
}

/* Reads one token at p and returns the position after it. The caller must have skipped white space
   and checked for the end of the string, and text needs room for the token plus its terminator. */
static const char *next_token(const char *p, enum kind *kind, long long *value, char *text)
{
    const char *start = p;
    *value = 0;
    if (p[0] == '/' && p[1] == '*') {
        const char *e = strstr(p + 2, "*/");
        *kind = K_COMMENT;
        /* A comment that is never closed takes the rest of the input. */
        p = e ? e + 2 : p + strlen(p);
    } else if (p[0] == '/' && p[1] == '/') {
        *kind = K_COMMENT;
        while (*p && *p != '\n') p++;
    } else if (isalpha((unsigned char)*p) || *p == '_') {
        while (isalnum((unsigned char)*p) || *p == '_') p++;
        *kind = is_keyword(start, (int)(p - start)) ? K_KEYWORD : K_IDENT;
    } else if (isdigit((unsigned char)*p) || (*p == '.' && isdigit((unsigned char)p[1]))) {
        char *end;
        *value = strtoll(p, &end, 0);
        *kind = K_INT;
        /* strtoll stops at the point or exponent, so the number is read again from its start. The
           value is kept in thousandths: 3.25e1 is 32.5 and gives 32500, and .5 gives 500. */
        if (*end == '.' || *end == 'e' || *end == 'E') {
            double d = strtod(p, &end);
            *kind = K_FLOAT;
            *value = (long long)(d * 1000);
        }
        p = end;
        while (*p == 'u' || *p == 'U' || *p == 'l' || *p == 'L' || *p == 'f') p++;
    } else if (*p == '"' || *p == '\'') {
        char q = *p++;
        /* The value is a running checksum in which order counts: each character is added to three
           times the sum so far. A single character gives its own code, so '\n' gives 10. */
        long long sum = 0;
        while (*p && *p != q) {
            if (*p == '\\') {
                /* Escapes are consumed whole, so an escaped quote does not end the literal. */
                p++;
                sum = sum * 3 + scan_escape(&p);
            } else {
                sum = sum * 3 + (unsigned char)*p++;
            }
        }
        if (*p) p++;
        *kind = q == '"' ? K_STRING : K_CHAR;
        *value = sum;
    } else {
        const char **o;
        *kind = K_OP;
        for (o = ops; *o; o++)
            if (strncmp(p, *o, strlen(*o)) == 0) break;
        /* The loop leaves o on the match or on the closing 0; in the second case a single
           character is tried, and @ or $ ends up as K_BAD. */
        if (*o) p += strlen(*o);
        else if (strchr("+-*/%=<>!&|^~?:;,.()[]{}#", *p)) p++;
        else {
            *kind = K_BAD;
            p++;
        }
    }
    memcpy(text, start, p - start);
    text[p - start] = 0;
    return p;
}

static const char source[] =
    "static int count(char *s) { /* counts\n stars */ int n = 0x1F, m = 017, k = 0b0;\n"
    "  while (*s) n += *s++ == '*' ? 1 : 0; // trailing\n"
    "  x <<= 2; y >>= 1; p->next = 3.25e1; q = .5; r = 10UL; s = \"a\\tb\\x41\\101\\\"\"; c = '\\n';\n"
    "  return n != m && k || n >= m ... @ $;\n}\n";

static void wrap(const char *text, int width, int justify)
{
    /* The text must fit: at most 64 words of at most 23 characters each. */
    char words[64][24];
    int nw = 0, i = 0, line_start = 0;
    while (*text) {
        int n = 0;
        while (*text == ' ') text++;
        while (*text && *text != ' ') words[nw][n++] = *text++;
        words[nw][n] = 0;
        /* Trailing spaces produce an empty word, which is not counted. */
        if (n) nw++;
    }
    while (line_start < nw) {
        /* The first word is taken whatever its length, so each pass advances. A word longer than
           width makes spaces negative, and the padding loops then print nothing. */
        int len = (int)strlen(words[line_start]), end = line_start + 1, gaps, spaces, w;
        while (end < nw && len + 1 + (int)strlen(words[end]) <= width) len += 1 + (int)strlen(words[end++]);
        gaps = end - line_start - 1;
        spaces = width - len;
        putchar('|');
        for (w = line_start; w < end; w++) {
            printf("%s", words[w]);
            if (w + 1 < end) {
                /* The remainder goes to the leftmost gaps: "dog and keeps running" is 21 wide, so
                   at width 22 its one spare space widens the first of three gaps. The division is
                   reached only when another word follows, so gaps is at least 1. The last line is
                   not stretched. */
                int extra = justify && end < nw ? spaces / gaps + (w - line_start < spaces % gaps) : 0;
                for (i = 0; i <= extra; i++) putchar(' ');
            }
        }
        if (!justify || end == nw)
            for (i = 0; i < spaces; i++) putchar(' ');
        printf("|\n");
        line_start = end;
    }
}

/* Returns the number of fields, at least one even for an empty line. Quotes are special only at
   the start of a field, so x"y is kept as it is. */
static int csv_fields(const char *line, char fields[][24])
{
    int n = 0;
    for (;;) {
        int k = 0;
        if (*line == '"') {
            line++;
            for (;;) {
                /* The doubled quote must be tested before the closing one, or "say ""hi""" would
                   end after the first inner quote. */
                if (*line == '"' && line[1] == '"') { fields[n][k++] = '"'; line += 2; }
                else if (*line == '"' || !*line) { if (*line) line++; break; }
                else fields[n][k++] = *line++;
            }
        }
        while (*line && *line != ',') fields[n][k++] = *line++;
        fields[n++][k] = 0;
        /* A comma promises another field, so the row "," gives two empty ones. */
        if (*line != ',') return n;
        line++;
    }
}

int main(void)
{
    const char *p = source;
    char text[256];
    int counts[K_COUNT] = { 0 };
    int i, total = 0;
    long long value;
    enum kind kind;
    char fields[8][24];
    const char *rows[] = { "plain,\"quoted, comma\",\"say \"\"hi\"\"\",,end", "\"\"", "a,b", ",", "x\"y,\"z" };

    while (*p) {
        if (isspace((unsigned char)*p)) {
            p++;
            continue;
        }
        p = next_token(p, &kind, &value, text);
        counts[kind]++;
        total++;
        /* Identifiers, keywords, comments and one-character operators are only counted. */
        if (kind == K_INT || kind == K_FLOAT || kind == K_STRING || kind == K_CHAR || kind == K_BAD ||
            (kind == K_OP && strlen(text) > 1))
            printf("%s %s = %lld\n", kind_names[kind], text, value);
    }
    for (i = 0; i < K_COUNT; i++) printf("%s:%d ", kind_names[i], counts[i]);
    printf("total %d\n", total);

    wrap("the quick brown fox jumps over the lazy dog and keeps running far away from here", 22, 0);
    wrap("the quick brown fox jumps over the lazy dog and keeps running far away from here", 22, 1);
    wrap("supercalifragilistic is long", 10, 1);

    for (i = 0; i < (int)(sizeof rows / sizeof rows[0]); i++) {
        int n = csv_fields(rows[i], fields), f;
        printf("%d:", n);
        for (f = 0; f < n; f++) printf(" [%s]", fields[f]);
        printf("\n");
    }
    return 0;
}
