/* Jumps and scopes: goto backwards over declarations with initializers,
   goto out of nested blocks and loops, shadowing in nested blocks, static
   locals in recursive functions and labels in switch bodies. */
#include <stdio.h>

static int depth_seen;
static int recurse(int n) {
  static int calls;
  calls++;
  if (n > depth_seen) depth_seen = n;
  if (n < 5) recurse(n + 1);
  return calls;
}

static int retry(int fail_times) {
  int attempts = 0;
again:
  {
    int local = attempts * 10;
    attempts++;
    if (attempts <= fail_times) goto again;
    return local + attempts;
  }
}

static int find(int grid[3][3], int want, int *row, int *col) {
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) {
      if (grid[r][c] == want) {
        *row = r;
        *col = c;
        goto found;
      }
    }
  }
  return 0;
found:
  return 1;
}

static int cleanup_chain(int fail_at) {
  int steps = 0;
  if (fail_at == 1) goto fail1;
  steps += 1;
  if (fail_at == 2) goto fail2;
  steps += 10;
  if (fail_at == 3) goto fail3;
  steps += 100;
  return steps;
fail3:
  steps += 1000;
fail2:
  steps += 10000;
fail1:
  steps += 100000;
  return -steps;
}

int main(void) {
  int calls = recurse(0);
  printf("1: %d %d\n", calls, depth_seen);
  printf("2: %d %d %d\n", retry(0), retry(3), retry(7));
  int grid[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  int r = -1, c = -1;
  int ok = find(grid, 8, &r, &c);
  printf("3: %d %d %d %d\n", ok, r, c, find(grid, 10, &r, &c));
  for (int i = 0; i <= 4; i++) printf("%d ", cleanup_chain(i));
  printf("\n");
  /* Shadowing. */
  int x = 1;
  {
    int x = 2;
    {
      int x = 3;
      printf("4: %d", x);
    }
    printf(" %d", x);
  }
  printf(" %d\n", x);
  for (int x = 10; x < 12; x++) {
    int y = x * 2;
    {
      int x = y + 1;
      printf("5: %d %d\n", x, y);
    }
  }
  /* A counted loop built from goto. */
  int i = 0, sum = 0;
loop:
  if (i < 10) {
    sum += i;
    i++;
    goto loop;
  }
  printf("6: %d %d %d\n", sum, i, x);
  /* Labels inside a switch body at its top level. */
  int state = 0, out = 0;
  while (state < 4) {
    switch (state) {
      case 0: out += 1; state = 2; break;
      case 1: out += 10; state = 3; break;
      case 2: out += 100; state = 1; break;
      default: out += 1000; state = 4;
    }
  }
  printf("7: %d\n", out);
  return 0;
}
