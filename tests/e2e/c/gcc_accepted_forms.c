/* Valid C that gcc accepts without -pedantic: declarations at the top of a
   switch body before its first label (their initializers never run, and
   statements there are never reached), stray semicolons at file scope, a
   pointer to an array given where a pointer to an array of const elements
   is wanted, and the escape characters gcc reads (\e is 27; \( \{ \[ \%
   are the character itself). Compound literals stand in a for's clauses. */
#include <stdio.h>

struct pt { int x, y; };

;
static int scaled(int k, int factor) {
  int out = -1;
  switch (k) {
    int step = 100;  /* in scope in every case; its initializer never runs */
    int local;
    printf("never printed\n");
  case 1:
    step = factor;
    local = step * 2;
    out = local;
    break;
  case 2: {
    step = factor + 1;
    out = step;
    break;
  }
  default:
    local = k;
    out = local + 1000;
  }
  return out;
};

static int nested(int a, int b) {
  int r = 0;
  switch (a) {
    int inner;
  case 0:
    switch (b) {
      int deeper;
    case 0:
      deeper = 7;
      r = deeper;
      break;
    default:
      r = -1;
    }
    break;
  case 1:
    inner = 40;
    r = inner + 2;
  }
  return r;
};;

/* A switch whose body has no label at all runs nothing of it. */
static int unlabelled(int k) {
  int r = 5;
  switch (k) {
    r = 6;
  }
  return r;
}

static int sum_row(const unsigned char (*row)[6]) {
  int s = 0;
  for (int i = 0; i < 6; i++) s += (*row)[i];
  return s;
}

static int sum_grid(const int (*grid)[2][3]) {
  int s = 0;
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 3; j++) s += (*grid)[i][j];
  return s;
}

int main(void) {
  printf("scaled=%d %d %d\n", scaled(1, 5), scaled(2, 5), scaled(9, 5));
  printf("nested=%d %d %d %d\n", nested(0, 0), nested(0, 1), nested(1, 0), nested(3, 3));
  printf("unlabelled=%d\n", unlabelled(0));
  unsigned char key[6] = {1, 2, 3, 4, 5, 250};
  printf("row=%d\n", sum_row(&key));
  const unsigned char (*view)[6] = &key;
  printf("view=%d\n", (*view)[5]);
  int grid[2][3] = {{1, 2, 3}, {4, 5, 6}};
  printf("grid=%d\n", sum_grid(&grid));
  const char *escapes = "\e\E\(\{\[\%";
  for (int i = 0; escapes[i]; i++) printf("escape%d=%d\n", i, escapes[i]);
  printf("char=%d\n", '\e');
  struct pt p;
  int area = 0;
  for (p = (struct pt){1, 2}; p.x < 4; p = (struct pt){p.x + 1, p.y + 1}) area += p.x * p.y;
  printf("literals=%d\n", area);
  return 0;
}
