/* Arrays of arrays: indexing, row pointers, pointers to whole arrays,
   arrays passed to functions, sizeof at each level and initializers with
   nested braces. */
#include <stdio.h>

/* Reads and writes the same static arrays through different pointer types and prints what each
   view finds. The element type of a pointer sets its step, so row pointers move by 16 bytes and
   whole-array pointers reach all of grid. main works in order on shared data: cube is filled
   before its planes are read, and words is printed before two of its rows are swapped. */
static int grid[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
static char words[4][6] = {"one", "two", "three", "four"};
static int cube[2][3][4];

/* Weighting by row number exposes a wrong row stride: 10 * 1 + 26 * 2 + 42 * 3 = 188. */
static int sum_rows(int rows, int (*m)[4]) {
  int t = 0;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < 4; c++) t += m[r][c] * (r + 1);
  return t;
}
/* n must not exceed 4 or the number of rows. For grid the sum is 1 + 6 + 11 = 18. */
static int trace(int m[][4], int n) {
  int t = 0;
  for (int i = 0; i < n; i++) t += m[i][i];
  return t;
}
static void transpose(int in[3][4], int out[4][3]) {
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) out[c][r] = in[r][c];
}
/* Relies on a terminating zero within the six bytes of a row; the four words give 3 + 3 + 5 + 4 =
   15. */
static int count_chars(char (*w)[6], int n) {
  int t = 0;
  for (int i = 0; i < n; i++)
    for (char *p = w[i]; *p; p++) t++;
  return t;
}

int main(void) {
  printf("1: %d %d %d %d\n", (int)sizeof grid, (int)sizeof grid[0], (int)sizeof grid[0][0], (int)(sizeof grid / sizeof grid[0]));
  printf("2: %d %d %d\n", grid[1][2], grid[2][3], *(*(grid + 2) + 1));
  printf("3: %d %d\n", sum_rows(3, grid), trace(grid, 3));
  int t[4][3];
  transpose(grid, t);
  printf("4: %d %d %d %d\n", t[0][0], t[3][2], t[1][2], t[2][1]);
  printf("5: %s %s %c %d\n", words[2], words[3], words[1][2], count_chars(words, 4));
  /* Row pointers and pointers to arrays step by whole rows. */
  int (*row)[4] = grid;
  /* row now points at grid[1], so row[1][3] below is grid[2][3], which is 12. */
  row++;
  printf("6: %d %d %d\n", (*row)[0], row[1][3], (int)(row - grid));
  int *flat = &grid[0][0];
  printf("7: %d %d\n", flat[5], flat[11]);
  int (*whole)[3][4] = &grid;
  printf("8: %d %d\n", (*whole)[2][0], (int)sizeof *whole);
  /* Three dimensions. */
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 3; j++)
      for (int k = 0; k < 4; k++) cube[i][j][k] = i * 100 + j * 10 + k;
  printf("9: %d %d %d %d\n", cube[1][2][3], cube[0][1][2], (int)sizeof cube[1], (int)sizeof cube[1][2]);
  /* cube[1] decays to a pointer to its first row, making plane[1][1] the element cube[1][1][1],
     111. */
  int (*plane)[4] = cube[1];
  printf("10: %d %d\n", plane[1][1], *(*(*(cube + 1) + 2) + 0));
  /* Local arrays with partial initializers. */
  int part[3][3] = {{1}, {2, 3}, {0}};
  /* Folding in base 3 makes position count, so a misplaced element or a missing zero fill shows.
     The expected total is 6561 + 486 + 243 = 7290. */
  int s = 0;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) s = s * 3 + part[i][j];
  printf("11: %d\n", s);
  /* Arrays of pointers. */
  const char *names[] = {"alpha", "beta", "gamma"};
  const char **np = names;
  printf("12: %s %c %c %d\n", np[1], *np[2], names[0][4], (int)(sizeof names / sizeof names[0]));
  int a0[2] = {1, 2}, a1[3] = {3, 4, 5};
  int *rows[2] = {a0, a1};
  /* rows holds pointers to the arrays, so this changes a1[2] itself from 5 to 7. */
  rows[1][2] += rows[0][1];
  printf("13: %d %d\n", a1[2], *(rows[1] + 1));
  /* Array element addresses. */
  printf("14: %d %d\n", (int)((char *)&grid[2][1] - (char *)grid), (int)(&cube[1][0][0] - &cube[0][0][0]));
  /* Swapping rows with a temporary. */
  char tmp[6];
  /* Copying all six bytes carries the terminating zero along with the text. */
  for (int i = 0; i < 6; i++) tmp[i] = words[0][i];
  for (int i = 0; i < 6; i++) words[0][i] = words[3][i];
  for (int i = 0; i < 6; i++) words[3][i] = tmp[i];
  printf("15: %s %s\n", words[0], words[3]);
  return 0;
}
