/* Common definitions: sizes, pointer differences and the null pointer. */
#ifndef _KORVEX_STDDEF_H
#define _KORVEX_STDDEF_H
typedef unsigned long long size_t;
typedef long long ptrdiff_t;
typedef unsigned short wchar_t;
#ifndef NULL
#define NULL ((void *)0)
#endif
#define offsetof(type, member) __builtin_offsetof(type, member)
#endif
