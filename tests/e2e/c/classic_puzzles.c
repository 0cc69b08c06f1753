/* Classic puzzle and dynamic-programming programs: N-queens, a sudoku
   backtracking solver, the game of life, Towers of Hanoi, a sieve, LCS,
   knapsack and Dijkstra over an adjacency matrix. */
#include <stdio.h>
#include <string.h>

/* Counts the ways to fill the rows from row on. The masks hold the taken columns and both diagonal
   directions; they are passed by value, so returning from a branch undoes its queen without any
   cleanup. */
static int queens(int n, int row, int cols, int d1, int d2)
{
    int count = 0, c;
    if (row == n) return 1;
    for (c = 0; c < n; c++) {
        /* Squares on one diagonal share row + c, those on the other share row - c. Adding n keeps
           the second shift count positive: with n = 9 it runs from 1 to 17. */
        if (cols & (1 << c) || d1 & (1 << (row + c)) || d2 & (1 << (row - c + n))) continue;
        count += queens(n, row + 1, cols | 1 << c, d1 | 1 << (row + c), d2 | 1 << (row - c + n));
    }
    return count;
}

static int grid[9][9];

/* One loop checks row, column and box together. br and bc round down to the box corner, so r = 7
   gives 6, and i / 3 and i % 3 step through its nine cells. */
static int can_place(int r, int c, int v)
{
    int i, br = r / 3 * 3, bc = c / 3 * 3;
    for (i = 0; i < 9; i++)
        if (grid[r][i] == v || grid[i][c] == v || grid[br + i / 3][bc + i % 3] == v) return 0;
    return 1;
}

/* Counts every digit tried in a cell, including those taken back later. */
static long solve_steps;

/* Fills the first empty cell at or after pos and recurses. On success the grid is left solved; on
   failure it is as the caller had it. */
static int sudoku(int pos)
{
    int r, c, v;
    while (pos < 81 && grid[pos / 9][pos % 9]) pos++;
    if (pos == 81) return 1;
    r = pos / 9;
    c = pos % 9;
    for (v = 1; v <= 9; v++) {
        if (!can_place(r, c, v)) continue;
        grid[r][c] = v;
        solve_steps++;
        if (sudoku(pos + 1)) return 1;
    }
    /* The cell must be emptied again, or the scan for zero cells would skip it on the next attempt
       with a stale digit inside. */
    grid[r][c] = 0;
    return 0;
}

#define W 12
#define H 10

/* cur and next must be different arrays, since neighbours are still read from cur after earlier
   cells are written. */
static void life_step(char cur[H][W], char next[H][W])
{
    int r, c, dr, dc;
    for (r = 0; r < H; r++)
        for (c = 0; c < W; c++) {
            int n = 0;
            for (dr = -1; dr <= 1; dr++)
                for (dc = -1; dc <= 1; dc++) {
                    if (!dr && !dc) continue;
                    /* The edges wrap around. Adding H or W first avoids a negative remainder: row
                       0 with dr = -1 gives 9. */
                    n += cur[(r + dr + H) % H][(c + dc + W) % W] == '#';
                }
            next[r][c] = (n == 3 || (n == 2 && cur[r][c] == '#')) ? '#' : '.';
        }
}

static int hanoi_moves;
static char hanoi_log[64];

/* Moves n - 1 discs aside, then the largest, then the rest on top, which takes 2^n - 1 moves: 1023
   for n = 10. */
static void hanoi(int n, char from, char to, char via)
{
    if (n == 0) return;
    hanoi(n - 1, from, via, to);
    /* Logs the first 21 moves at three characters each, 63 of the 64 bytes. main later turns the
       last space into the terminator. */
    if (hanoi_moves < 21) {
        hanoi_log[hanoi_moves * 3] = from;
        hanoi_log[hanoi_moves * 3 + 1] = to;
        hanoi_log[hanoi_moves * 3 + 2] = ' ';
    }
    hanoi_moves++;
    hanoi(n - 1, via, to, from);
}

static int lcs(const char *a, const char *b, char *out)
{
    /* t[i][j] is the best length for the suffixes a[i..] and b[j..]. Row n and column m serve as
       the zero border, so neither string may exceed 39 characters. */
    static int t[40][40];
    int n = (int)strlen(a), m = (int)strlen(b), i, j, k;
    /* Runs backwards because each entry needs those at i + 1 and j + 1. */
    for (i = n; i >= 0; i--)
        for (j = m; j >= 0; j--) {
            if (i == n || j == m) t[i][j] = 0;
            else if (a[i] == b[j]) t[i][j] = 1 + t[i + 1][j + 1];
            else t[i][j] = t[i + 1][j] > t[i][j + 1] ? t[i + 1][j] : t[i][j + 1];
        }
    /* Follows the table forwards to recover one longest subsequence; a tie skips a character of a. */
    for (i = j = k = 0; i < n && j < m;) {
        if (a[i] == b[j]) {
            out[k++] = a[i];
            i++;
            j++;
        } else if (t[i + 1][j] >= t[i][j + 1]) i++;
        else j++;
    }
    out[k] = 0;
    return t[0][0];
}

static int knapsack(const int *w, const int *v, int n, int cap)
{
    /* best[c] is the highest value within capacity c, so cap may be at most 100. */
    int best[101];
    int i, c;
    memset(best, 0, sizeof best);
    /* Capacity goes down so that best[c - w[i]] does not yet include item i. Going up, the item of
       weight 12 could be counted again at 24. */
    for (i = 0; i < n; i++)
        for (c = cap; c >= w[i]; c--)
            if (best[c - w[i]] + v[i] > best[c]) best[c] = best[c - w[i]] + v[i];
    return best[cap];
}

#define V 6
#define INF 1000000

/* A zero in g means no edge, and weights must not be negative because a finished vertex is not
   reopened. */
static void dijkstra(int g[V][V], int src, int dist[V], int prev[V])
{
    int done[V] = { 0 }, i, k;
    for (i = 0; i < V; i++) {
        dist[i] = INF;
        prev[i] = -1;
    }
    dist[src] = 0;
    for (k = 0; k < V; k++) {
        int u = -1;
        for (i = 0; i < V; i++)
            if (!done[i] && (u < 0 || dist[i] < dist[u])) u = i;
        /* The nearest open vertex is unreachable, so all remaining ones are too. */
        if (dist[u] == INF) break;
        done[u] = 1;
        for (i = 0; i < V; i++)
            if (g[u][i] && dist[u] + g[u][i] < dist[i]) {
                dist[i] = dist[u] + g[u][i];
                prev[i] = u;
            }
    }
}

int main(void)
{
    static const char *puzzle = "530070000600195000098000060800060003400803001700020006060000280000419005000080079";
    char a[H][W], b[H][W];
    static char sieve[10001];
    int n, r, c, gen, primes = 0, last = 0;
    char common[40];
    int weights[] = { 12, 7, 11, 8, 9, 5, 3, 20 };
    int values[] = { 24, 13, 23, 15, 16, 9, 4, 41 };
    int g[V][V] = { { 0, 7, 9, 0, 0, 14 }, { 7, 0, 10, 15, 0, 0 }, { 9, 10, 0, 11, 0, 2 },
                    { 0, 15, 11, 0, 6, 0 }, { 0, 0, 0, 6, 0, 9 },  { 14, 0, 2, 0, 9, 0 } };
    int dist[V], prev[V];

    for (n = 1; n <= 9; n++) printf("%d ", queens(n, 0, 0, 0, 0));
    printf("\n");

    for (n = 0; n < 81; n++) grid[n / 9][n % 9] = puzzle[n] - '0';
    n = sudoku(0);
    printf("sudoku %d steps %ld\n", n, solve_steps);
    for (r = 0; r < 9; r++) {
        for (c = 0; c < 9; c++) putchar('0' + grid[r][c]);
        putchar(r % 3 == 2 ? '\n' : '|');
    }

    memset(a, '.', sizeof a);
    a[1][2] = a[2][3] = a[3][1] = a[3][2] = a[3][3] = '#';
    a[7][8] = a[7][9] = a[7][10] = '#';
    /* Two steps per pass bring the result back into a, for 16 generations in all. */
    for (gen = 0; gen < 8; gen++) {
        life_step(a, b);
        life_step(b, a);
    }
    for (r = 0; r < H; r++) {
        for (c = 0; c < W; c++) putchar(a[r][c]);
        putchar('\n');
    }

    hanoi(10, 'A', 'C', 'B');
    hanoi_log[21 * 3 - 1] = 0;
    printf("hanoi %d: %s\n", hanoi_moves, hanoi_log);

    for (n = 2; n <= 10000; n++) {
        if (sieve[n]) continue;
        primes++;
        last = n;
        /* Smaller multiples of n have a smaller prime factor and are already marked. */
        for (r = n * n; r <= 10000; r += n) sieve[r] = 1;
    }
    printf("primes %d last %d\n", primes, last);

    printf("lcs %d ", lcs("AGGTABQMXYZRT", "GXTXAYBMQRZT", common));
    printf("%s\n", common);
    printf("knapsack %d %d %d\n", knapsack(weights, values, 8, 20), knapsack(weights, values, 8, 50),
           knapsack(weights, values, 3, 100));

    dijkstra(g, 0, dist, prev);
    for (n = 0; n < V; n++) {
        int path[V], len = 0, p;
        /* prev leads from the target back to the source, whose entry is -1, so the path is
           collected in reverse and printed from its end. Vertex 4 gives 0 2 5 4 at distance 20. */
        for (p = n; p >= 0; p = prev[p]) path[len++] = p;
        printf("to %d: %d via", n, dist[n]);
        while (len) printf(" %d", path[--len]);
        printf("\n");
    }
    return 0;
}
