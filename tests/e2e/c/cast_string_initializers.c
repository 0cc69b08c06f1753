/* A string literal under casts to pointer types is a constant in static
   initializers, as the literal alone is: (char *)"need dictionary" in a
   file-scope pointer, an array of pointers, struct members at file scope
   and in static locals, and casts over casts. */
#include <stdio.h>
static char *msg = (char *)"need dictionary";
const unsigned char *bytes = (const unsigned char *)"\x01\x02\xff";
const char *const table[] = { (char *)"stream end", "", (const char *)"file error", (char *)(const char *)"nested" };
struct entry { int code; const char *text; } entries[] = { { 1, (const char *)"one" }, { 2, (char *)"two" } };
struct entry single = { 3, (char *)"three" };
int main(void) {
  static const char *local = (const char *)"static local";
  static struct entry local_entry = { 4, (char *)"four" };
  printf("%s|%d %d %d|%s|%s|%s|%s\n", msg, bytes[0], bytes[1], bytes[2], table[0], table[1], table[2], table[3]);
  printf("%d %s %d %s %d %s\n", entries[0].code, entries[0].text, entries[1].code, entries[1].text, single.code, single.text);
  printf("%s %d %s\n", local, local_entry.code, local_entry.text);
  return 0;
}
