/* Common definitions: sizes, pointer differences and the null pointer. */
#ifndef KORVEX_STDDEF_H
#define KORVEX_STDDEF_H
typedef unsigned long long size_t;
typedef long long ptrdiff_t;
typedef unsigned short wchar_t;
#define NULL ((void *)0)
#define offsetof(type, member) __builtin_offsetof(type, member)
#endif
