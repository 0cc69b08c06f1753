/* The loops of split.bas in C: a text of 1,000,000 fields made by appends
   to a buffer that doubles, cut at each comma into new strings kept in an
   array that doubles, and the fields' lengths added up. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char *text;
static size_t length, capacity;

static void append(const char *tail, size_t n) {
  if (length + n + 1 > capacity) {
    capacity = capacity ? capacity * 2 : 32;
    while (length + n + 1 > capacity) capacity *= 2;
    text = realloc(text, capacity);
  }
  memcpy(text + length, tail, n);
  length += n;
  text[length] = 0;
}

int main(void) {
  for (int i = 1; i <= 999999; i++) append("ab,", 3);
  append("end", 3);
  size_t count = 0, room = 0, start = 0;
  char **fields = NULL;
  for (;;) {
    size_t end = start;
    while (end < length && text[end] != ',') end++;
    if (count == room) {
      room = room ? room * 2 : 16;
      fields = realloc(fields, room * sizeof *fields);
    }
    char *field = malloc(end - start + 1);
    memcpy(field, text + start, end - start);
    field[end - start] = 0;
    fields[count++] = field;
    if (end == length) break;
    start = end + 1;
  }
  long long total = 0;
  for (size_t i = 0; i < count; i++) total += strlen(fields[i]);
  printf("fields=%zu total=%lld last=%s\n", count, total, fields[count - 1]);
  for (size_t i = 0; i < count; i++) free(fields[i]);
  free(fields);
  free(text);
  return 0;
}
