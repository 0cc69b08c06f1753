/* A text adventure driven by a command script: rooms and items are tables of
   records, the command reader is a goto state machine, verbs dispatch through
   a const table of function pointers, and the score keeps static state. */
#include <stdio.h>
#include <string.h>
#include <ctype.h>

/* Plays a fixed script through a small world and prints a transcript. read_command cuts the script
   into a verb and an argument, main looks the verb up in verbs, and the handler returns 1 for
   success or 0 for a refusal, which main counts. The handlers share rooms, items and here;
   describe and take both ask lit, so a dark room hides its items unless a charged lamp is carried
   or lies there. The enum values double as indexes, room ids into rooms and directions into exits,
   so their order must match those tables. */
enum room_id { HALL, LIBRARY, CELLAR, GARDEN, VAULT, ROOM_COUNT };
enum dir { NORTH, EAST, SOUTH, WEST, UP, DOWN, DIR_COUNT };

struct room {
    const char *name;
    /* Explicitly signed because -1 marks a missing exit and plain char may be unsigned. */
    signed char exits[DIR_COUNT];
    unsigned dark : 1;
    unsigned locked : 1;
    unsigned visited : 1;
    unsigned char visits;
};

struct item {
    const char *name;
    int where;           /* a room, or -1 when carried */
    /* is_lamp tells which member counts: charge for the lamp, weight for the rest. The
       initialisers fill weight, the first member, and the lamp's 3 is read back as its charge. */
    union { int weight; int charge; } v;
    char is_lamp;
};

static struct room rooms[ROOM_COUNT] = {
    { "hall",    { LIBRARY, GARDEN, -1, -1, -1, CELLAR }, 0, 0, 0, 0 },
    { "library", { -1, -1, HALL, -1, -1, -1 },            0, 0, 0, 0 },
    { "cellar",  { -1, VAULT, -1, -1, HALL, -1 },         1, 0, 0, 0 },
    { "garden",  { -1, -1, -1, HALL, -1, -1 },            0, 0, 0, 0 },
    { "vault",   { -1, -1, -1, CELLAR, -1, -1 },          1, 1, 0, 0 },
};

static struct item items[] = {
    { "lamp", LIBRARY, { 3 }, 1 },
    { "key", GARDEN, { 1 }, 0 },
    { "gold", VAULT, { 9 }, 0 },
    { "book", LIBRARY, { 4 }, 0 },
};
#define ITEM_COUNT (int)(sizeof items / sizeof items[0])

static int here = HALL;
static int moves;

/* Packs two counters as total * 100 + changes, so changes must stay below 100 for main to split
   them again. A delta of 0 only reads: after 10 and 50 the result is 6002. */
static int score(int delta)
{
    static int total;
    static int changes;
    if (delta) { total += delta; changes++; }
    return total * 100 + changes;
}

static struct item *find_item(const char *name)
{
    struct item *it;
    for (it = items; it < items + ITEM_COUNT; it++)
        if (strcmp(it->name, name) == 0) return it;
    return NULL;
}

static int lit(void)
{
    const struct item *it;
    if (!rooms[here].dark) return 1;
    for (it = items; it != items + ITEM_COUNT; ++it)
        if (it->is_lamp && (it->where == -1 || it->where == here) && it->v.charge > 0) return 1;
    return 0;
}

/* Leaves the lamp out because its union holds a charge, not a weight. */
static int carried_weight(void)
{
    int i, w = 0;
    for (i = 0; i < ITEM_COUNT; i++)
        if (items[i].where == -1 && !items[i].is_lamp) w += items[i].v.weight;
    return w;
}

static void describe(void)
{
    int i, any = 0;
    struct room *r = &rooms[here];
    if (!lit()) { printf("  It is pitch dark.\n"); return; }
    printf("  You are in the %s", r->name);
    if (r->visits > 1) printf(" (visit %u)", (unsigned)r->visits);
    printf(".");
    for (i = 0; i < ITEM_COUNT; i++)
        if (items[i].where == here) { if (any) printf(", %s", items[i].name); else printf(" You see: %s", items[i].name); any = 1; }
    printf("\n");
}

typedef int (*verb_fn)(const char *arg);

static int go(const char *arg)
{
    static const char *const names[DIR_COUNT] = { "north", "east", "south", "west", "up", "down" };
    int d, to;
    for (d = 0; d < DIR_COUNT; d++)
        if (strcmp(names[d], arg) == 0) break;
    if (d == DIR_COUNT) { printf("  Which way is '%s'?\n", arg); return 0; }
    to = rooms[here].exits[d];
    /* Must come before the lock test, which uses the exit as an index into rooms. */
    if (to < 0) { printf("  You cannot go %s.\n", names[d]); return 0; }
    if (rooms[to].locked) { printf("  The %s is locked.\n", rooms[to].name); return 0; }
    here = to;
    rooms[here].visited = 1;
    rooms[here].visits++;
    describe();
    return 1;
}

static int take(const char *arg)
{
    struct item *it = find_item(arg);
    if (!it || it->where != here || !lit()) { printf("  No %s here.\n", arg); return 0; }
    /* With book 4 and key 1 in hand, gold 9 makes 14 and is refused; once the book is dropped, 1 +
       9 is exactly 10 and passes. */
    if (!it->is_lamp && carried_weight() + it->v.weight > 10) { printf("  The %s is too heavy.\n", arg); return 0; }
    it->where = -1;
    printf("  Taken: %s.\n", arg);
    if (strcmp(arg, "gold") == 0) score(50);
    return 1;
}

static int drop(const char *arg)
{
    struct item *it = find_item(arg);
    if (!it || it->where != -1) { printf("  You have no %s.\n", arg); return 0; }
    it->where = here;
    printf("  Dropped: %s.\n", arg);
    return 1;
}

static int unlock(const char *arg)
{
    /* The result is used unchecked, so items must keep an entry named key. */
    struct item *key = find_item("key");
    int d;
    (void)arg;
    if (key->where != -1) { printf("  You have no key.\n"); return 0; }
    for (d = 0; d < DIR_COUNT; d++) {
        int to = rooms[here].exits[d];
        if (to >= 0 && rooms[to].locked) {
            rooms[to].locked = 0;
            printf("  The %s is open now.\n", rooms[to].name);
            score(10);
            return 1;
        }
    }
    printf("  Nothing to unlock.\n");
    return 0;
}

static int inventory(const char *arg)
{
    int i, n = 0;
    (void)arg;
    printf("  Carrying:");
    for (i = 0; i < ITEM_COUNT; i++)
        if (items[i].where == -1) { printf(" %s", items[i].name); n++; }
    if (n) printf(" (weight %d)\n", carried_weight()); else printf(" nothing\n");
    return 1;
}

static const struct { const char *word; verb_fn fn; int costs_move; } verbs[] = {
    { "go", go, 1 }, { "take", take, 0 }, { "drop", drop, 0 },
    { "unlock", unlock, 1 }, { "inv", inventory, 0 },
};

/* Reads one command: skips blanks, lower-cases the verb, splits off the
   argument; '#' starts a comment up to the line end. Returns the characters
   consumed, or 0 at the end of the script. */
static int read_command(const char *p, char *verb, char *arg)
{
    const char *start = p;
    int n;
    verb[0] = arg[0] = '\0';
blank:
    if (*p == '\0') return (int)(p - start);
    if (*p == '#') goto comment;
    if (isspace((unsigned char)*p)) { p++; goto blank; }
    n = 0;
word:
    if (*p && !isspace((unsigned char)*p)) {
        /* Stops storing at 15 characters to leave room for the terminator in main's 16-byte
           buffers; the rest of a longer word is still consumed, so it cannot turn into the
           argument. */
        if (n < 15) verb[n++] = (char)tolower((unsigned char)*p);
        p++;
        goto word;
    }
    verb[n] = '\0';
    while (*p == ' ') p++;
    n = 0;
    /* Only spaces were skipped before this, so a bare "unlock" stops at its newline with an empty
       argument. The argument keeps its case and any inner spaces. */
    while (*p && *p != '\n') {
        if (n < 15) arg[n++] = *p;
        p++;
    }
    arg[n] = '\0';
    return (int)(p - start);
comment:
    while (*p && *p != '\n') p++;
    goto blank;
}

static const char script[] =
    "# a walk through the house\n"
    "go north\n TAKE lamp\n take book\ngo south\n"
    "GO down\ngo east\n# locked\n"
    "go up\ngo east\ntake key\ngo west\ngo down\nunlock\n"
    "go east\ntake gold\ninv\ndrop book\ntake gold\ninv\n"
    "dance\ngo sideways\ngo west\ngo up\ngo up\n";

int main(void)
{
    const char *p = script;
    char verb[16], arg[16];
    int n, done = 0, failures = 0;
    rooms[here].visits = 1;
    describe();
    while ((n = read_command(p, verb, arg)) > 0) {
        size_t v;
        p += n;
        /* Blanks after the last command count as consumed, so the final newline gives a positive
           length with an empty verb; the call after that returns 0 and ends the loop. */
        if (verb[0] == '\0') continue;
        printf("> %s %s\n", verb, arg);
        for (v = 0; v < sizeof verbs / sizeof verbs[0]; v++)
            if (strcmp(verbs[v].word, verb) == 0) break;
        if (v == sizeof verbs / sizeof verbs[0]) {
            printf("  I do not know how to %s.\n", verb);
            failures++;
            continue;
        }
        /* A refused command costs no move. The script ends with 5 failures: the locked vault, the
           heavy gold, "dance", "go sideways" and the last "go up". */
        if (verbs[v].fn(arg)) { moves += verbs[v].costs_move; done++; }
        else failures++;
    }
    n = score(0);
    printf("moves %d done %d failed %d score %d changes %d\n", moves, done, failures, n / 100, n % 100);
    for (n = 0; n < ROOM_COUNT; n++)
        printf("%s:%u%u%u ", rooms[n].name, rooms[n].visited, rooms[n].locked, (unsigned)rooms[n].visits);
    printf("\n");
    return failures;
}
