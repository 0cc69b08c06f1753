/* An alignment is read wherever C or gcc lets it stand: _Alignas or the
   aligned attribute among the specifiers of a pointer declaration (it
   aligns the pointer object, not the pointee), an attribute after a
   pointer's '*' (that pointer type's own alignment, lower or higher),
   __declspec(aligned(n)), and type names in _Alignof, sizeof, _Alignas
   and a constant array bound. An aligned attribute on an enumeration, after
   `enum` or after its list, leaves it laid out as gcc lays it out: as its
   integer type. Objects print their addresses modulo their alignment. */
#include <stdio.h>
#include <stddef.h>

typedef unsigned long long u64;
#define MOD(x, n) (int)((u64)&(x) % (n))

char pad0;
_Alignas(64) int *p_alignas;
char pad1;
__attribute__((aligned(64))) void *p_attribute;
char pad2;
int __attribute__((aligned(64))) *p_after_type;
char pad3;
int *__attribute__((aligned(32))) p_level;
char pad4;
__declspec(aligned(32)) char *p_declspec;
char pad5;
int *p_trailing __attribute__((aligned(64)));

enum __attribute__((aligned(8))) before { BEFORE_A, BEFORE_B };
enum after { AFTER_A } __attribute__((aligned(8))) after_object;
struct with_enums { char c; enum before b; char d; enum after a; };

struct members {
  char c;
  __declspec(aligned(16)) int m;
  char d;
  int __attribute__((aligned(16))) *pm;
  char e;
  char *__attribute__((aligned(32))) pl;
};

typedef int *__attribute__((aligned(32))) aligned_pointer;
typedef int *__attribute__((aligned(4))) lowered_pointer;
struct lowered { char c; lowered_pointer p; };

static char bound[_Alignof(int __attribute__((aligned(16))))];

int main(void) {
  printf("pointers: alignas=%d attribute=%d after_type=%d level=%d declspec=%d trailing=%d\n", MOD(p_alignas, 64),
         MOD(p_attribute, 64), MOD(p_after_type, 64), MOD(p_level, 32), MOD(p_declspec, 32), MOD(p_trailing, 64));
  printf("pointee sizes: %d %d %d\n", (int)sizeof *p_alignas, (int)sizeof *p_after_type, (int)sizeof *p_level);
  printf("enums: before=%d/%d after=%d/%d record=%d b=%d a=%d\n", (int)sizeof(enum before),
         (int)_Alignof(enum before), (int)sizeof(enum after), (int)_Alignof(enum after),
         (int)sizeof(struct with_enums), (int)offsetof(struct with_enums, b), (int)offsetof(struct with_enums, a));
  printf("members: size=%d align=%d m=%d d=%d pm=%d e=%d pl=%d\n", (int)sizeof(struct members),
         (int)_Alignof(struct members), (int)offsetof(struct members, m), (int)offsetof(struct members, d),
         (int)offsetof(struct members, pm), (int)offsetof(struct members, e), (int)offsetof(struct members, pl));
  printf("typedefs: aligned=%d/%d lowered=%d/%d record=%d\n", (int)sizeof(aligned_pointer),
         (int)_Alignof(aligned_pointer), (int)sizeof(lowered_pointer), (int)_Alignof(lowered_pointer),
         (int)sizeof(struct lowered));
  printf("type names: %d %d %d %d %d %d\n", (int)_Alignof(int __attribute__((aligned(16)))),
         (int)sizeof(int __attribute__((aligned(16)))), (int)_Alignof(int __attribute__((aligned(2)))),
         (int)_Alignof(int *__attribute__((aligned(16)))), (int)_Alignof(int __attribute__((aligned(16))) *),
         (int)_Alignof(int __attribute__((aligned(16)))[2]));
  printf("alignas of a type name: %d\n",
         (int)_Alignof(struct { char c; _Alignas(int __attribute__((aligned(32)))) char x; }));
  printf("bound: %d\n", (int)sizeof bound);
  char l0 = 0;
  _Alignas(64) char *l_alignas = &l0;
  char l1 = 1;
  char *__attribute__((aligned(32))) l_level = &l1;
  char l2 = 2;
  __declspec(aligned(64)) int *l_declspec = 0;
  printf("locals: %d %d %d %d\n", MOD(l_alignas, 64), MOD(l_level, 32), MOD(l_declspec, 64),
         *l_alignas + *l_level + (l_declspec == 0) + l2);
  return 0;
}
