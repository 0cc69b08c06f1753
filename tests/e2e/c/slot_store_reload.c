/* Values kept in the frame while they are read: more live values than
   registers, of int and long long, so the register allocator stores and
   reloads them around their uses (a 64-bit store read back as the int it
   holds, sign-extended, or into another register); volatile objects whose
   every store and load must happen, read back the value just written; and a
   small register machine's dispatch loop. */
#include <stdio.h>

static long long crowded(const int *p, const long long *q, int n) {
  long long s0 = 1, s1 = 2, s2 = 3, s3 = 4, s4 = 5, s5 = 6, s6 = 7, s7 = 8, s8 = 9, s9 = 10;
  int t0 = 11, t1 = 12, t2 = 13, t3 = 14, t4 = 15, t5 = 16, t6 = 17, t7 = 18, t8 = -19, t9 = 20;
  for (int i = 0; i < n; i++) {
    s0 += q[i];
    s1 ^= q[i + 1] + t9;
    s2 = s2 * 3 + q[i + 2];
    s3 -= q[i + 3] * t1;
    s4 &= q[i + 4];
    s5 += s4 * q[i + 5];
    s6 = q[i + 6] - s6;
    s7 |= q[i + 7] >> (i & 7);
    s8 += s0 + q[i + 8];
    s9 = (s9 * 7) ^ q[i + 9];
    t0 += p[i];
    t1 *= p[i + 1];
    t2 -= p[i + 2] + (int)s3;
    t3 = p[i + 3] - t3;
    t4 += t3 * p[i + 4];
    t5 = t5 * 7 + p[i + 5];
    t6 += p[i + 6] - (int)(s5 >> 3);
    t7 = p[i + 7] + t7 * 2;
    t8 -= p[i + 8];
    t9 ^= t8 + p[i + 9];
  }
  return s0 + s1 + s2 + s3 + s4 + s5 + s6 + s7 + s8 + s9 + t0 + t1 + t2 + t3 + t4 + t5 + t6 + t7 + t8 + t9;
}

/* Volatile objects: each store and load happens, in order. */
static long long volatile_steps(long long x, int n) {
  volatile long long v = x;
  volatile int w = (int)x;
  long long sum = 0;
  for (int i = 0; i < n; i++) {
    v = v * 3 + i;
    v = v;
    long long a = v;
    v = a ^ 5;
    w = (int)a;
    w = w;
    sum += v + w + a;
  }
  return sum;
}

enum { OP_ADD, OP_SUB, OP_MULK, OP_XOR, OP_LOOP, OP_END };

typedef struct { long long i; int tag; } value;

/* A register machine: instruction words whose fields come out by shifts,
   values of 16 bytes, a switch in a loop. */
static long long run(const unsigned *code, value *r, long long turns) {
  const unsigned *pc = code;
  for (;;) {
    unsigned w = *pc++;
    value *ra = r + ((w >> 8) & 0xFF);
    value *rb = r + ((w >> 16) & 0xFF);
    value *rc = r + (w >> 24);
    switch (w & 0xFF) {
    case OP_ADD: ra->i = rb->i + rc->i; ra->tag = 1; break;
    case OP_SUB: ra->i = rb->i - rc->i; ra->tag = 1; break;
    case OP_MULK: ra->i = rb->i * (long long)(w >> 24); ra->tag = 1; break;
    case OP_XOR: ra->i = (rb->i ^ rc->i) & 0xFFFFFFF; ra->tag = rb->tag | rc->tag; break;
    case OP_LOOP:
      if (--turns > 0) pc = code;
      break;
    case OP_END: return ra->i + ra->tag;
    }
  }
}

int main(void) {
  int p[64];
  long long q[64];
  for (int i = 0; i < 64; i++) {
    p[i] = (i * 37) % 19 - 9;
    q[i] = (long long)(i * 7919) * (i % 3 ? 1 : -1);
  }
  printf("crowded: %lld\n", crowded(p, q, 50));
  printf("volatile: %lld\n", volatile_steps(7, 20));
  value r[8] = {{1, 0}, {2, 0}, {3, 0}, {5, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
  const unsigned code[] = {
      OP_ADD | 0 << 8 | 0 << 16 | 1u << 24,  OP_MULK | 1 << 8 | 3 << 16 | 3u << 24,
      OP_XOR | 2 << 8 | 0 << 16 | 1u << 24,  OP_SUB | 3 << 8 | 2 << 16 | 0u << 24,
      OP_LOOP,                               OP_END | 2 << 8,
  };
  printf("machine: %lld\n", run(code, r, 100000));
  return 0;
}
