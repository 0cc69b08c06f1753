/* Loops whose bodies branch into two arms that meet again: the arm taken
   when the condition holds is laid out in line and the other apart. Arms
   that compute, arms of copies (conditional moves), arms nested in arms,
   an arm that leaves the loop, an arm that loops back by itself, and a
   diamond whose join is the loop's own test. */
int printf(const char *format, ...);

static long long halving(long long n) {
  long long steps = 0;
  while (n != 1) {
    if (n % 2 == 0)
      n = n / 2;
    else
      n = 3 * n + 1;
    steps++;
  }
  return steps;
}

static long long nested(const int *v, int n) {
  long long s = 0;
  for (int i = 0; i < n; i++) {
    if (v[i] > 0) {
      if (v[i] % 3 == 0)
        s += v[i] * 2;
      else
        s -= v[i];
    } else {
      if (v[i] < -50)
        s ^= v[i];
      else
        s += 7;
    }
  }
  return s;
}

static long long copies(const long long *v, int n) {
  long long lo = 0, hi = 0;
  for (int i = 0; i < n; i++) {
    long long a = v[i], b = v[n - 1 - i];
    if (a < b) {
      lo = a;
      hi = b;
    } else {
      lo = b;
      hi = a;
    }
    v = v + 0;
  }
  return hi * 1000 + lo;
}

static int leaves(const int *v, int n) {
  int i = 0, s = 0;
  for (; i < n; i++) {
    if (v[i] == 99)
      break;
    else
      s += v[i];
  }
  return s * 100 + i;
}

static int to_test(int n) {
  int a = 0, b = 0;
  while (a + b < n) {
    if ((a ^ b) & 1)
      a += 3;
    else
      b += 1;
  }
  return a * 1000 + b;
}

int main(void) {
  long long total = 0;
  for (long long i = 1; i < 3000; i++) total += halving(i);
  printf("halving %lld\n", total);
  int v[64];
  long long w[64];
  for (int i = 0; i < 64; i++) {
    v[i] = (i * 37) % 201 - 100;
    w[i] = (long long)(i * 7919) % 1000 - 500;
  }
  v[40] = 99;
  printf("nested %lld\n", nested(v, 64));
  printf("copies %lld\n", copies(w, 64));
  printf("leaves %d %d\n", leaves(v, 64), leaves(v, 30));
  printf("to test %d %d\n", to_test(100), to_test(1));
  return 0;
}
