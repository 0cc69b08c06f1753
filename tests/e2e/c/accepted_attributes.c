/* Attributes that change nothing a program observes on x64 Windows are
   accepted in each spelling (__attribute__, __attribute, __declspec,
   __name__, through a macro) before or after the declarator, next to the
   aligned attribute, which is built; sizes, offsets, values and calls stay
   as gcc's build has them. */
#include <stdio.h>
#include <stdlib.h>
#include <stddef.h>
#include <string.h>

#define NORETURN __attribute__((__noreturn__))
#define PURE_FN __attribute((pure))
/* Variadic, so a list with commas of its own, as grab has, reaches the attribute whole. */
#define HINTS(...) __attribute__((__VA_ARGS__))

typedef int __attribute__((may_alias)) aliased_int;
typedef int (*binary_fn)(int, int) __attribute__((ms_abi));

struct __attribute__((visibility("default"))) record {
  char tag __attribute__((unused));
  int value __attribute__((__deprecated__));
  /* The alignment shows in the layout: tag is at 0, value at 4, kind at 8, and the size rounds up
     from 10 to 16. */
  short kind __attribute__((aligned(8)));
};

/* The attributes stand on this declaration alone; the definition below takes them over. */
static int helper(int x) __attribute__((unused, const));
static int helper(int x) { return x * 3; }

__attribute__((hot, noinline)) static int sum_to(int n) {
  int s = 0;
  for (int i = 1; i <= n; ++i) s += i;
  return s;
}

static inline __attribute__((always_inline, __leaf__, nothrow)) int square(int x) { return x * x; }

__attribute__((cold)) NORETURN static void give_up(int code) { exit(code); }

PURE_FN static size_t text_length(const char *s) __attribute__((nonnull(1)));
static size_t text_length(const char *s) { return strlen(s); }

/* Ends the process with status 3 when malloc fails, which is what keeps the returns_nonnull
   promise. The caller owns the block and frees it. */
HINTS(malloc, alloc_size(1), warn_unused_result, returns_nonnull) static void *grab(size_t n) {
  void *p = malloc(n);
  if (!p) give_up(3);
  return p;
}

__attribute__((format_arg(1))) static const char *pick_format(const char *f) { return f; }

/* Declared without a body, so a call to it would fail to link. */
void never_called(const char *first, ...) __attribute__((sentinel));

__declspec(noinline) int __stdcall add_stdcall(int a, int b) { return a + b; }
int __attribute__((cdecl)) add_cdecl(int a, int b) { return a + b; }
/* Subtracts, so the order of the arguments shows: 9 and 2 give 7, swapped they would give -7. */
int __attribute__((fastcall)) add_fastcall(int a, int b) { return a - b; }
__declspec(dllexport) int exported(int v) { return v + 100; }
__attribute__((used)) static int kept_static = 7;

static int classify(int n) {
  int r = 0;
  switch (n) {
    case 1:
      r += 10;
      /* Case 1 runs on into case 2: 1 gives 10 + 1 = 11, 2 gives 1, and 7 gives -1. */
      __attribute__((fallthrough));
    case 2:
      r += 1;
      break;
    default:
      r = -1;
  }
  return r;
}

int main(void) {
  struct record rec = {'r', 5, 6};
  aliased_int a = 41;
  binary_fn fn = add_cdecl;
  /* "attributes" needs 11 of the 16 bytes with its terminator; a longer text must raise the size. */
  char *buffer = grab(16);
  strcpy(buffer, "attributes");
  printf("record=%d value@%d kind@%d\n", (int)sizeof(struct record), (int)offsetof(struct record, value),
         (int)offsetof(struct record, kind));
  printf("helper=%d sum=%d square=%d length=%d\n", helper(4), sum_to(10), square(9), (int)text_length(buffer));
  printf("calls=%d %d %d %d %d\n", add_stdcall(2, 3), fn(4, 5), add_fastcall(9, 2), exported(1), kept_static);
  printf("format=%s\n", pick_format("kept"));
  printf("alias=%d switch=%d %d %d\n", a + 1, classify(1), classify(2), classify(7));
  free(buffer);
  /* Leaves through exit, which flushes stdout and makes the status 0. */
  give_up(0);
}
