/* A small stack machine: a switch dispatch loop over an instruction array,
   a call stack of records, jumps, and a tokenizer and evaluator for
   arithmetic expressions with precedence climbing. */
#include <stdio.h>
#include <string.h>
#include <ctype.h>

/* Runs a program on an operand stack, then evaluates expression text by recursive descent. run
   fetches and dispatches instructions until HALT, keeping operands on one stack and locals in the
   current call frame, and appends printed numbers to the caller's buffer. eval points the shared
   cursor src at its text, and the two parsing functions call each other while moving it forward,
   so one evaluation must end before the next begins. */
enum op { PUSH, ADD, SUB, MUL, DIV, DUP, SWAP, JZ, JMP, CALL, RET, PRINT, HALT, LOAD, STORE, LT };
struct insn { enum op op; long long arg; };
struct frame { int return_pc; long long locals[4]; };

/* Programs must stay within 64 operands, 16 frames and local slots 0 to 3, and end in HALT. out
   needs room for the printed text. */
static long long run(const struct insn *code, char *out) {
  long long stack[64];
  struct frame frames[16];
  int sp = 0, fp = 0, pc = 0;
  /* PRINT appends at strlen(out), so the buffer has to start as an empty string. */
  out[0] = 0;
  frames[0].return_pc = -1;
  for (;;) {
    /* pc moves on before the instruction runs, so a jump simply overwrites it and CALL at index 12
       saves 13 as its return point. */
    const struct insn *in = &code[pc++];
    switch (in->op) {
      case PUSH: stack[sp++] = in->arg; break;
      case ADD: sp--; stack[sp - 1] += stack[sp]; break;
      /* The right operand is on top: 5, then 1, then SUB leaves 4. */
      case SUB: sp--; stack[sp - 1] -= stack[sp]; break;
      case MUL: sp--; stack[sp - 1] *= stack[sp]; break;
      case DIV: sp--; stack[sp - 1] /= stack[sp]; break;
      case LT: sp--; stack[sp - 1] = stack[sp - 1] < stack[sp]; break;
      case DUP: stack[sp] = stack[sp - 1]; sp++; break;
      case SWAP: { long long t = stack[sp - 1]; stack[sp - 1] = stack[sp - 2]; stack[sp - 2] = t; break; }
      /* The tested value is popped whether or not the jump is taken. */
      case JZ: if (stack[--sp] == 0) pc = (int)in->arg; break;
      case JMP: pc = (int)in->arg; break;
      /* Arguments stay on the operand stack, and the new frame's locals are not cleared, so the
         routine stores before it loads. */
      case CALL: fp++; frames[fp].return_pc = pc; pc = (int)in->arg; break;
      case RET: pc = frames[fp--].return_pc; break;
      case LOAD: stack[sp++] = frames[fp].locals[in->arg]; break;
      case STORE: frames[fp].locals[in->arg] = stack[--sp]; break;
      case PRINT: {
        char num[24];
        long long v = stack[--sp];
        int n = 0, neg = v < 0;
        /* Negating as unsigned gives the most negative value a correct magnitude too. */
        unsigned long long m = neg ? 0ull - (unsigned long long)v : (unsigned long long)v;
        /* Digits come out lowest first and are copied in reverse below. The do loop lets zero
           print one digit. */
        do { num[n++] = (char)('0' + m % 10); m /= 10; } while (m);
        char *o = out + strlen(out);
        if (neg) *o++ = '-';
        while (n) *o++ = num[--n];
        *o++ = ' ';
        *o = 0;
        break;
      }
      case HALT: return sp ? stack[sp - 1] : 0;
    }
  }
}

/* Expression evaluation by precedence climbing. */
static const char *src;
static long long parse_expr(int min_prec);
static long long parse_atom(void) {
  while (*src == ' ') src++;
  if (*src == '(') {
    src++;
    long long v = parse_expr(0);
    while (*src == ' ') src++;
    if (*src == ')') src++;
    return v;
  }
  /* Minus applies to the next atom alone, so it binds tighter than ^ and -2 ^ 2 would be 4. */
  if (*src == '-') { src++; return -parse_atom(); }
  long long v = 0;
  while (isdigit((unsigned char)*src)) v = v * 10 + (*src++ - '0');
  return v;
}
/* The -1 for other characters, including ')' and the terminating zero, is what ends an expression. */
static int prec(char c) { return c == '+' || c == '-' ? 1 : c == '*' || c == '/' || c == '%' ? 2 : c == '^' ? 3 : -1; }
static long long parse_expr(int min_prec) {
  long long lhs = parse_atom();
  for (;;) {
    while (*src == ' ') src++;
    char op = *src;
    int p = prec(op);
    if (p < min_prec || p < 0) return lhs;
    src++;
    /* p + 1 stops the right side at an equal operator, grouping to the left: 100 / 7 % 4 is 14 % 4
       = 2. Passing p lets ^ group to the right: 2 ^ 3 ^ 2 is 2 ^ 9 = 512. */
    long long rhs = parse_expr(op == '^' ? p : p + 1);
    switch (op) {
      case '+': lhs += rhs; break;
      case '-': lhs -= rhs; break;
      case '*': lhs *= rhs; break;
      case '/': lhs = rhs ? lhs / rhs : 0; break;
      case '%': lhs = rhs ? lhs % rhs : 0; break;
      /* A zero or negative exponent skips the loop and gives 1. */
      case '^': { long long r = 1; while (rhs-- > 0) r *= lhs; lhs = r; break; }
    }
  }
}
static long long eval(const char *text) { src = text; return parse_expr(0); }

int main(void) {
  /* Counts down from 5, printing each value, then calls a routine that
     squares its argument. */
  struct insn prog[] = {
    {PUSH, 5}, {STORE, 0},
    {LOAD, 0}, {JZ, 10}, {LOAD, 0}, {PRINT, 0}, {LOAD, 0}, {PUSH, 1}, {SUB, 0}, {STORE, 0},
    {JMP, 2},
    {PUSH, 12}, {CALL, 14}, {HALT, 0},
    {STORE, 1}, {LOAD, 1}, {LOAD, 1}, {MUL, 0}, {DUP, 0}, {PRINT, 0}, {RET, 0},
  };
  /* Entry 10 jumps past the loop to index 11. */
  prog[3].arg = 11;
  char out[256];
  long long result = run(prog, out);
  printf("vm: %s| %lld\n", out, result);
  const char *exprs[] = {"1 + 2 * 3", "(1 + 2) * 3", "2 ^ 3 ^ 2", "100 / 7 % 4", "-(4 - 10) * -2", "2 * (3 + (4 - 1)) ^ 2"};
  for (int i = 0; i < 6; i++) printf("%s = %lld\n", exprs[i], eval(exprs[i]));
  return 0;
}
