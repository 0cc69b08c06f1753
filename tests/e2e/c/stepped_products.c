/* Counting loops whose products of the counter and addresses walked by it
   are stepped from turn to turn (built at -O3, where that is done): column
   and row walks of int, long long and char arrays, int, long long and
   unsigned counters, counters that start at a variable or a negative value,
   bounds that end the loop at once, a product read after the loop, and a
   loop that leaves early. */
int printf(const char *format, ...);

int grid[40][40];
long long wide[30][30];
char bytes[16][64];

static int column_sum(int col, int n) {
  int sum = 0;
  for (int k = 0; k < n; k++) sum += grid[k][col] * (k + 1);
  return sum;
}

static long long wide_column(int col, long long n) {
  long long sum = 0;
  for (long long k = 0; k < n; k++) sum += wide[k][col] - k;
  return sum;
}

static int from(int start, int n, int step_seen) {
  int total = 0;
  for (int k = start; k < n; k++) total += k * 37 + grid[k + 20][3] + step_seen;
  return total;
}

static unsigned int unsigned_walk(unsigned int start, unsigned int n) {
  unsigned int total = 0;
  for (unsigned int k = start; k < n; k++) total = total * 3 + bytes[k][k % 64] + k * 1000u;
  return total;
}

static int last_product(int n) {
  int last = -1;
  for (int k = 0; k < n; k++) last = k * 123;
  return last;
}

static int early(int limit) {
  int k;
  for (k = 0; k < 40; k++)
    if (grid[k][k] * 7 > limit) break;
  return k;
}

static long long rows(int n) {
  long long total = 0;
  for (int i = 0; i < n; i++) {
    long long row = 0;
    for (int j = 0; j < n; j++) row += grid[i][j] * j;
    total = (total * 5) % 1000003 + row;
  }
  return total;
}

int main(void) {
  for (int i = 0; i < 40; i++)
    for (int j = 0; j < 40; j++) grid[i][j] = (i * 13 + j * 7) % 19 - 9;
  for (int i = 0; i < 30; i++)
    for (int j = 0; j < 30; j++) wide[i][j] = (long long)(i - 15) * 100000000LL + j;
  for (int i = 0; i < 16; i++)
    for (int j = 0; j < 64; j++) bytes[i][j] = (char)(i * 5 + j * 3);
  printf("column_sum(3,40)=%d column_sum(39,17)=%d column_sum(0,0)=%d\n", column_sum(3, 40), column_sum(39, 17),
         column_sum(0, 0));
  printf("wide_column(5,30)=%lld wide_column(29,-4)=%lld\n", wide_column(5, 30), wide_column(29, -4));
  printf("from(-20,20,1)=%d from(7,3,2)=%d from(-5,-1,0)=%d\n", from(-20, 20, 1), from(7, 3, 2), from(-5, -1, 0));
  printf("unsigned_walk(2,16)=%u unsigned_walk(9,9)=%u\n", unsigned_walk(2, 16), unsigned_walk(9, 9));
  printf("last_product(10)=%d last_product(0)=%d\n", last_product(10), last_product(0));
  printf("early(40)=%d early(1000)=%d\n", early(40), early(1000));
  printf("rows(40)=%lld rows(1)=%lld\n", rows(40), rows(1));
  return 0;
}
