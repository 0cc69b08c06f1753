/* Memory blocks and NUL-terminated strings. Parameter names are reserved
   ones, so that no macro of the program's can change them. */
#ifndef _KORVEX_STRING_H
#define _KORVEX_STRING_H
/* The types of <stddef.h> (not its offsetof), as the C run-time's own
   headers give them here too. */
typedef unsigned long long size_t;
typedef long long ptrdiff_t;
typedef unsigned short wchar_t;
#ifndef NULL
#define NULL ((void *)0)
#endif
void *memcpy(void *_To, const void *_From, size_t _Size);
void *memmove(void *_To, const void *_From, size_t _Size);
void *memset(void *_Block, int _Value, size_t _Size);
int memcmp(const void *_A, const void *_B, size_t _Size);
void *memchr(const void *_Block, int _Value, size_t _Size);
size_t strlen(const char *_Text);
int strcmp(const char *_A, const char *_B);
int strncmp(const char *_A, const char *_B, size_t _Size);
char *strcpy(char *_To, const char *_From);
char *strncpy(char *_To, const char *_From, size_t _Size);
char *strchr(const char *_Text, int _C);
char *strrchr(const char *_Text, int _C);
char *strstr(const char *_Text, const char *_Part);
char *strtok(char *_Text, const char *_Separators);
char *strerror(int _Code);
char *_strdup(const char *_Text);
int _stricmp(const char *_A, const char *_B);
#endif
