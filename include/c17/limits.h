/* Ranges of the integer types of Windows x64 (long is 32 bits). Each value
   is a constant expression of the type it is the limit of, usable in #if,
   in case labels and in file-scope initializers alike; the minimums are
   written as the maximum's negation less one, since the magnitude of a
   minimum is no constant of that type. */
#ifndef _KORVEX_LIMITS_H
#define _KORVEX_LIMITS_H
#define CHAR_BIT 8
#define SCHAR_MIN (-128)
#define SCHAR_MAX 127
#define UCHAR_MAX 255
#define CHAR_MIN SCHAR_MIN
#define CHAR_MAX SCHAR_MAX
#define SHRT_MIN (-32768)
#define SHRT_MAX 32767
#define USHRT_MAX 65535
#define INT_MIN (-2147483647 - 1)
#define INT_MAX 2147483647
#define UINT_MAX 4294967295U
#define LONG_MIN (-2147483647L - 1)
#define LONG_MAX 2147483647L
#define ULONG_MAX 4294967295UL
#define LLONG_MIN (-9223372036854775807LL - 1)
#define LLONG_MAX 9223372036854775807LL
#define ULLONG_MAX 18446744073709551615ULL
#endif
