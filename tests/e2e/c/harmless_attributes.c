/* Attributes and pragmas that change no layout are accepted and records
   keep their natural layout: unused, noreturn, format, may_alias, cold,
   __declspec(dllexport), #pragma pack() and pack(8) (the default), push and
   pop, and _Alignas no larger than the type's own alignment. */
#include <stdio.h>
#include <stddef.h>

#pragma pack(push, 8)
struct __attribute__((may_alias)) header { char tag; int value; short kind; };
#pragma pack(pop)
#pragma pack()
#pragma pack(8)
_Pragma("pack(push)")
struct pair { char c; double d; };
_Pragma("pack(pop)")

struct aligned_members {
  char c;
  _Alignas(4) int i;
  _Alignas(short) short s;
  _Alignas(8) double d;
  _Alignas(0) char z;
};

static int helper(int x) __attribute__((unused));
static int helper(int x) { return x * 2; }
__attribute__((cold)) static int old_value(void) { return 41; }
__declspec(dllexport) int exported(int v) { return v + 1; }
int printf(const char *, ...) __attribute__((format(printf, 1, 2)));

int main(void) {
  _Alignas(8) long long ll = 5;
  _Alignas(int) int i = 6;
  _Alignas(8) char *p = 0;
  struct header h = {'h', 7, 3};
  printf("header=%d value@%d kind@%d pair=%d d@%d\n", (int)sizeof(struct header), (int)offsetof(struct header, value),
         (int)offsetof(struct header, kind), (int)sizeof(struct pair), (int)offsetof(struct pair, d));
  printf("aligned_members=%d i@%d s@%d d@%d z@%d\n", (int)sizeof(struct aligned_members),
         (int)offsetof(struct aligned_members, i), (int)offsetof(struct aligned_members, s),
         (int)offsetof(struct aligned_members, d), (int)offsetof(struct aligned_members, z));
  printf("values=%d %d %d %lld %d %d %d\n", helper(3), old_value(), exported(1), ll, i, p == 0, h.value);
  return 0;
}
