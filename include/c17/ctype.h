/* Character classes of the "C" locale. Parameter names, like every name
   these headers use that is not the standard's own, are reserved ones, so
   that no macro of the program's can change them. */
#ifndef _KORVEX_CTYPE_H
#define _KORVEX_CTYPE_H
int isalnum(int _C);
int isalpha(int _C);
int isdigit(int _C);
int isspace(int _C);
int isxdigit(int _C);
int tolower(int _C);
int toupper(int _C);
#endif
