/* Ranges of the integer types of Windows x64 (long is 32 bits). Each value
   is one constant, optionally negated and cast, so that it is usable in
   #if, in case labels and in file-scope initializers alike. */
#ifndef KORVEX_LIMITS_H
#define KORVEX_LIMITS_H
#define CHAR_BIT 8
#define SCHAR_MIN (-128)
#define SCHAR_MAX 127
#define UCHAR_MAX 255
#define CHAR_MIN SCHAR_MIN
#define CHAR_MAX SCHAR_MAX
#define SHRT_MIN (-32768)
#define SHRT_MAX 32767
#define USHRT_MAX 65535
#define INT_MIN ((int)-2147483648)
#define INT_MAX 2147483647
#define UINT_MAX 4294967295U
#define LONG_MIN ((long)-2147483648)
#define LONG_MAX 2147483647L
#define ULONG_MAX 4294967295UL
#define LLONG_MIN ((intptr_t)-9223372036854775808ULL)
#define LLONG_MAX 9223372036854775807LL
#define ULLONG_MAX 18446744073709551615ULL
#endif
