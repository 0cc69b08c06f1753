/* The DLL the BASIC part of basic_part_imports.c declares. */
#include <ctype.h>
#include <string.h>

#define EXPORT __declspec(dllexport)

EXPORT long long count_words(const char *text) {
  long long count = 0;
  for (int in_word = 0; *text; ++text) {
    if (*text != ' ' && !in_word) ++count;
    in_word = *text != ' ';
  }
  return count;
}

EXPORT const char *to_upper(const char *text) {
  static char copy[256];
  size_t i = 0;
  /* The copy stops at 255 characters so the NUL still fits. The buffer is static, so the next call
     overwrites the text returned here. */
  for (; text[i] && i + 1 < sizeof copy; ++i) copy[i] = (char)toupper((unsigned char)text[i]);
  copy[i] = 0;
  return copy;
}
