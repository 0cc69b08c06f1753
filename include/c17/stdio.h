/* Console and file input and output. printf is compiled into calls of the
   run-time console routines; the other functions, and the standard streams,
   come from the C run-time DLL. */
#ifndef KORVEX_STDIO_H
#define KORVEX_STDIO_H
#include <stddef.h>
typedef struct korvex_file FILE;
#define EOF (-1)
#define BUFSIZ 512
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
/* The C run-time DLL's standard streams, by their index. */
FILE *__acrt_iob_func(unsigned index);
#define stdin (__acrt_iob_func(0))
#define stdout (__acrt_iob_func(1))
#define stderr (__acrt_iob_func(2))
int printf(const char *format, ...);
int puts(const char *text);
int putchar(int c);
int getchar(void);
FILE *fopen(const char *path, const char *mode);
int fclose(FILE *file);
int fflush(FILE *file);
int fgetc(FILE *file);
int fputc(int c, FILE *file);
char *fgets(char *buffer, int size, FILE *file);
int fputs(const char *text, FILE *file);
size_t fread(void *buffer, size_t size, size_t count, FILE *file);
size_t fwrite(const void *buffer, size_t size, size_t count, FILE *file);
int fseek(FILE *file, long offset, int origin);
long ftell(FILE *file);
int feof(FILE *file);
int ferror(FILE *file);
#endif
