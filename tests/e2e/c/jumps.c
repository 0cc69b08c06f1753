/* goto: into a block whose locals were declared before the label, out of
   nested blocks and loops, backwards inside the scope of a variable-length
   array (which stays allocated), and out of it (which frees it). */
#include <stdio.h>

/* Both paths return 7 + 3 + 3 = 13, because every variable the sum reads is assigned again after
   the label. */
static int into_block(int skip) {
  int r = 0;
  if (skip) goto inside;
  {
    int b;
    int arr[4];
    double d;
    b = 5;
    arr[0] = 1;
    d = 0.5;
  inside:
    b = 7;
    arr[2] = 3;
    d = 1.5;
    r = b + arr[2] + (int)(d * 2);
  }
  return r;
}

static int loop_by_goto(int n) {
  int i = 0, total = 0;
again:
  if (i < n) {
    int sq = i * i;
    total += sq;
    i++;
    goto again;
  }
  return total;
}

static int find(int grid[3][3], int want) {
  int found = -1;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++)
      if (grid[r][c] == want) {
        /* Packs row and column into one number: 6 sits at row 1, column 2, giving 12. The goto
           leaves both loops at once, where a break would leave just the inner one. */
        found = r * 10 + c;
        goto done;
      }
done:
  return found;
}

static int vla_goto(int n) {
  int total = 0;
  {
    int a[n];
    int i = 0;
  /* The label must stand after i = 0, or each jump would restart the fill. The body runs before
     the test, so n has to be at least 1. */
  refill:
    a[i] = i * 2;
    total += a[i];
    i++;
    if (i < n) goto refill;
    if (total > 1000) goto out;
  }
  for (int k = 0; k < 3; k++) {
    int b[n + k];
    b[0] = k;
    total += b[0];
    /* Leaves on the second pass, so this loop adds 0 + 1: n = 5 gives 20 + 1 = 21. */
    if (k == 1) goto out;
  }
out:
  return total;
}

static int switch_goto(int v) {
  switch (v) {
    case 1: goto one;
    case 2: return 20;
    default: break;
  }
  return 0;
one:
  return 10;
}

int main(void) {
  printf("1: %d %d\n", into_block(0), into_block(1));
  printf("2: %d %d\n", loop_by_goto(5), loop_by_goto(0));
  int grid[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  printf("3: %d %d\n", find(grid, 6), find(grid, 10));
  for (int r = 0; r < 4; r++) printf("4: %d\n", vla_goto(5 + r));
  printf("5: %d %d %d\n", switch_goto(1), switch_goto(2), switch_goto(3));
  int count = 0;
  for (int i = 0; i < 10; i++) {
    if (i % 2) continue;
    /* Reached with 8, after 0, 2, 4 and 6 have made 12. */
    if (i > 6) break;
    count += i;
  }
  int w = 0;
  while (1) {
    if (++w == 5) break;
  }
  int dw = 0;
  do {
    dw += 3;
  } while (dw < 10);
  printf("6: %d %d %d\n", count, w, dw);
  return 0;
}
