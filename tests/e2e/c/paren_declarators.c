/* Declarators in parentheses read inside out: the suffixes after the
   parentheses apply to the type first and the declarator inside wraps the
   result. Sizes and element access of each shape, at file scope, in
   blocks, in structs, in parameters, in typedefs and in type names. */
#include <stdio.h>

/* Two arrays of five chars, 10 bytes in all; the next line instead declares two pointers, each to
   an array of three ints. */
static char (gx[2])[5];
static int (*gp[2])[3];
typedef int (*row_ptr)[4];
typedef char (name_table[3])[8];

/* With 8-byte pointers the 12 bytes of name are padded to 16 before rows, so the whole is 16 + 16
   + 24 = 56 bytes. */
struct holder {
  char (name[2])[6];
  int (*rows[2])[3];
  int *(flags[3]);
};

static int twice(int v) { return 2 * v; }
static int thrice(int v) { return 3 * v; }

/* Both parameters have the same type: the outer dimension of q becomes a pointer, while q[0] is
   still an array of 12 bytes. For grid the sum is 6 + 4 + 12 = 22. */
static int sum_rows(int (*m)[3], int (q[2])[3]) {
  return m[1][2] + q[1][0] + (int)sizeof q[0];
}

/* Returns a pointer to a whole array. The arrays are static so that the pointer stays valid after
   the return, and all callers share them. */
static int (*pick(int which))[4] {
  static int first[4] = {1, 2, 3, 4}, second[4] = {5, 6, 7, 8};
  return which ? &second : &first;
}

int main(void) {
  char (x[3])[4];
  /* Three pointers to arrays of four ints. Only a[0] and a[1] are set, so a[2] must not be
     dereferenced. */
  int (*a[3])[4];
  int row[4] = {10, 11, 12, 13};
  int other[4] = {20, 21, 22, 23};
  a[0] = &other;
  a[1] = &row;
  (*a[1])[2] += 100;
  printf("x=%d x[0]=%d a=%d *a[1]=%d (*a[1])[2]=%d (*a[0])[3]=%d\n", (int)sizeof x, (int)sizeof x[0],
         (int)sizeof a, (int)sizeof *a[1], (*a[1])[2], (*a[0])[3]);
  /* Letters run on across the rows: x[2][1] is 'a' + 2 * 4 + 1 = 'j'. */
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) x[i][j] = (char)('a' + i * 4 + j);
  printf("x[2][1]=%c x[1][3]=%c\n", x[2][1], x[1][3]);

  int *(c[2]);
  int (*(d))[6];
  int ((e))[2][3];
  int (f[2][3]);
  /* const belongs to the pointer, so cp can't be redirected but row can still be changed through
     it. */
  int (*const cp)[4] = &row;
  /* The null pointer is never followed: sizeof *d uses only the type, six ints or 24 bytes. */
  d = 0;
  e[1][2] = 7;
  f[1][1] = 9;
  printf("c=%d *d=%d e=%d e[1]=%d e[1][2]=%d f=%d f[1][1]=%d (*cp)[3]=%d\n", (int)sizeof c, (int)sizeof *d,
         (int)sizeof e, (int)sizeof e[1], e[1][2], (int)sizeof f, f[1][1], (*cp)[3]);

  gp[1] = 0;
  gx[1][4] = 'z';
  row_ptr rp = &row;
  /* The typedef already carries the outer dimension, so names is a 3 by 8 array of 24 bytes, not a
     pointer. */
  name_table names;
  names[2][0] = 'n';
  printf("gx=%d gx[1]=%d gx[1][4]=%c gp=%d rp=%d (*rp)[0]=%d names=%d names[2][0]=%c\n", (int)sizeof gx,
         (int)sizeof gx[1], gx[1][4], (int)sizeof gp, (int)sizeof rp, (*rp)[0], (int)sizeof names, names[2][0]);

  struct holder h;
  int three[3] = {4, 5, 6};
  h.rows[1] = &three;
  h.name[1][0] = 'h';
  h.flags[2] = &row[0];
  printf("holder=%d name=%d name[1]=%d rows=%d flags=%d (*h.rows[1])[2]=%d h.name[1][0]=%c *h.flags[2]=%d\n",
         (int)sizeof h, (int)sizeof h.name, (int)sizeof h.name[1], (int)sizeof h.rows, (int)sizeof h.flags,
         (*h.rows[1])[2], h.name[1][0], *h.flags[2]);

  int grid[2][3] = {{1, 2, 3}, {4, 5, 6}};
  printf("sum_rows=%d\n", sum_rows(grid, grid));
  printf("pick(0)[3]=%d pick(1)[0]=%d\n", (*pick(0))[3], (*pick(1))[0]);

  /* The brackets bind before the star, giving an array of two function pointers; the calls yield
     10 and 15. */
  int (*calls[2])(int) = {twice, thrice};
  printf("calls[0](5)=%d calls[1](5)=%d sizeof calls=%d\n", calls[0](5), calls[1](5), (int)sizeof calls);

  /* The same shapes without a name. With 8-byte pointers the sizes are 8, 24, 8 and 16; the extra
     parentheses in the third change nothing. */
  printf("sizeof(int (*)[4])=%d sizeof(char (*[3])[4])=%d sizeof(char ((*))[7])=%d sizeof(int (*[2])(int))=%d\n",
         (int)sizeof(int (*)[4]), (int)sizeof(char (*[3])[4]), (int)sizeof(char ((*))[7]),
         (int)sizeof(int (*[2])(int)));
  return 0;
}
