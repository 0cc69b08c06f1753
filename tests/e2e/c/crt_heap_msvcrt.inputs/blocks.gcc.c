/* mingw gcc's side of the heap hand-offs: blocks this code allocates with
   the C library's malloc, which the other compiler's code resizes and
   frees, and blocks of the other compiler's code that this code measures,
   resizes and frees. */
#include <stdlib.h>
#include <string.h>

char *g_text(const char *text) {
  char *copy = malloc(strlen(text) + 1);
  strcpy(copy, text);
  return copy;
}

size_t g_size(void *block) { return _msize(block); }

void *g_grow(void *block, size_t size) { return realloc(block, size); }

void g_release(void *block) { free(block); }
