/* Memory, conversions, sorting and process control. Parameter names are
   reserved ones, so that no macro of the program's can change them. */
#ifndef _KORVEX_STDLIB_H
#define _KORVEX_STDLIB_H
/* The types of <stddef.h> (not its offsetof), as the C run-time's own
   headers give them here too. */
typedef unsigned long long size_t;
typedef long long ptrdiff_t;
typedef unsigned short wchar_t;
#ifndef NULL
#define NULL ((void *)0)
#endif
#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
void *malloc(size_t _Size);
void *calloc(size_t _Count, size_t _Size);
void *realloc(void *_Block, size_t _Size);
void free(void *_Block);
void exit(int _Code);
void _Exit(int _Code);
void abort(void);
/* atexit links under --crt=msvcrt: ucrtbase.dll does not export it. */
int atexit(void (*_Function)(void));
int system(const char *_Command);
int abs(int _Value);
int atoi(const char *_Text);
long atol(const char *_Text);
long strtol(const char *_Text, char **_End, int _Base);
unsigned long strtoul(const char *_Text, char **_End, int _Base);
long long strtoll(const char *_Text, char **_End, int _Base);
double strtod(const char *_Text, char **_End);
void qsort(void *_Base, size_t _Count, size_t _Size, int (*_Compare)(const void *, const void *));
#endif
