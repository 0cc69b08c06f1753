/* Int values carried round a loop and stepped there, whose upper bits only
   some reads need: indices (negative ones too), quotients, remainders,
   compares, conversions to long long and double, call arguments and
   returned values all see the whole value, while the steps wrap in 32 (or
   16, or 8) bits where they pass the type's end. */
#include <stdio.h>

static long long seen(long long v) { return v * 3 + 1; }

/* A small stack machine: pc and sp are stepped in every case and read
   whole as indices; sp starts in the middle of the stack and goes below
   it, so its indices are negative. */
static int run(const int *code, int *mid) {
  int sp = 0, pc = 0, steps = 0;
  for (;;) {
    int op = code[pc++];
    steps++;
    switch (op) {
    case 0: return mid[sp - 1] * 1000 + steps;
    case 1: mid[sp++] = code[pc++]; break;
    case 2: sp--; mid[sp - 1] += mid[sp]; break;
    case 3: sp -= 2; break;
    case 4: mid[sp] = mid[sp - 1]; sp++; break;
    case 5: { int target = code[pc++]; if (mid[--sp] > 0) pc = target; break; }
    }
  }
}

/* h steps through unsigned arithmetic and wraps past INT_MAX; each turn
   reads it whole in several ways. */
static long long mix(int turns) {
  int h = 0x7ffffff0;
  short s = 32000;
  signed char b = 120;
  long long total = 0;
  static const int table[16] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
  for (int i = 0; i < turns; i++) {
    h = (int)((unsigned)h + 0x10000001u);
    s = (short)(s + 700);
    b = (signed char)(b + 9);
    total += (long long)h / 1000 + h % 7 + (h < 0 ? -1 : 1) + table[h & 15];
    total += (long long)s * 3 + s / 5 + b * 7 + (long long)b;
    total += (long long)((double)h / 8.0) + seen(h) + seen(s) + seen(b);
  }
  return total + h + s + b;
}

/* k changes sign at every step, growing by 5; besides the widenings, a
   quotient and a shift read it whole (a negative k's upper bits are all
   ones). */
static long long down(int n) {
  int k = 10;
  long long total = 0;
  for (int i = 0; i < n; i++) {
    total += (long long)k * 5 + k / 2 + (k >> 1) + seen(k);
    k = k * -1 - 5;
  }
  return total;
}

static int last_step(int n) {
  int k = 2147483600;
  while (n-- > 0) k = (int)((unsigned)k + 13u);
  return k;
}

int main(void) {
  /* sp -= 4; push 9; loop: push -1; add; dup; jump back while > 0;
     then 1 5 1 7 2: 12 on top. */
  static const int code[] = {3, 3, 1, 9, 1, -1, 2, 4, 5, 4, 1, 5, 1, 7, 2, 0};
  int stack[40] = {0};
  printf("run=%d\n", run(code, stack + 20));
  for (int turns = 1; turns <= 40; turns += 13) printf("mix(%d)=%lld\n", turns, mix(turns));
  for (int n = 0; n < 12; n += 5) printf("last_step(%d)=%d\n", n, last_step(n));
  for (int n = 1; n < 30; n += 9) printf("down(%d)=%lld\n", n, down(n));
  return 0;
}
