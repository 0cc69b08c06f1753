/* A JSON-like reader over string constants: nodes come from an arena over a
   static char array, objects and arrays are linked lists, and the printer
   writes them back indented and as one line. */
#include <stdio.h>
#include <string.h>
#include <stddef.h>

/* Recursive descent turns a text into a tree of nodes: parse_value picks a form by its first
   character, and parse_list calls it back for the items. Nodes come from one static arena that is
   never reset, and strings and keys stay pointers into the source text. A NULL result travels up
   through the callers, with the reason left in the reader, or no reason when the arena is full.
   main prints trees and statistics, looks up paths, then parses until the arena runs out. */
enum kind { K_NULL, K_BOOL, K_NUM, K_STR, K_ARR, K_OBJ };

struct node {
    enum kind kind;
    /* kind tells which member is valid; K_NULL uses none. */
    union {
        int boolean;
        long long number;
        struct { const char *text; int len; } str;
        struct { struct node *first; int count; } list;
    } u;
    /* Set for members of objects and NULL for array items and the root. It points into the source
       and is not terminated, so key_len must go with it. */
    const char *key;
    int key_len;
    struct node *next;
};

static char arena_space[8192];
static size_t arena_used;
static int arena_fails;

static void *arena_alloc(size_t size)
{
    /* Rounds the offset up to a multiple of 8: 13 becomes 16 and 16 stays. A failed request leaves
       arena_used as it was. */
    size_t aligned = (arena_used + 7) & ~(size_t)7;
    if (aligned + size > sizeof arena_space) {
        arena_fails++;
        return NULL;
    }
    arena_used = aligned + size;
    return arena_space + aligned;
}

struct reader {
    /* Position of the next unread character; on an error it stays where parsing stopped, and main
       reports it as an offset from start. */
    const char *p;
    const char *start;
    int line;
    const char *error;
};

static void skip_space(struct reader *r)
{
    for (;;) {
        switch (*r->p) {
        case '\n':
            /* Lines are counted here alone, so a newline inside a string does not count. */
            r->line++;
            /* fall through */
        case ' ':
        case '\t':
        case '\r':
            r->p++;
            continue;
        default:
            return;
        }
    }
}

static struct node *parse_value(struct reader *r, int depth);

/* Gives back the slice between the quotes without copying it. Escapes are skipped over but not
   decoded, so printing the slice reproduces the source spelling. text and len are written on
   success only. */
static int parse_string(struct reader *r, const char **text, int *len)
{
    const char *s;
    if (*r->p != '"') { r->error = "string expected"; return 0; }
    s = ++r->p;
    while (*r->p && *r->p != '"') {
        /* Steps over the backslash so that an escaped quote does not end the string; the test of
           p[1] keeps the scan from passing the terminator. */
        if (*r->p == '\\' && r->p[1]) r->p++;
        r->p++;
    }
    if (*r->p != '"') { r->error = "unterminated string"; return 0; }
    *text = s;
    *len = (int)(r->p - s);
    r->p++;
    return 1;
}

static struct node *new_node(enum kind k)
{
    struct node *n = arena_alloc(sizeof *n);
    if (n) {
        /* parse_list and the printer rely on the cleared fields: an empty list, no key and no next
           node. */
        memset(n, 0, sizeof *n);
        n->kind = k;
    }
    return n;
}

/* Must be entered with r->p on the opening bracket. Items are appended through tail, which keeps
   them in source order without walking the list. On failure the nodes already made stay in the
   arena. */
static struct node *parse_list(struct reader *r, int depth, int is_object)
{
    struct node *n = new_node(is_object ? K_OBJ : K_ARR);
    struct node **tail;
    char close = is_object ? '}' : ']';
    if (!n) return NULL;
    tail = &n->u.list.first;
    r->p++;
    skip_space(r);
    /* An empty list is accepted only here; after a comma the loop demands another item, so [1,] is
       an error. */
    if (*r->p == close) { r->p++; return n; }
    for (;;) {
        const char *key = NULL;
        int key_len = 0;
        struct node *item;
        skip_space(r);
        if (is_object) {
            if (!parse_string(r, &key, &key_len)) return NULL;
            skip_space(r);
            if (*r->p != ':') { r->error = "':' expected"; return NULL; }
            r->p++;
        }
        item = parse_value(r, depth + 1);
        if (!item) return NULL;
        item->key = key;
        item->key_len = key_len;
        *tail = item;
        /* The next item is linked into this one's next field, while the first went into
           list.first. */
        tail = &item->next;
        n->u.list.count++;
        skip_space(r);
        if (*r->p == ',') { r->p++; continue; }
        if (*r->p == close) { r->p++; return n; }
        r->error = is_object ? "',' or '}' expected" : "',' or ']' expected";
        return NULL;
    }
}

static struct node *parse_value(struct reader *r, int depth)
{
    struct node *n;
    /* Limits the recursion: the root has depth 0, and values nested down to depth 20 are accepted. */
    if (depth > 20) { r->error = "too deep"; return NULL; }
    skip_space(r);
    switch (*r->p) {
    case '{':
        return parse_list(r, depth, 1);
    case '[':
        return parse_list(r, depth, 0);
    case '"':
        n = new_node(K_STR);
        /* When n is NULL the string is not read, and the NULL returned carries no error text. */
        if (n && !parse_string(r, &n->u.str.text, &n->u.str.len)) return NULL;
        return n;
    case '-': case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
        int negative = 0;
        long long v = 0;
        if (*r->p == '-') { negative = 1; r->p++; }
        while (*r->p >= '0' && *r->p <= '9') v = v * 10 + (*r->p++ - '0');
        n = new_node(K_NUM);
        if (n) n->u.number = negative ? -v : v;
        return n;
    }
    default:
        /* No input is consumed before a match, so the error for [tru] points at the t, offset 1. */
        if (strncmp(r->p, "true", 4) == 0 || strncmp(r->p, "false", 5) == 0) {
            n = new_node(K_BOOL);
            if (!n) return NULL;
            /* Has to be read before r->p moves, since the step of 4 or 5 depends on it. */
            n->u.boolean = r->p[0] == 't';
            r->p += n->u.boolean ? 4 : 5;
            return n;
        }
        if (strncmp(r->p, "null", 4) == 0) {
            r->p += 4;
            return new_node(K_NULL);
        }
        r->error = "value expected";
        return NULL;
    }
}

static void fputs_text(const char *s)
{
    while (*s) putchar(*s++);
}

static void indent(int level)
{
    int i;
    for (i = 0; i < level; i++) printf("  ");
}

static void print_text(const char *text, int len)
{
    int i;
    putchar('"');
    for (i = 0; i < len; i++) putchar(text[i]);
    putchar('"');
}

/* Writes a node and, by recursion, its children. The parent prints a child's key, so a node found
   by lookup prints as a bare value. level matters only when pretty is set. */
static void print_node(const struct node *n, int level, int pretty)
{
    const struct node *c;
    switch (n->kind) {
    case K_NULL: printf("null"); break;
    case K_BOOL: printf("%s", n->u.boolean ? "true" : "false"); break;
    case K_NUM: printf("%lld", n->u.number); break;
    case K_STR: print_text(n->u.str.text, n->u.str.len); break;
    case K_ARR:
    case K_OBJ:
        putchar(n->kind == K_OBJ ? '{' : '[');
        for (c = n->u.list.first; c; c = c->next) {
            if (pretty) { putchar('\n'); indent(level + 1); }
            if (c->key) {
                print_text(c->key, c->key_len);
                fputs_text(pretty ? ": " : ":");
            }
            print_node(c, level + 1, pretty);
            if (c->next) putchar(',');
        }
        /* The closing bracket gets its own line only if there were items, so empty lists stay {}
           or []. */
        if (pretty && n->u.list.first) { putchar('\n'); indent(level); }
        putchar(n->kind == K_OBJ ? '}' : ']');
        break;
    }
}

/* Totals over the whole tree: every number summed, the deepest level and how
   many nodes of each kind were seen. */
struct stats { long long sum; int depth; int counts[6]; };

/* Adds to the totals in s, which the caller must clear first. counts is indexed by enum kind, so
   its size has to follow that enum. The second document gives depth 5 and sum 9000000015. */
static void walk(const struct node *n, int level, struct stats *s)
{
    const struct node *c;
    s->counts[n->kind]++;
    if (level > s->depth) s->depth = level;
    if (n->kind == K_NUM) s->sum += n->u.number;
    if (n->kind == K_ARR || n->kind == K_OBJ)
        for (c = n->u.list.first; c; c = c->next) walk(c, level + 1, s);
}

/* Follows a dotted path one key at a time: limits.depth finds limits, then depth inside it. An
   empty path returns obj itself; a missing key, or path left over at something other than an
   object, gives NULL. */
static const struct node *lookup(const struct node *obj, const char *path)
{
    while (obj && *path) {
        const char *dot = strchr(path, '.');
        int len = dot ? (int)(dot - path) : (int)strlen(path);
        const struct node *c;
        if (obj->kind != K_OBJ) return NULL;
        /* Comparing lengths first keeps a key from matching a mere prefix; c ends up NULL if
           nothing matches, which also ends the outer loop. */
        for (c = obj->u.list.first; c; c = c->next)
            if (c->key_len == len && strncmp(c->key, path, len) == 0) break;
        obj = c;
        path += len;
        if (*path == '.') path++;
    }
    return obj;
}

static const char *const documents[] = {
    "{\"name\": \"korvex\", \"version\": [1, 2, 30],\n"
    " \"tags\": [\"c\", \"asm\"], \"stable\": true, \"extra\": null,\n"
    " \"limits\": {\"args\": 32, \"depth\": -7, \"empty\": {}, \"none\": []}}",
    "[1, [2, [3, [4, [5]]]], {\"a\": {\"b\": {\"c\": 9000000000}}}]",
    "  \"just a string\"  ",
    "{\"a\": 1,, \"b\": 2}",
    "[1, 2",
    "{\"k\" 5}",
    "[tru]",
};

int main(void)
{
    int i, k;
    for (i = 0; i < (int)(sizeof documents / sizeof documents[0]); i++) {
        struct reader r;
        struct node *root;
        /* The arena keeps growing across documents, so the bytes for one tree are the difference
           from this mark, alignment padding included. */
        size_t before = arena_used;
        r.p = r.start = documents[i];
        r.line = 1;
        r.error = NULL;
        root = parse_value(&r, 0);
        printf("document %d: ", i);
        if (!root) {
            /* A NULL error with a NULL root means that an allocation failed. */
            printf("error '%s' at line %d offset %d\n", r.error ? r.error : "arena",
                   r.line, (int)(r.p - r.start));
            continue;
        }
        {
            struct stats s;
            memset(&s, 0, sizeof s);
            walk(root, 0, &s);
            printf("sum %lld depth %d kinds", s.sum, s.depth);
            for (k = 0; k < 6; k++) printf(" %d", s.counts[k]);
            printf(" bytes %u\n", (unsigned)(arena_used - before));
        }
        print_node(root, 0, 0);
        putchar('\n');
        print_node(root, 0, 1);
        putchar('\n');
    }
    {
        struct reader r;
        const struct node *n;
        static const char *const paths[] = { "name", "limits.args", "limits.depth", "limits.gone", "version" };
        r.p = r.start = documents[0];
        r.line = 1;
        r.error = NULL;
        /* Parsed afresh into new nodes, because the roots from the first loop were not kept. */
        n = parse_value(&r, 0);
        for (i = 0; i < 5; i++) {
            const struct node *v = lookup(n, paths[i]);
            printf("%s -> ", paths[i]);
            if (v) print_node(v, 0, 0); else printf("(missing)");
            putchar('\n');
        }
    }
    /* Fill the arena to its end: the reader must fail cleanly. */
    {
        int rounds = 0;
        for (;;) {
            struct reader r;
            r.p = r.start = documents[1];
            r.line = 1;
            r.error = NULL;
            /* Earlier trees are never released, so repeated parsing must end in a failed
               allocation. */
            if (!parse_value(&r, 0)) break;
            rounds++;
        }
        printf("arena full after %d more rounds, %d failures, used %u\n", rounds, arena_fails,
               (unsigned)arena_used);
    }
    /* A failed allocation abandons its parse at once, so the fill loop adds exactly one failure;
       any other count means the arena ran out earlier. */
    return arena_fails == 1 ? 0 : 3;
}
