/* Shortest paths on a small weighted grid: a binary heap of records, Dijkstra
   with path reconstruction, a breadth-first flood over a bit set held in
   64-bit words, and A* with a Manhattan estimate to compare against. */
#include <stdio.h>
#include <string.h>

#define W 12
#define H 8
#define CELLS (W * H)
/* Large enough to mean unreached, yet adding a step cost or an estimate to it still fits in an
   int. */
#define INF 0x3fffffff

static const char *const map[H] = {
    "S..1#.....9.",
    ".#.1#.###...",
    ".#..#...#.#.",
    ".####.#.#.#.",
    "......#...#.",
    "#.#####.###.",
    "...5...2...#",
    ".#####.....G",
};

struct entry { int cost; short x, y; };

struct heap {
    /* Each cell is expanded once under either estimate and pushes at most four neighbours, so four
       slots per cell are enough. */
    struct entry items[CELLS * 4];
    int size;
    int pushes, pops;
};

static void heap_push(struct heap *h, int cost, int x, int y)
{
    int i = h->size++;
    struct entry e;
    e.cost = cost;
    e.x = (short)x;
    e.y = (short)y;
    h->pushes++;
    /* Costlier parents slide down into the hole and the new entry is written once at the end. An
       equal parent stops the climb. */
    while (i > 0) {
        int parent = (i - 1) / 2;
        if (h->items[parent].cost <= cost) break;
        h->items[i] = h->items[parent];
        i = parent;
    }
    h->items[i] = e;
}

/* The heap must not be empty. The last entry is taken off the end and sinks from the root, with
   the cheaper child moving up at each level. */
static struct entry heap_pop(struct heap *h)
{
    struct entry top = h->items[0];
    struct entry last = h->items[--h->size];
    int i = 0;
    h->pops++;
    for (;;) {
        int child = 2 * i + 1;
        if (child >= h->size) break;
        if (child + 1 < h->size && h->items[child + 1].cost < h->items[child].cost) child++;
        if (last.cost <= h->items[child].cost) break;
        h->items[i] = h->items[child];
        i = child;
    }
    h->items[i] = last;
    return top;
}

/* Returns the cost of entering a cell: -1 for a wall, digit plus one for a digit ('1' costs 2, '9'
   costs 10), otherwise 1. The coordinates must already be inside the grid. */
static int step_cost(int x, int y)
{
    char c = map[y][x];
    if (c == '#') return -1;
    if (c >= '1' && c <= '9') return c - '0' + 1;
    return 1;
}

static const signed char dirs[4][2] = { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };

/* The outputs are left unset when the character is absent, so the map must contain both S and G. */
static void find(char want, int *px, int *py)
{
    int x, y;
    for (y = 0; y < H; y++)
        for (x = 0; x < W; x++)
            if (map[y][x] == want) { *px = x; *py = y; return; }
}

typedef int (*estimate_fn)(int x, int y, int gx, int gy);

/* A zero estimate orders the heap by path cost alone, which turns the search into plain Dijkstra. */
static int no_estimate(int x, int y, int gx, int gy) { (void)x; (void)y; (void)gx; (void)gy; return 0; }
/* Never overestimates, because each step moves one cell and costs at least 1; that keeps the
   guided result optimal. */
static int manhattan(int x, int y, int gx, int gy)
{
    int dx = x - gx, dy = y - gy;
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

struct result { int cost; int length; int pops; char path[H][W + 1]; };

static void search(estimate_fn estimate, struct result *out)
{
    static struct heap heap;
    int dist[H][W];
    int from[H][W];
    int sx, sy, gx, gy, x, y;
    /* The heap is static and keeps its entries and counters from the previous search, so it is
       cleared on each call. */
    memset(&heap, 0, sizeof heap);
    for (y = 0; y < H; y++)
        for (x = 0; x < W; x++) { dist[y][x] = INF; from[y][x] = -1; }
    find('S', &sx, &sy);
    find('G', &gx, &gy);
    dist[sy][sx] = 0;
    heap_push(&heap, estimate(sx, sy, gx, gy), sx, sy);
    while (heap.size > 0) {
        struct entry e = heap_pop(&heap);
        const signed char (*d)[2];
        int here = dist[e.y][e.x];
        /* Improved cells are pushed again rather than updated in place. Removing the estimate
           recovers the path cost at push time; if it exceeds the current distance, the entry is
           stale. */
        if (e.cost - estimate(e.x, e.y, gx, gy) > here) continue;
        /* The goal's cost is final only when it is popped, not when it is first pushed. */
        if (e.x == gx && e.y == gy) break;
        for (d = dirs; d < dirs + 4; d++) {
            int nx = e.x + (*d)[0], ny = e.y + (*d)[1], c;
            if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
            c = step_cost(nx, ny);
            if (c < 0 || here + c >= dist[ny][nx]) continue;
            dist[ny][nx] = here + c;
            /* A cell is packed as y * W + x, so x 3, y 2 becomes 27; the walk back unpacks it with
               % and /. */
            from[ny][nx] = e.y * W + e.x;
            heap_push(&heap, here + c + estimate(nx, ny, gx, gy), nx, ny);
        }
    }
    for (y = 0; y < H; y++) {
        memcpy(out->path[y], map[y], W);
        out->path[y][W] = '\0';
    }
    out->cost = dist[gy][gx];
    out->length = 0;
    out->pops = heap.pops;
    /* Walks from the goal to the start, whose predecessor stays -1. Digits on the path keep their
       character, and an unreached goal would give length 0. */
    for (x = gx, y = gy; from[y][x] >= 0;) {
        int p = from[y][x];
        x = p % W;
        y = p / W;
        if (out->path[y][x] == '.') out->path[y][x] = '*';
        out->length++;
    }
}

/* Reachability as a bit set: one bit per cell in two 64-bit words. */
typedef unsigned long long word;
struct bits { word w[(CELLS + 63) / 64]; };

/* The upper bits of the index choose the word and the low six the bit: cell 70 is bit 6 of word 1.
   The cast makes the shift 64 bits wide. */
static void bit_set(struct bits *b, int i) { b->w[i >> 6] |= (word)1 << (i & 63); }
static int bit_get(const struct bits *b, int i) { return (int)(b->w[i >> 6] >> (i & 63)) & 1; }

static int popcount64(word v)
{
    int n = 0;
    /* Clears the lowest set bit, so the loop runs once per set bit. */
    while (v) { v &= v - 1; n++; }
    return n;
}

static int flood(int sx, int sy, struct bits *seen, int *rings)
{
    /* Cells are marked when queued, so none enters twice and CELLS slots are enough. */
    int queue[CELLS], head = 0, tail = 0, level_end, level = 0;
    bit_set(seen, sy * W + sx);
    queue[tail++] = sy * W + sx;
    level_end = tail;
    while (head < tail) {
        int cell = queue[head++], k;
        for (k = 0; k < 4; k++) {
            int nx = cell % W + dirs[k][0], ny = cell / W + dirs[k][1];
            if (nx < 0 || ny < 0 || nx >= W || ny >= H || map[ny][nx] == '#') continue;
            if (bit_get(seen, ny * W + nx)) continue;
            bit_set(seen, ny * W + nx);
            queue[tail++] = ny * W + nx;
        }
        /* When head reaches the end of a ring, the whole next ring is already queued, so tail
           marks its end. The start cell counts as the first ring. */
        if (head == level_end) { level++; level_end = tail; }
    }
    *rings = level;
    return tail;
}

int main(void)
{
    static struct result plain, guided;
    struct bits seen;
    int y, rings, reached, i;
    search(no_estimate, &plain);
    search(manhattan, &guided);
    printf("dijkstra cost %d steps %d\n", plain.cost, plain.length);
    printf("a-star   cost %d steps %d same %d fewer pops %d\n", guided.cost, guided.length,
           memcmp(plain.path, guided.path, sizeof plain.path) == 0, guided.pops <= plain.pops);
    for (y = 0; y < H; y++) printf("%s\n", plain.path[y]);
    memset(&seen, 0, sizeof seen);
    reached = flood(0, 0, &seen, &rings);
    printf("reached %d cells in %d rings; bits %d\n", reached, rings,
           popcount64(seen.w[0]) + popcount64(seen.w[1]));
    printf("words %llx %llx\n", seen.w[0], seen.w[1]);
    /* A step of 13 is W + 1, so this samples the diagonal from (0,0) to (7,7). */
    for (i = 0; i < CELLS; i += 13) printf("%d", bit_get(&seen, i));
    printf("\n");
    return plain.cost == guided.cost ? 0 : 1;
}
