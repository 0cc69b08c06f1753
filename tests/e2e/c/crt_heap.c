/* malloc, calloc, realloc, free and _strdup are the C run-time DLL's that
   the link binds (ucrtbase.dll; msvcrt.dll with --crt=msvcrt, where this
   same program runs as crt_heap_msvcrt): the DLL's own _msize measures
   their blocks, and code of mingw gcc (blocks.gcc.c) bound to that DLL
   resizes and frees them, as this program does with gcc's blocks. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

size_t _msize(void *block);
char *g_text(const char *text);
size_t g_size(void *block);
void *g_grow(void *block, size_t size);
void g_release(void *block);

static void show(const char *what, size_t value) { printf("%s=%d\n", what, (int)value); }

int main(void) {
  /* This program's blocks, measured, resized and freed by the DLL and by gcc's code. */
  char *m = malloc(100);
  memset(m, 'a', 100);
  show("malloc._msize", _msize(m));
  show("malloc.gcc_size", g_size(m));
  m = g_grow(m, 5000);
  show("grown_by_gcc.bytes_kept", m[0] == 'a' && m[99] == 'a');
  show("grown_by_gcc._msize", _msize(m));
  g_release(m);

  int *c = calloc(10, sizeof(int));
  int zero = 1;
  for (int i = 0; i < 10; ++i) zero = zero && c[i] == 0;
  show("calloc.zero", zero);
  show("calloc._msize", _msize(c));
  c[9] = 99;
  c = realloc(c, 4000 * sizeof(int));
  show("realloc.kept", c[9]);
  show("realloc.gcc_size", g_size(c));
  free(c);

  char *d = _strdup("korvex");
  show("_strdup._msize", _msize(d));
  g_release(d);

  /* gcc's blocks, measured, resized and freed here. */
  char *t = g_text("from gcc");
  show("gcc_block._msize", _msize(t));
  t = realloc(t, 64000);
  strcpy(t + strlen(t), ", resized here");
  printf("%s\n", t);
  show("gcc_block.resized._msize", _msize(t));
  free(t);

  /* Blocks of both sides, freed crosswise. */
  char *blocks[12];
  size_t total = 0;
  for (int i = 0; i < 12; ++i) blocks[i] = i % 2 ? malloc(i * 37 + 1) : g_text("0123456789");
  for (int i = 0; i < 12; ++i) total += _msize(blocks[i]);
  show("mixed.total", total);
  for (int i = 0; i < 12; ++i) {
    if (i % 2) g_release(blocks[i]);
    else free(blocks[i]);
  }
  return 0;
}
