/* A bytecode interpreter: a switch on the opcode in a loop, running a
   small program that sums and mixes numbers in a counted loop. */
int printf(const char *format, ...);

enum { PUSH, LOAD, STORE, ADD, SUB, MUL, AND, XOR, SHL, SHR, DUP, DROP, JNZ, JMP, HALT };

/* Operands sit inline after their opcode. The two initial stores take 8 ints, so the jump target 8
   is the first LOAD of the loop body. Masking with 0xFFFFF keeps the accumulator below 2^20, so
   multiplying by 31 fits an int. */
static const int program[] = {
  PUSH, 20000000, STORE, 0,     /* counter */
  PUSH, 1, STORE, 1,           /* accumulator */
  LOAD, 1, PUSH, 31, MUL, LOAD, 0, XOR, PUSH, 0xFFFFF, AND, STORE, 1,
  LOAD, 1, PUSH, 3, SHL, LOAD, 1, PUSH, 2, SHR, ADD, DROP,
  LOAD, 0, PUSH, 1, SUB, DUP, STORE, 0,
  JNZ, 8,
  HALT,
};

static int run(const int *code) {
  int stack[64];
  int vars[4] = {0, 0, 0, 0};
  /* sp is the next free slot, so the top value is stack[sp - 1]. */
  int sp = 0, pc = 0;
  for (;;) {
    int op = code[pc++];
    switch (op) {
    case PUSH: stack[sp++] = code[pc++]; break;
    case LOAD: stack[sp++] = vars[code[pc++]]; break;
    case STORE: vars[code[pc++]] = stack[--sp]; break;
    case ADD: sp--; stack[sp - 1] += stack[sp]; break;
    /* The left operand was pushed first: 5 then 3 leaves 2. */
    case SUB: sp--; stack[sp - 1] -= stack[sp]; break;
    case MUL: sp--; stack[sp - 1] *= stack[sp]; break;
    case AND: sp--; stack[sp - 1] &= stack[sp]; break;
    case XOR: sp--; stack[sp - 1] ^= stack[sp]; break;
    case SHL: sp--; stack[sp - 1] <<= stack[sp]; break;
    case SHR: sp--; stack[sp - 1] >>= stack[sp]; break;
    case DUP: stack[sp] = stack[sp - 1]; sp++; break;
    case DROP: sp--; break;
    /* The target is read even when not taken, so pc moves past it. */
    case JNZ: { int target = code[pc++]; if (stack[--sp]) pc = target; break; }
    case JMP: pc = code[pc]; break;
    case HALT: return vars[1];
    }
  }
}

int main(void) {
  printf("%d\n", run(program));
  return 0;
}
