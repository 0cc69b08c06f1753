/* A small regular-expression matcher: patterns are compiled into an array of
   nodes (literal, any, class, anchors, with * + ? repeats), classes are kept
   as 256-bit sets in four 64-bit words, and matching backtracks. A table of
   cases checks match positions and lengths. */
#include <stdio.h>
#include <string.h>

enum op { OP_CHAR, OP_ANY, OP_CLASS, OP_BOL, OP_EOL, OP_END };
enum rep { ONCE, STAR, PLUS, OPT };

struct set { unsigned long long bits[4]; };

/* op decides which arg member is valid: c for OP_CHAR, set_index for OP_CLASS. The other kinds
   leave arg unused. */
struct node {
    enum op op;
    enum rep rep;
    union { char c; int set_index; } arg;
};

/* count excludes the closing OP_END node. steps counts match_here calls since the last compile,
   which clears the whole record. */
struct program {
    struct node nodes[32];
    struct set sets[8];
    int count, set_count;
    int steps;
};

/* The upper two bits of a byte value choose the word, the lower six the bit: 'a' (97) is bit 33 of
   word 1. Callers pass 0 to 255, so chars go through unsigned char first. */
static void set_add(struct set *s, int c) { s->bits[(c >> 6) & 3] |= 1ULL << (c & 63); }
static int set_has(const struct set *s, int c) { return (int)((s->bits[(c >> 6) & 3] >> (c & 63)) & 1); }

/* Starts just after the '[' and returns the position after the closing ']', or NULL if there is
   none. Claims the next free set, and the node stores its index. */
static const char *compile_class(struct program *p, const char *re, struct node *n)
{
    struct set *s = &p->sets[p->set_count];
    int negate = 0, i;
    memset(s, 0, sizeof *s);
    n->op = OP_CLASS;
    n->arg.set_index = p->set_count++;
    if (*re == '^') { negate = 1; re++; }
    /* Testing at the end takes the first character unconditionally, so a leading ']' is a member:
       "[]a]" holds ']' and 'a'. */
    do {
        unsigned char lo = (unsigned char)*re++, hi = lo;
        /* A '-' forms a range when a character other than ']' follows it. In "[-+]" the '-' is
           read as lo itself and stays a literal. */
        if (*re == '-' && re[1] && re[1] != ']') { hi = (unsigned char)re[1]; re += 2; }
        /* i is an int so that the loop can end when hi is 255; an unsigned char would wrap to 0. */
        for (i = lo; i <= hi; i++) set_add(s, i);
    } while (*re && *re != ']');
    if (*re != ']') return NULL;
    /* Inverted after all members are in. This also sets the bit for the null character, which
       single refuses before it looks at the set. */
    if (negate)
        for (i = 0; i < 4; i++) s->bits[i] = ~s->bits[i];
    return re + 1;
}

/* Translates re into nodes and returns their number, or a negative code: -1 too many nodes or
   classes, -2 unclosed class, -3 trailing backslash, -4 repeated anchor. */
static int compile(struct program *p, const char *re)
{
    memset(p, 0, sizeof *p);
    while (*re) {
        struct node *n = &p->nodes[p->count];
        /* Stopping at 31 keeps the last of the 32 slots for OP_END. */
        if (p->count >= 31 || p->set_count >= 8) return -1;
        n->rep = ONCE;
        switch (*re) {
        case '^': n->op = OP_BOL; re++; break;
        case '$': n->op = OP_EOL; re++; break;
        case '.': n->op = OP_ANY; re++; break;
        case '[':
            re = compile_class(p, re + 1, n);
            if (!re) return -2;
            break;
        case '\\':
            if (!re[1]) return -3;
            re++;
            /* fall through: the escaped character is a literal */
        default:
            n->op = OP_CHAR;
            n->arg.c = *re++;
            break;
        }
        /* The repeat sign follows its atom, so it is read once the switch above has moved re past
           the atom. */
        switch (*re) {
        case '*': n->rep = STAR; re++; break;
        case '+': n->rep = PLUS; re++; break;
        case '?': n->rep = OPT; re++; break;
        }
        /* match_here handles anchors before it looks at rep, so a repeat on one would be ignored;
           it is rejected instead. */
        if (n->rep != ONCE && (n->op == OP_BOL || n->op == OP_EOL)) return -4;
        p->count++;
    }
    p->nodes[p->count].op = OP_END;
    return p->count;
}

/* Tests one character against one node, ignoring its repeat. Refusing the terminator keeps '.' and
   negated classes from running past the end of the text. */
static int single(const struct program *p, const struct node *n, char c)
{
    if (c == '\0') return 0;
    switch (n->op) {
    case OP_CHAR: return n->arg.c == c;
    case OP_ANY: return 1;
    case OP_CLASS: return set_has(&p->sets[n->arg.set_index], (unsigned char)c);
    default: return 0;
    }
}

/* Returns the end of the match of nodes[k..] at text, or NULL. */
static const char *match_here(struct program *p, int k, const char *text, const char *begin)
{
    const struct node *n = &p->nodes[k];
    p->steps++;
    switch (n->op) {
    case OP_END: return text;
    /* begin is the start of the whole text, not of this attempt, so '^' fails at later search
       positions. */
    case OP_BOL: return text == begin ? match_here(p, k + 1, text, begin) : NULL;
    case OP_EOL: return *text == '\0' ? match_here(p, k + 1, text, begin) : NULL;
    default: break;
    }
    switch (n->rep) {
    case ONCE:
        return single(p, n, *text) ? match_here(p, k + 1, text + 1, begin) : NULL;
    case OPT: {
        const char *r;
        /* Greedy: tries to consume the character first and falls back to skipping the node if the
           rest then fails. */
        if (single(p, n, *text) && (r = match_here(p, k + 1, text + 1, begin)) != NULL) return r;
        return match_here(p, k + 1, text, begin);
    }
    case PLUS:
    case STAR: {
        const char *t = text;
        while (single(p, n, *t)) t++;
        /* Gives back one character at a time from the longest run. For "a.*b" on "a1b2b3" the run
           reaches the end, then shrinks until 'b' matches at index 4, for length 5. PLUS stops at
           text + 1, so an empty run yields NULL. */
        for (; t >= text + (n->rep == PLUS); t--) {
            const char *r = match_here(p, k + 1, t, begin);
            if (r) return r;
        }
        return NULL;
    }
    }
    return NULL;
}

/* Returns the leftmost match position, or -1, and writes *len only on a match. The loop also tries
   the position of the terminator, which lets "^$" match an empty text. */
static int search(struct program *p, const char *text, int *len)
{
    const char *t = text;
    do {
        const char *end = match_here(p, 0, t, text);
        if (end) { *len = (int)(end - t); return (int)(t - text); }
    } while (*t++);
    return -1;
}

/* at is -1 where no match is expected; len is then not compared. */
static const struct { const char *re, *text; int at, len; } cases[] = {
    { "abc", "xxabcxx", 2, 3 },
    { "^abc", "xxabc", -1, 0 },
    { "a.c", "a-c", 0, 3 },
    { "ab*c", "ac abc abbbc", 0, 2 },
    { "ab+c", "ac abc abbbc", 3, 3 },
    { "colou?r", "the color red", 4, 5 },
    { "[0-9]+", "abc 2026-12-13", 4, 4 },
    { "[^a-z ]+", "hello WORLD 42", 6, 5 },
    { "x*", "yyy", 0, 0 },
    { "a.*b", "a1b2b3", 0, 5 },
    { "\\.[a-z]+$", "file.tar.gz", 8, 3 },
    { "^$", "", 0, 0 },
    { "[-+]?[0-9]+", "x=-17", 2, 3 },
    { "[]a]+", "x]a]y", 1, 3 },
    { "h.*o w", "hello world", 0, 7 },
    { "z", "abc", -1, 0 },
};

int main(void)
{
    /* One program serves all the cases, since compile resets it each time. */
    static struct program prog;
    int i, failures = 0, total_steps = 0;
    static const char *const bad[] = { "[abc", "a\\", "^*", "[a-z][0-9][a-z][0-9][a-z][0-9][a-z][0-9][a-z]" };
    for (i = 0; i < (int)(sizeof cases / sizeof cases[0]); i++) {
        int n = compile(&prog, cases[i].re), len = 0, at;
        at = search(&prog, cases[i].text, &len);
        /* Read before the next compile sets steps back to zero. */
        total_steps += prog.steps;
        printf("%d /%s/ on \"%s\": nodes %d at %d len %d", i, cases[i].re, cases[i].text, n, at, len);
        if (at != cases[i].at || (at >= 0 && len != cases[i].len)) { printf(" WRONG"); failures++; }
        printf("\n");
    }
    /* Expected codes, in order: -2, -3, -4 and, for the ninth class, -1. */
    for (i = 0; i < 4; i++) printf("bad %s -> %d\n", bad[i], compile(&prog, bad[i]));
    printf("steps %d failures %d\n", total_steps, failures);
    /* The exit status is the number of failed cases, so 0 means success. */
    return failures;
}
