/* Memory, conversions, sorting and process control. */
#ifndef KORVEX_STDLIB_H
#define KORVEX_STDLIB_H
#include <stddef.h>
#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
void *malloc(size_t size);
void *calloc(size_t count, size_t size);
void *realloc(void *block, size_t size);
void free(void *block);
void exit(int code);
void _Exit(int code);
void abort(void);
/* atexit links under --crt=msvcrt: ucrtbase.dll does not export it. */
int atexit(void (*function)(void));
int system(const char *command);
int abs(int value);
int atoi(const char *text);
long atol(const char *text);
long strtol(const char *text, char **end, int base);
unsigned long strtoul(const char *text, char **end, int base);
long long strtoll(const char *text, char **end, int base);
double strtod(const char *text, char **end);
void qsort(void *base, size_t count, size_t size, int (*compare)(const void *, const void *));
#endif
