/* Console and file input and output. printf is compiled into calls of the
   run-time console routines, except under --crt=msvcrt, whose DLL has it;
   the other functions, and the standard streams, come from the C run-time
   DLL. Parameter names are reserved ones, so that
   no macro of the program's can change them. */
#ifndef _KORVEX_STDIO_H
#define _KORVEX_STDIO_H
/* The types of <stddef.h> (not its offsetof), as the C run-time's own
   headers give them here too. */
typedef unsigned long long size_t;
typedef long long ptrdiff_t;
typedef unsigned short wchar_t;
#ifndef NULL
#define NULL ((void *)0)
#endif
typedef struct _Korvex_file FILE;
#define EOF (-1)
#define BUFSIZ 512
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
/* The C run-time DLL's standard streams, by their index. */
FILE *__acrt_iob_func(unsigned _Index);
#define stdin (__acrt_iob_func(0))
#define stdout (__acrt_iob_func(1))
#define stderr (__acrt_iob_func(2))
int printf(const char *_Format, ...);
int puts(const char *_Text);
int putchar(int _C);
int getchar(void);
FILE *fopen(const char *_Path, const char *_Mode);
int fclose(FILE *_File);
int fflush(FILE *_File);
int fgetc(FILE *_File);
int fputc(int _C, FILE *_File);
char *fgets(char *_Buffer, int _Size, FILE *_File);
int fputs(const char *_Text, FILE *_File);
size_t fread(void *_Buffer, size_t _Size, size_t _Count, FILE *_File);
size_t fwrite(const void *_Buffer, size_t _Size, size_t _Count, FILE *_File);
int fseek(FILE *_File, long _Offset, int _Origin);
long ftell(FILE *_File);
int feof(FILE *_File);
int ferror(FILE *_File);
#endif
