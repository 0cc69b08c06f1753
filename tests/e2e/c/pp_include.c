/* Including a file of our own: the program includes itself to reuse parts
   of its text as a header (guarded part, X-macro table), with the operand
   given directly and through a macro. Command-line macros come from the
   flags file. */
#ifdef TABLE_PASS
/* The table: read once per X definition. */
X(red, 0xff0000)
X(green, 0x00ff00)
X(blue, 0x0000ff)
#else
#ifndef HEADER_PART
#define HEADER_PART
#include <stdio.h>
#include <stdio.h>
struct color { const char *name; unsigned rgb; };
static int header_reads;
#define SELF_NAME "pp_include.c"
#define INCLUDE_COUNT 1
#include "pp_include.c"
#undef INCLUDE_COUNT
#define INCLUDE_COUNT 2
#include SELF_NAME

#define X(name, value) COLOR_##name,
enum color_id {
#define TABLE_PASS
#include "pp_include.c"
  COLOR_COUNT
};
#undef X
#define X(name, value) { #name, value },
static const struct color colors[] = {
#include "pp_include.c"
};
#undef X
#undef TABLE_PASS

static int base_len(const char *path) {
  const char *base = path;
  for (const char *p = path; *p; p++)
    if (*p == '/' || *p == '\\') base = p + 1;
  int n = 0;
  while (base[n]) n++;
  return n;
}

int main(void) {
  printf("1: %d %d\n", header_reads, COLOR_COUNT);
  for (int i = 0; i < COLOR_COUNT; i++) printf("2: %d %s %x\n", i, colors[i].name, colors[i].rgb);
  printf("3: %d %d\n", COLOR_green, (int)(sizeof colors / sizeof colors[0]));
  printf("4: %d\n", base_len(__FILE__));
#if LEVEL >= 2 && defined(ON) && ON == 1 && !defined(NOTHING)
  printf("5: level %d on\n", LEVEL);
#else
  printf("5: flags missing\n");
#endif
#ifdef GONE
  printf("6: still defined\n");
#else
  printf("6: undefined on the command line\n");
#endif
  printf("7: %s\n", NAME_TEXT);
  return 0;
}
#else
/* Second and later reads: the guarded part above is skipped. */
#if INCLUDE_COUNT == 1
static int first_included_line = __LINE__;
#endif
#endif
#endif
