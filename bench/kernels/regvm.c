/* A register machine in the manner of a scripting language's interpreter:
   tagged 16-byte values in a frame of registers, 32-bit instructions whose
   fields are taken out by shifts and masks, a switch on the opcode in a
   loop. The program runs a counted loop of 120,000 turns 250 times, summing
   its index and mixing in a table read, as a bare integer loop of such a
   language does, and calls a native routine at its end. */
int printf(const char *format, ...);

typedef struct {
  union { long long i; double n; void *p; } v;
  int tag;
} value;

enum { T_NIL, T_INT, T_NUM, T_TABLE };
enum { OP_LOADI, OP_MOVE, OP_ADD, OP_ADDI, OP_SUB, OP_MUL, OP_MOD, OP_BAND, OP_BXOR, OP_SHR,
       OP_GETTAB, OP_SETTAB, OP_LT, OP_JMP, OP_FORLOOP, OP_CALL, OP_RET };

#define OP(i) ((int)((i) & 0x3F))
#define A(i) ((int)(((i) >> 6) & 0xFF))
#define B(i) ((int)(((i) >> 14) & 0x1FF))
#define C(i) ((int)(((i) >> 23) & 0x1FF))
#define SBX(i) ((int)((i) >> 14) - 0x1FFFF)
#define MK(o, a, b, c) ((unsigned)(o) | ((unsigned)(a) << 6) | ((unsigned)(b) << 14) | ((unsigned)(c) << 23))
#define MKS(o, a, sbx) ((unsigned)(o) | ((unsigned)(a) << 6) | ((unsigned)((sbx) + 0x1FFFF) << 14))

typedef struct { value *items; long long size; } table;

static long long native(long long x) { return (x * 7) ^ (x >> 3); }

static long long execute(const unsigned *code, value *base, table *t, long long *calls) {
  const unsigned *pc = code;
  for (;;) {
    unsigned i = *pc++;
    value *ra = base + A(i);
    switch (OP(i)) {
    case OP_LOADI: ra->v.i = SBX(i); ra->tag = T_INT; break;
    case OP_MOVE: *ra = base[B(i)]; break;
    case OP_ADD: {
      value *rb = base + B(i), *rc = base + C(i);
      if (rb->tag == T_INT && rc->tag == T_INT) { ra->v.i = rb->v.i + rc->v.i; ra->tag = T_INT; }
      else { ra->v.n = (rb->tag == T_INT ? (double)rb->v.i : rb->v.n) + (rc->tag == T_INT ? (double)rc->v.i : rc->v.n); ra->tag = T_NUM; }
      break;
    }
    case OP_ADDI: ra->v.i = base[B(i)].v.i + (C(i) - 256); ra->tag = T_INT; break;
    case OP_SUB: ra->v.i = base[B(i)].v.i - base[C(i)].v.i; ra->tag = T_INT; break;
    case OP_MUL: ra->v.i = base[B(i)].v.i * base[C(i)].v.i; ra->tag = T_INT; break;
    case OP_MOD: {
      long long d = base[C(i)].v.i;
      ra->v.i = d ? base[B(i)].v.i % d : 0;
      ra->tag = T_INT;
      break;
    }
    case OP_BAND: ra->v.i = base[B(i)].v.i & base[C(i)].v.i; ra->tag = T_INT; break;
    case OP_BXOR: ra->v.i = base[B(i)].v.i ^ base[C(i)].v.i; ra->tag = T_INT; break;
    case OP_SHR: ra->v.i = (long long)((unsigned long long)base[B(i)].v.i >> C(i)); ra->tag = T_INT; break;
    case OP_GETTAB: {
      long long k = base[C(i)].v.i;
      if (k >= 0 && k < t->size) *ra = t->items[k]; else { ra->tag = T_NIL; ra->v.i = 0; }
      break;
    }
    case OP_SETTAB: {
      long long k = base[B(i)].v.i;
      if (k >= 0 && k < t->size) t->items[k] = base[C(i)];
      break;
    }
    case OP_LT: if ((base[B(i)].v.i < base[C(i)].v.i) != (A(i) & 1)) pc++; break;
    case OP_JMP: pc += SBX(i); break;
    case OP_FORLOOP: {
      long long count = ra[1].v.i;
      if (count > 0) {
        ra[1].v.i = count - 1;
        ra->v.i += ra[2].v.i;
        ra[3] = ra[0];
        pc -= (i >> 14);
      }
      break;
    }
    case OP_CALL: ra->v.i = native(base[B(i)].v.i); ra->tag = T_INT; ++*calls; break;
    case OP_RET: return ra->v.i;
    }
  }
}

int main(void) {
  static value regs[32];
  static value items[64];
  table t = {items, 64};
  for (int k = 0; k < 64; k++) { items[k].v.i = k * 3 + 1; items[k].tag = T_INT; }
  /* r0 = sum; r1..r4 the loop (index, count, step, visible index); r5.. scratch */
  const unsigned code[] = {
    MKS(OP_LOADI, 0, 0),
    MKS(OP_LOADI, 1, 0), MKS(OP_LOADI, 2, 120000), MKS(OP_LOADI, 3, 1),
    MKS(OP_LOADI, 9, 63),
    MK(OP_ADD, 0, 0, 4),          /* sum += i */
    MK(OP_BAND, 5, 4, 9),         /* k = i & 63 */
    MK(OP_GETTAB, 6, 0, 5),       /* t[k] */
    MK(OP_BXOR, 0, 0, 6),
    MK(OP_ADDI, 0, 0, 256 + 3),
    MK(OP_FORLOOP, 1, 0, 0) | (6u << 14),
    MK(OP_CALL, 7, 0, 0),
    MK(OP_RET, 7, 0, 0),
  };
  long long calls = 0, r = 0;
  for (int turn = 0; turn < 250; turn++) {
    items[turn & 63].v.i += turn;
    r = (r * 31) ^ execute(code, regs, &t, &calls);
  }
  printf("%lld %lld\n", r, calls);
  return 0;
}
