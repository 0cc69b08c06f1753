/* Characters: plain char is signed, character constants and escapes,
   comparisons of high bytes, arithmetic on characters and conversions
   between the three character types. */
#include <stdio.h>
#include <string.h>

static int count_high(const char *s) {
  int n = 0;
  for (; *s; s++)
    if (*s < 0) n++;
  return n;
}
static int ucount_high(const unsigned char *s) {
  int n = 0;
  for (; *s; s++)
    if (*s > 127) n++;
  return n;
}

int main(void) {
  char c = '\xff';
  signed char sc = -1;
  unsigned char uc = '\xff';
  printf("1: %d %d %d %d\n", c, sc, uc, c == sc);
  printf("2: %d %d %d %d\n", '\377', '\x80', '\0', '\177');
  printf("3: %d %d %d %d %d %d\n", '\n', '\t', '\\', '\'', '\"', '\a');
  printf("4: %d %d %d %d\n", '\b', '\f', '\v', '\r');
  char text[] = "a\xe9\x80z";
  printf("5: %d %d %d\n", (int)strlen(text), count_high(text), ucount_high((unsigned char *)text));
  printf("6: %d %d\n", text[1], (unsigned char)text[1]);
  /* Character arithmetic promotes to int. */
  char a = 'a', z = 'z';
  printf("7: %d %c %c %d\n", z - a, a + 1, 'A' + (z - a), a * 2);
  char up[27];
  for (int i = 0; i < 26; i++) up[i] = 'a' + i - 32;
  up[26] = 0;
  printf("8: %s\n", up);
  /* Overflow of plain char wraps. */
  c = 127;
  c++;
  printf("9: %d\n", c);
  c = -128;
  c--;
  printf("10: %d\n", c);
  /* Comparisons of signed and unsigned chars against constants. */
  uc = 200;
  sc = (signed char)200;
  printf("11: %d %d %d %d\n", uc == 200, sc == 200, sc == -56, (char)uc == sc);
  /* Character values through int and back. */
  int big = 0x12345680;
  c = big;
  uc = big;
  printf("12: %d %d\n", c, uc);
  /* strings with embedded escapes and octal digits */
  const char *esc = "\101\102\103\0hidden";
  printf("13: %s %d %d\n", esc, (int)sizeof "\101\102\103\0hidden", esc[5]);
  const char *hex = "\x41\x42" "C";
  printf("14: %s %d\n", hex, (int)sizeof("\x41\x42" "C"));
  /* memcmp compares bytes as unsigned. */
  char p[2] = {'\x80', 0}, q[2] = {'\x7f', 0};
  printf("15: %d %d\n", memcmp(p, q, 1) > 0, strcmp(p, q) > 0);
  /* switch on a char with negative cases */
  int hits = 0;
  for (int i = 0; i < 4; i++) {
    char v = "\xfe\x01\xff\x7f"[i];
    switch (v) {
      case -2: hits += 1; break;
      case -1: hits += 10; break;
      case '\x7f': hits += 100; break;
      default: hits += 1000;
    }
  }
  printf("16: %d\n", hits);
  /* %c writes any byte, a NUL byte too; a LF becomes CR LF. */
  char nul = 0;
  printf("17: [%c] [%c%c] [%c]\n", nul, 'a', 0, '\n');
  return 0;
}
