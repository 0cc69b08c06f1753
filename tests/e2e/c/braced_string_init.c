/* A string literal in braces initialises a character array as the bare
   literal does (C11 6.7.9p14): an array declared without a size gets the
   literal's length plus one, at file scope, static and automatic, also for
   adjacent literals, a trailing comma and wide literals (whose elements
   were zeros or a pointer's bytes when the braces hid the string). */
#include <stdio.h>
#include <string.h>

typedef unsigned char BYTE;

char file_word[] = {"hello"};
static const BYTE charset[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
char joined[] = {"ab" "cd"};
const char trailing[] = {"xyz",};
char sized[8] = {"abc"};
unsigned short file_wide[] = {L"wide"};

/* Reads every byte up to the terminator: past the end when the array is
   too short. */
static int sum_bytes(const unsigned char *p, int n) {
  int sum = 0;
  for (int i = 0; i < n; i++) sum += p[i];
  return sum;
}

int main(void) {
  char local_word[] = {"hello"};
  static const BYTE local_charset[] = {"0123456789abcdef"};
  char local_joined[] = {"ab" "cd" "ef"};
  unsigned char bytes[] = {"\x01\x02\x03"};
  char empty[] = {""};
  unsigned short local_wide[] = {L"abc"};
  unsigned short sized_wide[6] = {L"xy"};
  printf("sizeof file_word=%d\n", (int)sizeof file_word);
  printf("sizeof charset=%d\n", (int)sizeof charset);
  printf("sizeof joined=%d\n", (int)sizeof joined);
  printf("sizeof trailing=%d\n", (int)sizeof trailing);
  printf("sizeof sized=%d\n", (int)sizeof sized);
  printf("sizeof local_word=%d\n", (int)sizeof local_word);
  printf("sizeof local_charset=%d\n", (int)sizeof local_charset);
  printf("sizeof local_joined=%d\n", (int)sizeof local_joined);
  printf("sizeof bytes=%d\n", (int)sizeof bytes);
  printf("sizeof empty=%d\n", (int)sizeof empty);
  printf("file_word=%s joined=%s trailing=%s sized=%s\n", file_word, joined, trailing, sized);
  printf("local_word=%s local_joined=%s\n", local_word, local_joined);
  printf("charset[25]=%c local_charset[15]=%c\n", charset[25], local_charset[15]);
  printf("strlen(charset)=%d strlen(local_charset)=%d\n", (int)strlen((const char *)charset),
         (int)strlen((const char *)local_charset));
  printf("sum(bytes)=%d\n", sum_bytes(bytes, (int)sizeof bytes));
  printf("sum(charset)=%d\n", sum_bytes(charset, (int)sizeof charset));
  printf("last(local_word)=%d last(empty)=%d\n", local_word[sizeof local_word - 1], empty[0]);
  printf("sizeof file_wide=%d file_wide[3]=%c file_wide[4]=%d\n", (int)sizeof file_wide, file_wide[3], file_wide[4]);
  printf("sizeof local_wide=%d local_wide=%c%c%c,%d\n", (int)sizeof local_wide, local_wide[0], local_wide[1],
         local_wide[2], local_wide[3]);
  printf("sizeof sized_wide=%d sized_wide[1]=%c sized_wide[2]=%d\n", (int)sizeof sized_wide, sized_wide[1],
         sized_wide[2]);
  return 0;
}
