/* Typedefs of every kind and the sizes and alignments of types built from
   them: pointers, arrays, functions pointers, records, qualifiers, and
   sizeof applied to expressions without evaluating them. */
#include <stdio.h>
#include <stddef.h>
#include <stdint.h>

typedef unsigned char byte;
typedef byte triple[3];
typedef triple *triple_ptr;
typedef int (*callback)(int);
typedef struct node node;
struct node { int v; node *next; };
typedef union { int i; double d; byte b[12]; } blob;
typedef const char *cstring;
typedef long long i64;
typedef struct { char c; i64 v; } padded;
typedef struct { char a, b; short s; } compact;
typedef padded padded_pair[2];

static int twice(int v) { return 2 * v; }

int main(void) {
  triple t = {1, 2, 3};
  triple_ptr tp = &t;
  callback cb = twice;
  node n2 = {2, 0}, n1 = {1, &n2};
  cstring s = "text";
  padded_pair pp;
  printf("1: %d %d %d %d\n", (int)sizeof(byte), (int)sizeof(triple), (int)sizeof(triple_ptr), (int)sizeof *tp);
  printf("2: %d %d %d %d\n", (*tp)[2], cb(21), n1.next->v, s[1]);
  printf("3: %d %d %d %d\n", (int)sizeof(blob), (int)sizeof(padded), (int)sizeof(compact), (int)sizeof pp);
  printf("4: %d %d %d\n", (int)offsetof(padded, v), (int)offsetof(compact, s), (int)offsetof(node, next));
  printf("5: %d %d %d %d %d\n", (int)sizeof(char), (int)sizeof(short), (int)sizeof(int), (int)sizeof(long), (int)sizeof(long long));
  printf("6: %d %d %d %d\n", (int)sizeof(float), (int)sizeof(double), (int)sizeof(void *), (int)sizeof(size_t));
  printf("7: %d %d %d %d\n", (int)sizeof(int8_t), (int)sizeof(uint16_t), (int)sizeof(int32_t), (int)sizeof(uint64_t));
  printf("8: %d %d %d\n", (int)sizeof(intptr_t), (int)sizeof(ptrdiff_t), (int)sizeof(_Bool));
  printf("9: %d %d %d\n", (int)_Alignof(padded), (int)_Alignof(compact), (int)_Alignof(blob));
  /* sizeof does not evaluate its operand. */
  int k = 0;
  int sz = sizeof(k++) + sizeof(twice(k++)) + sizeof(int[k + 5]);
  printf("10: %d %d\n", sz, k);
  /* Qualified objects. */
  const int ci = 7;
  volatile int vi = 8;
  const volatile long cvl = 9;
  int *const cp = &k;
  *cp = 11;
  const int *pc = &ci;
  vi += ci;
  printf("11: %d %d %ld %d %d\n", ci, vi, cvl, k, *pc);
  /* Fixed-width types behave by their width and signedness. */
  int8_t i8 = 127;
  uint8_t u8 = 255;
  int16_t i16 = -32768;
  uint32_t u32 = 0xFFFFFFFFu;
  int64_t i64v = INT64_MAX;
  uint64_t u64v = UINT64_MAX;
  i8++; u8++; i16--; u32++; 
  printf("12: %d %d %d %u %lld %llu\n", i8, u8, i16, u32, i64v, u64v);
  printf("13: %d %d %d %d\n", INT8_MIN, INT16_MAX, UINT8_MAX, INT32_MIN < 0);
  /* Arrays of typedef'd records and sizes of expressions. */
  padded list[4];
  printf("14: %d %d %d\n", (int)sizeof list, (int)sizeof list[1].v, (int)(sizeof list / sizeof *list));
  printf("15: %d %d %d %d\n", (int)sizeof "abc", (int)sizeof(s), (int)sizeof(t[0] + 0), (int)sizeof(cb));
  return 0;
}
