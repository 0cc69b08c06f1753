/* Preprocessor arithmetic follows C11 6.10.1p4: a constant with a u suffix
   or a value above INT64_MAX is uintmax_t, and the usual arithmetic
   conversions apply, so SIZE_MAX from our own stdint.h compares as the
   64-bit value it is and real code picks its 64-bit branch. */
#include <stdint.h>
#include <stdio.h>

#if SIZE_MAX > 0xFFFFFFFFu
#define WORD_BITS 64
#else
#define WORD_BITS 32
#endif

#if UINT64_MAX == 0xFFFFFFFFFFFFFFFFull && UINTPTR_MAX > UINT32_MAX
#define HAS_WIDE_POINTERS 1
#else
#define HAS_WIDE_POINTERS 0
#endif

#if 0xFFFFFFFFFFFFFFFF > 1
#define HUGE_IS_UNSIGNED 1
#else
#define HUGE_IS_UNSIGNED 0
#endif

#if -1 < 0u
#define MINUS_ONE_BELOW_ZERO_U 1
#else
#define MINUS_ONE_BELOW_ZERO_U 0
#endif

#if -1 < 0
#define MINUS_ONE_BELOW_ZERO 1
#else
#define MINUS_ONE_BELOW_ZERO 0
#endif

#if (0u - 1) / 2 == 0x7FFFFFFFFFFFFFFF
#define UNSIGNED_DIVISION 1
#else
#define UNSIGNED_DIVISION 0
#endif

#if (-1 >> 63) == -1 && (0xFFFFFFFFFFFFFFFFu >> 63) == 1
#define SHIFTS_BY_SIGNEDNESS 1
#else
#define SHIFTS_BY_SIGNEDNESS 0
#endif

#if (1 ? -1 : 0u) > 0
#define CONDITIONAL_TYPE_UNSIGNED 1
#else
#define CONDITIONAL_TYPE_UNSIGNED 0
#endif

#if 0 && (1 / 0)
#define SKIPPED_DIVISION 1
#else
#define SKIPPED_DIVISION 0
#endif

int main(void) {
  printf("WORD_BITS=%d\n", WORD_BITS);
  printf("HAS_WIDE_POINTERS=%d\n", HAS_WIDE_POINTERS);
  printf("HUGE_IS_UNSIGNED=%d\n", HUGE_IS_UNSIGNED);
  printf("MINUS_ONE_BELOW_ZERO_U=%d\n", MINUS_ONE_BELOW_ZERO_U);
  printf("MINUS_ONE_BELOW_ZERO=%d\n", MINUS_ONE_BELOW_ZERO);
  printf("UNSIGNED_DIVISION=%d\n", UNSIGNED_DIVISION);
  printf("SHIFTS_BY_SIGNEDNESS=%d\n", SHIFTS_BY_SIGNEDNESS);
  printf("CONDITIONAL_TYPE_UNSIGNED=%d\n", CONDITIONAL_TYPE_UNSIGNED);
  printf("SKIPPED_DIVISION=%d\n", SKIPPED_DIVISION);
  printf("sizeof(size_t)*8=%d\n", (int)sizeof(size_t) * 8);
  return 0;
}
