/* Character classes of the "C" locale. */
#ifndef KORVEX_CTYPE_H
#define KORVEX_CTYPE_H
int isalnum(int c);
int isalpha(int c);
int isdigit(int c);
int isspace(int c);
int isxdigit(int c);
int tolower(int c);
int toupper(int c);
#endif
