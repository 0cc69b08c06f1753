/* Alignments asked for by _Alignas(n), _Alignas(type) and gcc's
   __attribute__((aligned(n))) are kept: members get their offsets, records
   their size and alignment, typedef names their alignment (a lower one
   too), and objects their addresses: globals, statics, locals at every
   depth of a recursion (16 from the frame, more within a larger slot),
   variable-length arrays, copies of aligned records. */
#include <stdio.h>
#include <stddef.h>
#include <string.h>

/* Prints the size, alignment and member offsets of types with requested alignments, then checks
   real objects by taking their addresses modulo the request. off does that check for globals,
   locals, copies and the frames of depth, where 0 means aligned. The layout lines show what was
   computed at compile time, the off lines where the objects really ended up. */
#define ALIGN 16
#define ALIGNED(n) __attribute__((__aligned__(n), unused))
typedef unsigned long long u64;
typedef int int16 __attribute__((aligned(16)));
/* A typedef may lower the alignment as well as raise it, so in member_lower x follows c directly
   at offset 1 and the record takes 5 bytes. */
typedef int int1 __attribute__((aligned(1)));
typedef char block[256] __attribute__((aligned(ALIGN)));

/* x moves to 16 and d to 20; the size is then rounded up from 21 to 32 so that array elements stay
   aligned. */
struct member_alignas { char c; _Alignas(16) int x; char d; };
struct member_type { char c; _Alignas(double) char x; };
struct member_attribute { char c; int x __attribute__((aligned(32))); };
struct member_typedef { char c; int16 x; };
struct member_lower { char c; int1 x; };
struct member_default { char c; __attribute__((aligned)) char x; };
struct member_macro { char c; short x ALIGNED(8); char d __attribute((aligned(4))); };
struct record_after { int a; } __attribute__((aligned(16)));
struct __attribute__((aligned(64))) record_before { int a; };
struct holder { void *p; block buf; };
/* Unlike the typedef above, the attribute on a member without packed can only raise the alignment,
   so x stays at 4. */
struct lowered { char c; int x __attribute__((aligned(2))); };
union united { char c; _Alignas(8) char x; };

_Alignas(64) char global64[3];
static _Alignas(16) char static16;
int attributed __attribute__((aligned(32))) = 7;
_Alignas((int)16.0) char cast_bound[4];
extern int later;
/* The request appears only on this definition, not on the earlier extern declaration, and still
   has to govern the object. */
int later __attribute__((aligned(128))) = 5;
struct record_before global_record;

static int off(const void *p, int a) { return (int)((u64)p % (u64)a); }

static struct record_after make(int a) {
  struct record_after r;
  r.a = a;
  return r;
}

/* Gives 0 only if the by-value copy is aligned to 64 and holds 9, so the caller must set a to 9
   first. */
static int check_copy(struct record_before value) { return off(&value, 64) + (value.a != 9); }

/* Misaligned locals counted at each depth, with locals of other sizes
   around them and a variable-length array growing with the depth. */
static int depth(int n, int pad) {
  char c = (char)n;
  _Alignas(16) char a16[3];
  _Alignas(32) char a32[5];
  __attribute__((aligned(64))) int a64 = n;
  static _Alignas(32) int s32;
  int16 t;
  struct record_after w = make(n);
  char vla[pad + 1];
  _Alignas(32) char aligned_vla[pad + 3];
  /* Remainders are never negative, so one misaligned object cannot cancel another. */
  int misaligned = off(a16, 16) + off(a32, 32) + off(&a64, 64) + off(&s32, 32) + off(&t, 16) + off(&w, 16) +
                   off(aligned_vla, 32);
  /* The buffers are filled before the recursive call and their last bytes compared after it, so a
     deeper frame that overlapped them would show up in the count. */
  memset(a32, c, 5);
  memset(vla, c, (size_t)pad + 1);
  memset(aligned_vla, c, (size_t)pad + 3);
  t = a64;
  if (n > 0) misaligned += depth(n - 1, pad + 1);
  return misaligned + (w.a != n) + (t != n) + (a32[4] != c) + (aligned_vla[pad + 2] != c) + (vla[pad] != c);
}

#define SHOW(T) printf(#T " size=%d align=%d\n", (int)sizeof(T), (int)_Alignof(T))

int main(void) {
  SHOW(int16);
  SHOW(int1);
  SHOW(block);
  SHOW(struct member_alignas);
  SHOW(struct member_type);
  SHOW(struct member_attribute);
  SHOW(struct member_typedef);
  SHOW(struct member_lower);
  SHOW(struct member_default);
  SHOW(struct member_macro);
  SHOW(struct record_after);
  SHOW(struct record_before);
  SHOW(struct holder);
  SHOW(struct lowered);
  SHOW(union united);
  printf("offsets alignas.x=%d alignas.d=%d type.x=%d attribute.x=%d typedef.x=%d lower.x=%d default.x=%d\n",
         (int)offsetof(struct member_alignas, x), (int)offsetof(struct member_alignas, d),
         (int)offsetof(struct member_type, x), (int)offsetof(struct member_attribute, x),
         (int)offsetof(struct member_typedef, x), (int)offsetof(struct member_lower, x),
         (int)offsetof(struct member_default, x));
  printf("holder.buf=%d lowered.x=%d macro.x=%d macro.d=%d\n", (int)offsetof(struct holder, buf),
         (int)offsetof(struct lowered, x), (int)offsetof(struct member_macro, x), (int)offsetof(struct member_macro, d));
  printf("globals global64=%d static16=%d attributed=%d cast_bound=%d later=%d record=%d\n", off(global64, 64),
         off(&static16, 16), off(&attributed, 32), off(cast_bound, 16), off(&later, 128), off(&global_record, 64));
  printf("values attributed=%d later=%d\n", attributed, later);
  struct holder h;
  printf("local holder.buf=%d\n", off(h.buf, 16));
  global_record.a = 9;
  printf("copy=%d\n", check_copy(global_record));
  /* Makes 25 nested calls, with n from 24 down to 0 while pad grows from 0 to 24; the expected
     total is 0. */
  printf("misaligned=%d\n", depth(24, 0));
  return 0;
}
