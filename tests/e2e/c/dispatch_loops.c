/* Switch dispatch in loops: interpreters whose jump table address is formed
   once at entry (no calls, free registers), one that calls out of a case
   (the address is formed at each dispatch), two tables in one loop, a case
   that returns from inside the switch, and a switch nested in a case. */
#include <stdio.h>

enum { PUSH, ADD, SUB, MUL, DUP, SWAP, JNZ, DEC, HALT, PRINT };

static int run(const int *code) {
  int stack[32], sp = 0, pc = 0;
  for (;;) {
    switch (code[pc++]) {
    case PUSH: stack[sp++] = code[pc++]; break;
    case ADD: sp--; stack[sp - 1] += stack[sp]; break;
    case SUB: sp--; stack[sp - 1] -= stack[sp]; break;
    case MUL: sp--; stack[sp - 1] *= stack[sp]; break;
    case DUP: stack[sp] = stack[sp - 1]; sp++; break;
    case SWAP: { int t = stack[sp - 1]; stack[sp - 1] = stack[sp - 2]; stack[sp - 2] = t; break; }
    case JNZ: { int to = code[pc++]; if (stack[--sp]) pc = to; break; }
    case DEC: stack[sp - 1]--; break;
    case HALT: return stack[sp - 1];
    default: return -1;
    }
  }
}

static int printed;
static void show(int v) { printed += v; printf("show=%d\n", v); }

static int run_calls(const int *code) {
  int acc = 0, pc = 0;
  for (;;) {
    switch (code[pc++]) {
    case PUSH: acc += code[pc++]; break;
    case ADD: acc += 3; break;
    case SUB: acc -= 2; break;
    case MUL: acc *= 5; break;
    case PRINT: show(acc); break;
    case HALT: return acc;
    default: break;
    }
  }
}

static long long two_tables(const unsigned char *text, int n) {
  long long score = 0;
  for (int i = 0; i < n; i++) {
    switch (text[i] & 7) {
    case 0: score += 1; break;
    case 1: score += 10; break;
    case 2: score -= 3; break;
    case 3: score *= 2; break;
    case 4: score ^= 5; break;
    default: break;
    }
    switch (text[i] >> 5) {
    case 0: score += 100; break;
    case 1: score -= 7; break;
    case 2: score += i; break;
    case 3: score -= i; break;
    case 4: score += 2; break;
    default: score += 1; break;
    }
  }
  return score;
}

static int nested(int rounds) {
  int total = 0;
  for (int r = 0; r < rounds; r++) {
    switch (r % 5) {
    case 0:
      switch (r % 3) { case 0: total += 1; break; case 1: total += 2; break; case 2: total += 4; break; default: break; }
      break;
    case 1: total += 10; break;
    case 2: total -= 3; break;
    case 3: total *= 1; total += r; break;
    case 4: if (total > 100000) return total; break;
    }
  }
  return total;
}

int main(void) {
  /* counts down from 10, multiplying an accumulator */
  static const int fact[] = {PUSH, 1, PUSH, 10, DUP, SWAP, DUP, JNZ, 10, HALT,
                             SWAP, MUL, DUP, DEC, DUP, JNZ, 20, HALT, HALT, HALT, DUP, JNZ, 4, HALT};
  static const int sums[] = {PUSH, 5, PUSH, 7, ADD, PUSH, 3, SUB, PUSH, 6, MUL, HALT, 99};
  static const int calls[] = {PUSH, 4, ADD, PRINT, MUL, PRINT, SUB, 77, PRINT, HALT};
  unsigned char text[256];
  for (int i = 0; i < 256; i++) text[i] = (unsigned char)(i * 37 + 11);
  printf("run=%d %d\n", run(fact), run(sums));
  int called = run_calls(calls);
  printf("run_calls=%d printed=%d\n", called, printed);
  printf("two_tables=%lld\n", two_tables(text, 256));
  printf("nested=%d %d\n", nested(50), nested(100000));
  return 0;
}
