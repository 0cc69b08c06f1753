/* Character and string literals: escapes, bytes of 0x80 and above, UTF-8
   text, universal character names, wide literals and adjacent literals. */
#include <stdio.h>
#include <stddef.h>

static void bytes(const char *label, const char *s, int n) {
  printf("%s:", label);
  /* The cast stops bytes of 0x80 and above from being sign-extended where char is signed: 0xe9
     prints as e9, not ffffffe9. */
  for (int i = 0; i < n; i++) printf(" %x", (unsigned char)s[i]);
  printf("\n");
}

static void units(const char *label, const wchar_t *s, int n) {
  printf("%s:", label);
  for (int i = 0; i < n; i++) printf(" %x", s[i]);
  printf("\n");
}

char joined[] = "ab" "cd" "";
wchar_t wide_joined[] = L"x" L"yz";

int main(void) {
  bytes("escapes", "\a\b\f\n\r\t\v\\\'\"\?", 11);
  bytes("numeric", "\x41\101\0\7\377\xff", 6);
  bytes("high", "\xe9\x80\x7f", 3);
  /* Nine bytes: three for "caf", two for U+00E9, one space and three for U+20AC in UTF-8. */
  bytes("utf8", "caf\u00e9 \u20ac", 9);
  bytes("source", "é€", 5);
  /* Character constants are ints holding a char's value, so with a signed char the last two print
     -128 and -1. */
  printf("chars: %d %d %d %d %d %d\n", 'a', '\n', '\0', '\x7f', '\x80', '\377');
  printf("wide chars: %d %d %d\n", L'a', L'\xff', L'\x20ac');
  printf("sizes: %d %d %d %d\n", (int)sizeof "abc", (int)sizeof "", (int)sizeof L"ab", (int)sizeof joined);
  units("wide", L"A\xe9\x20ac", 4);
  units("wide joined", wide_joined, 4);
  printf("joined: %s %d\n", joined, (int)sizeof wide_joined);
  const char *multi = "first "
                      "second "
                      "third";
  printf("%s\n", multi);
  printf("index: %c %c %d\n", "xyz"[1], *("pq" + 1), "abc"[3]);
  char local[] = "lo" "cal";
  /* The initializer fills four bytes and the rest become zero, so sized[3] and sized[7] both print
     0. */
  char sized[8] = "pad";
  printf("local: %s %d %d %d\n", local, (int)sizeof local, sized[3], sized[7]);
  return 0;
}
