/* Arithmetic that reads a loaded value straight from memory: int and long
   long additions, subtractions and products whose one operand is a load
   (either side of those that commute), 64-bit and, or and xor, unsigned
   ints that wrap, int products widened afterwards (the upper half must be
   the sign), a matrix product's inner loop, and a function with so many
   live values that some of them live in memory while they are read. */
int printf(const char *format, ...);

int a[6][6];
int b[6][6];
unsigned long long wide[8];
unsigned int u[8];

static int dot(int n, int row, int col) {
  int sum = 0;
  for (int k = 0; k < n; k++) sum += a[row][k] * b[k][col];
  return sum;
}

static long long widened(const int *p, int n) {
  long long total = 0;
  for (int i = 0; i < n; i++) {
    int product = p[i] * 3 - p[n - 1 - i];
    total += product;  /* the int is widened: its sign must be right */
  }
  return total;
}

static unsigned int wrapped(const unsigned int *p, int n) {
  unsigned int h = 2166136261u;
  for (int i = 0; i < n; i++) h = p[i] * h + (h >> 3);
  return h;
}

static unsigned long long mixed(const unsigned long long *p, int n) {
  unsigned long long acc = 0x0123456789ABCDEFULL;
  for (int i = 0; i < n; i++) {
    acc = acc ^ p[i];
    acc = (p[i + 1] & acc) + 12345;
    acc = (p[i + 2] | (acc >> 7)) * 3 + (acc >> 1);
  }
  return acc;
}

static long long left_and_right(const int *p, const int *q) {
  int x = p[0] + q[0];
  int y = q[1] - p[1];
  int z = p[2] * q[2];
  int w = 100 - q[3];
  return (long long)x * 1000000 + y * 10000 + z * 100 + w;
}

/* Twenty values live across the loop, more than there are registers,
   each reading its own element. */
static long long crowded(const int *p, const long long *q, int n) {
  long long s0 = 1, s1 = 2, s2 = 3, s3 = 4, s4 = 5, s5 = 6, s6 = 7, s7 = 8, s8 = 9, s9 = 10;
  int t0 = 11, t1 = 12, t2 = 13, t3 = 14, t4 = 15, t5 = 16, t6 = 17, t7 = 18, t8 = 19, t9 = 20;
  for (int i = 0; i < n; i++) {
    s0 += q[i];
    s1 ^= q[i + 1];
    s2 = s2 * 3 + q[i + 2];
    s3 -= q[i + 3];
    s4 &= q[i + 4];
    s5 += s4 * q[i + 5];
    s6 = q[i + 6] - s6;
    s7 |= q[i + 7];
    s8 += s0 + q[i + 8];
    s9 = (s9 * 7) ^ q[i + 9];
    t0 += p[i];
    t1 *= p[i + 1];
    t2 -= p[i + 2];
    t3 = p[i + 3] - t3;
    t4 += t3 * p[i + 4];
    t5 = t5 * 7 + p[i + 5];
    t6 += p[i + 6];
    t7 = p[i + 7] + t7 * 2;
    t8 -= p[i + 8];
    t9 ^= t8 + p[i + 9];
  }
  return s0 + s1 + s2 + s3 + s4 + s5 + s6 + s7 + s8 + s9 +
         (long long)t0 * t1 + t2 + t3 + t4 + t5 + t6 + t7 + t8 + t9;
}

int main(void) {
  for (int i = 0; i < 6; i++)
    for (int j = 0; j < 6; j++) {
      a[i][j] = (i * 7 + j * 3) % 11 - 5;
      b[i][j] = (i * 5 + j * 11) % 13 - 6;
    }
  for (int i = 0; i < 8; i++) {
    wide[i] = (unsigned long long)(i + 1) * 0x10000001ULL * (i % 2 ? 0xFFFFFFFFFFFFFFFFULL : 1);
    u[i] = 0xFFFFFFF0u + (unsigned int)i * 0x01010101u;
  }
  int stack[8] = {1000000, -2000000, 3000000, -40000, 50000, -600, 70, 2147483647};
  int trace = 0;
  for (int i = 0; i < 6; i++) trace += dot(6, i, i);
  printf("dot(0,5)=%d trace=%d\n", dot(6, 0, 5), trace);
  printf("widened=%lld\n", widened(stack, 7));
  printf("wrapped=%u\n", wrapped(u, 8));
  printf("mixed=%llu\n", mixed(wide, 6));
  printf("left_and_right=%lld\n", left_and_right(stack + 4, &a[1][0]));
  int p[20];
  for (int i = 0; i < 20; i++) p[i] = i * 3 - 7;
  long long q[20];
  for (int i = 0; i < 20; i++) q[i] = (long long)i * 1000003 - 5000000 + (i % 3 == 0 ? 0x7F0000000LL : 0);
  printf("crowded=%lld\n", crowded(p, q, 9));
  return 0;
}
