/* Control flow: nested loops with break and continue, switch fall-through
   and default placement, loops driven by goto, do-while with continue,
   the comma operator in loop heads and short-circuit evaluation. */
#include <stdio.h>

static int trace_count;
static int trace(int v) { trace_count++; return v; }

static int classify(int v) {
  int r = 0;
  switch (v) {
    default: r += 1000;
    case 1: r += 1;
    case 2: r += 2; break;
    case 3:
    case 4: r += 34;
    case 5: { int k = v * 10; r += k; } break;
    case 6: return -6;
    case 7: ;
  }
  return r;
}

static int primes_below(int n) {
  int count = 0;
  for (int i = 2; i < n; i++) {
    int j;
    for (j = 2; j * j <= i; j++)
      if (i % j == 0) break;
    if (j * j <= i) continue;
    count++;
  }
  return count;
}

static int goto_sum(int n) {
  int i = 0, s = 0;
top:
  if (i >= n) goto done;
  s += i;
  i++;
  goto top;
done:
  return s;
}

static const char *state_machine(const char *in, char *out) {
  char *o = out;
  int state = 0;
  for (; *in; in++) {
    switch (state) {
      case 0:
        if (*in == '"') { state = 1; continue; }
        *o++ = *in;
        break;
      case 1:
        if (*in == '"') { state = 0; continue; }
        if (*in == '\\') { state = 2; continue; }
        *o++ = *in - 32;
        break;
      case 2:
        *o++ = '!';
        state = 1;
        break;
    }
  }
  *o = 0;
  return out;
}

int main(void) {
  for (int v = 0; v <= 8; v++) printf("%d ", classify(v));
  printf("\n");
  printf("1: %d %d\n", primes_below(100), goto_sum(10));
  char buf[32];
  printf("2: %s\n", state_machine("ab\"cd\\xe\"fg", buf));
  /* do-while with continue re-tests the condition. */
  int i = 0, odd = 0;
  do {
    i++;
    if (i % 2 == 0) continue;
    odd += i;
  } while (i < 9);
  printf("3: %d %d\n", i, odd);
  /* Comma operator. */
  int a, b, c;
  for (a = 0, b = 10; a < b; a++, b--) ;
  c = (a++, b++, a + b);
  printf("4: %d %d %d\n", a, b, c);
  int x = (trace(1), trace(2), trace(3));
  printf("5: %d %d\n", x, trace_count);
  /* Short circuit: the right operand runs only when needed. */
  trace_count = 0;
  int r1 = trace(0) && trace(1);
  int r2 = trace(1) || trace(1);
  int r3 = trace(1) && trace(0) || trace(5);
  int r4 = !trace(0) && (trace(2) || trace(3));
  printf("6: %d %d %d %d %d\n", r1, r2, r3, r4, trace_count);
  /* Labeled nested breaks through goto. */
  int found = -1;
  for (int r = 0; r < 10; r++)
    for (int q = 0; q < 10; q++)
      if (r * q == 42) { found = r * 10 + q; goto out; }
out:
  printf("7: %d\n", found);
  /* while with complex conditions and unsigned counters counting down. */
  unsigned n = 5;
  int total = 0;
  while (n-- > 0) total += n;
  printf("8: %d %u\n", total, n);
  for (unsigned k = 3; k != (unsigned)-1; k--) total += k;
  printf("9: %d\n", total);
  /* switch inside a loop: break leaves the switch, continue the loop. */
  int counts[3] = {0, 0, 0};
  for (int k = 0; k < 20; k++) {
    switch (k % 4) {
      case 0: continue;
      case 1: counts[0]++; break;
      case 2: counts[1]++;
      default: counts[2]++;
    }
    counts[0] += 10;
  }
  printf("10: %d %d %d\n", counts[0], counts[1], counts[2]);
  /* A switch on a long long and on a char. */
  long long big = 1ll << 40;
  switch (big) {
    case 1: printf("11: one\n"); break;
    case 1099511627776ll: printf("11: big\n"); break;
  }
  /* Infinite loop left by break and return value of nested ternaries. */
  int steps = 0;
  for (;;) { if (++steps == 7) break; }
  int grade = steps > 8 ? 3 : steps > 6 ? 2 : steps > 4 ? 1 : 0;
  printf("12: %d %d\n", steps, grade);
  return 0;
}
