/* Array bounds that are constant expressions give fixed-size arrays
   wherever an array type is made: file scope, members, typedefs, casts,
   compound literals and sizeof. Neighbouring objects are never overwritten. */
#include <stdio.h>

/* Sizes arrays with many kinds of constant expression and prints sizeof for them, so a wrongly
   folded bound shows as a wrong number. Plain ints stand between some of the arrays and are
   printed after the fills, which reveals a write past an array that was made too short. */
#define N 4
#define LEN 7
enum { SZ = 3, TWICE = 6 };

int before = 11;
int buf[N + 1];
int after1 = 77;
int t[SZ];
int after2 = 88;
char grid[SZ][N * 2];
int after3 = 99;
double weights[sizeof(int) * 2];
/* (4 + 2) / 2 is 3, and 3 % 5 leaves 3 elements. */
long long quad[(N + 2) / 2 % 5];
int by_sizeof[sizeof buf / sizeof buf[0]];
int by_enum[TWICE + 'a' - 'a'];
char shifted[1 << 5];
int masked[(0xF0 >> 4) & 7];
int chosen[SZ > 2 ? 4 : 1];
int casted[(int)sizeof(long long) * 2];
int logical[(1 && SZ) + (0 || 0) + 1];
/* -1u is the largest unsigned value, so with 32 bits the shift is logical and gives 15; a signed
   shift would give a negative bound. */
int unsigned_shift[(-1u >> 28) + 0];
/* Division truncates toward zero, so -7 % 3 is -1 and the bound is 3. */
int remainder_of_negative[-7 % 3 + 4];

struct rec {
  int id;
  char name[LEN + 1];
  int tail;
  short pair[SZ - 1][2];
  /* ~0 is -1, which makes 4 elements. */
  char complemented[~0 + 5];
  int aligned[_Alignof(double)];
};

typedef int row_t[N * 2];
typedef struct rec recs_t[SZ + 1];

static int sum(const int *v, int n) {
  int s = 0;
  for (int i = 0; i < n; i++) s += v[i];
  return s;
}

int main(void) {
  for (int i = 0; i < N + 1; i++) buf[i] = 1000 + i;
  for (int i = 0; i < SZ; i++) t[i] = 2000 + i;
  for (int i = 0; i < SZ; i++)
    for (int j = 0; j < N * 2; j++) grid[i][j] = (char)('a' + i + j);
  printf("1: %d %d %d %d %d\n", before, after1, after2, after3, buf[N]);
  printf("2: %d %d %d %d\n", (int)sizeof buf, (int)sizeof t, (int)sizeof grid, (int)sizeof grid[0]);
  printf("3: %d %d %d %d\n", (int)sizeof weights, (int)sizeof quad, (int)sizeof by_sizeof, (int)sizeof by_enum);
  printf("3b: %d %d %d %d %d %d %d\n", (int)sizeof shifted, (int)sizeof masked, (int)sizeof chosen, (int)sizeof casted,
         (int)sizeof logical, (int)sizeof unsigned_shift, (int)sizeof remainder_of_negative);
  printf("4: %c %c %d\n", grid[2][7], grid[1][0], sum(buf, N + 1));

  struct rec r;
  r.id = 1;
  r.tail = 2;
  for (int i = 0; i < LEN + 1; i++) r.name[i] = (char)('A' + i);
  r.name[LEN] = 0;
  r.pair[1][1] = 5;
  printf("5: %d %d %s %d size=%d\n", r.id, r.tail, r.name, r.pair[1][1], (int)sizeof(struct rec));

  row_t row;
  recs_t many;
  for (int i = 0; i < N * 2; i++) row[i] = i * i;
  /* Index 3 is the last of the SZ + 1 records. */
  many[SZ].id = 33;
  printf("6: %d %d %d %d\n", row[7], (int)sizeof(row_t), (int)sizeof many, many[SZ].id);

  static int static_local[SZ << 1];
  printf("6b: %d\n", (int)sizeof static_local);
  int local[N * N];
  int local_after = 55;
  for (int i = 0; i < N * N; i++) local[i] = i;
  printf("7: %d %d %d\n", local[15], local_after, (int)sizeof local);

  /* The three initialisers leave the last two of five elements zero, so lit[4] prints 0. */
  int *lit = (int[N + 1]){1, 2, 3};
  printf("8: %d %d %d %d\n", lit[0], lit[2], lit[4], (int)sizeof(int[N + 1]));
  printf("9: %d %d %d\n", (int)sizeof(char[SZ][LEN]), (int)sizeof(row_t *), (int)sizeof(int (*)[N]));
  /* Views the 16 ints as rows of four, so rows[2][3] is local[11]. */
  int (*rows)[N] = (int (*)[N])local;
  printf("10: %d %d\n", rows[2][3], (int)sizeof rows[0]);
  return 0;
}
