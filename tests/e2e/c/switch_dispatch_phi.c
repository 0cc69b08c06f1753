/* Values flowing out of switch cases into one join: each case gives four
   variables of different types their own values (or leaves some as the loop
   carried them), and the code after the switch uses them all, in loops, so
   the join has many incoming values. Also a switch whose cases only pick
   constants, a state machine whose selector is the value the previous pass
   of the switch chose, and a static function whose parameter is the
   selector, called in loops with a run-time and with a constant argument
   (where it may be inlined). */
#include <stdio.h>

static volatile int vzero = 0; /* keeps the selectors run-time values */

static unsigned long long mix(unsigned long long h, long long v) {
  return (h ^ (unsigned long long)v) * 0x100000001b3ULL;
}

static unsigned long long double_bits(double d) {
  union { double d; unsigned long long u; } v;
  v.d = d;
  return v.u;
}

/* Four loop-carried values set case by case; cases 5 and 8 are holes. */
static unsigned long long join_in_loop(int n, long long *last_a) {
  long long a = 1;
  int b = 2;
  double c = 0.5;
  unsigned d = 7;
  unsigned long long h = 14695981039346656037ULL;
  for (int i = 0; i < n; i++) {
    int sel = (i * 7 + vzero) % 13 - 2; /* -2..10 */
    switch (sel) {
      case -2: a = i; b = -i; c = 1.5; d = 3; break;
      case -1: a += 5; c *= 2; break;
      case 0: a = -a; b = b * 3 + 1; d ^= 0xffu; break;
      case 1: c = c - (double)a; d = (unsigned)i; /* falls through */
      case 2: b += 2; a = b; break;
      case 3: a = a * 3 - b; b = (int)(d % 10007); c = c / 4 + i; d = d * 2654435761u; break;
      case 4: d = 0; break;
      case 6: { int t = b; b = (int)(a % 1000); a = t; c = -c; } break;
      case 7: a = 0x123456789LL; b = -77; c = 0.125; d = 0xffffffffu; break;
      case 9: c += b; break;
      case 10: a -= i; b -= i; c -= i; d -= (unsigned)i; break;
      default: a = 42; d += 42;
    }
    a %= 1000003;
    b %= 10007;
    if (c > 1e6 || c < -1e6) c /= 1e6;
    h = mix(h, a);
    h = mix(h, b);
    h = mix(h, (long long)double_bits(c));
    h = mix(h, d);
  }
  *last_a = a;
  return h;
}

/* Every case picks constants only; what is left unassigned keeps its
   previous value. */
static unsigned long long constant_join(int n) {
  int p = -1;
  char q = '?';
  double r = 0;
  long long s = 9;
  unsigned long long h = 0;
  for (int i = 0; i < n; i++) {
    switch ((i + vzero) % 14) {
      case 0: p = 3; q = 'a'; r = 1.25; s = -9; break;
      case 1: p = 17; q = 'b'; r = -2.5; s = 100000000000LL; break;
      case 2: p = -4; q = 'c'; r = 0.1; break;
      case 3: p = 0; s = 5; break;
      case 4: q = 'e'; r = 1e10; s = -1; break;
      case 5: p = 2000000000; q = 'f'; r = -0.0; s = 0; break;
      case 6: p = 6; q = 'g'; r = 6.5; s = 6; break;
      case 7: case 8: p = 78; q = 'h'; r = 7.75; s = 78; break;
      case 9: p = -9; break;
      case 10: p = 10; q = 'k'; r = 10.5; s = -10; break;
      case 12: p = 12; q = 'm'; r = 12.25; s = 12; break;
      default: p = -100; q = 'z'; r = -100.5; s = -100;
    }
    h = mix(h, p);
    h = mix(h, q);
    h = mix(h, (long long)double_bits(r));
    h = mix(h, s);
  }
  printf("constant_join last: p=%d q=%c s=%lld r_bits=%llx\n", p, q, s, double_bits(r));
  return h;
}

/* A state machine: the selector of each pass is the state the last pass
   chose, and the counters it updates are read after the loop. */
static void state_machine(const char *text) {
  int state = 0, words = 0, digits = 0, numbers = 0, longest = 0, run = 0;
  for (int i = 0;; i++) {
    char ch = text[i + vzero];
    int cls = ch == 0 ? 3 : (ch >= '0' && ch <= '9') ? 1 : (ch == ' ') ? 2 : 0;
    switch (state * 4 + cls) {
      case 0: case 8: words++; run = 1; state = 1; break;      /* letter starts a word */
      case 1: numbers++; digits++; run = 1; state = 2; break;  /* digit starts a number */
      case 9: digits++; run++; break;                          /* inside a number */
      case 2: case 10: case 6: state = 0; break;              /* spaces */
      case 4: case 5: run++; if (cls == 1) digits++; break;   /* inside a word */
      case 7: case 11: case 3:                                /* end of text */
        if (run > longest) longest = run;
        printf("state_machine: words=%d numbers=%d digits=%d longest=%d\n", words, numbers, digits, longest);
        return;
      case 12: case 13: case 14: case 15: return;             /* cannot be reached */
    }
    if (state != 0 && run > longest) longest = run;
    if (cls == 2) run = 0;
  }
}

static int step(int op, int v) {
  switch (op) {
    case 0: return v + 1;
    case 1: return v * 3;
    case 2: return v - 7;
    case 3: return v ^ 0x5a5a;
    case 4: return v >> 1;
    case 5: return -v;
    case 6: return v % 1009;
    case 7: return v & 0xffff;
    case 8: return v + 1000;
  }
  return v;
}

static void inlined_selector(int n) {
  int v = 1 + vzero, w = 1 + vzero, x = 5 + vzero;
  for (int i = 0; i < n; i++) {
    v = step(i % 11, v);         /* run-time selector, 9 and 10 reach no case */
    w = step(3, w + i);          /* a constant selector */
    x = step(((x + i) & 7) + 1, x) % 100000; /* selector from the value itself */
  }
  printf("inlined_selector: v=%d w=%d x=%d\n", v, w, x);
}

int main(int argc, char **argv) {
  (void)argv;
  int n = 500 + argc - 1;
  long long last_a = 0;
  unsigned long long h1 = join_in_loop(n, &last_a);
  printf("join_in_loop: hash=%llx last_a=%lld\n", h1, last_a);
  printf("constant_join: hash=%llx\n", constant_join(n));
  state_machine("the 42 quick brown foxes jump 7 times over 1000 lazy dogs2day");
  state_machine("");
  state_machine("   x");
  inlined_selector(n);
  return 0;
}
