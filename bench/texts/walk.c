/* The loops of walk.bas in C: a 1 MiB text made by doubling 64 bytes (62
   letters and digits, a comma and a zero byte), read byte by byte, then
   taken byte by byte as a new one-byte string (as MID$(s, i, 1) makes one)
   and compared. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char unit[64] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ,";

/* A new string of `count` bytes of s from `start`, with a NUL after them. */
static char *mid(const char *s, size_t start, size_t count) {
  char *t = malloc(count + 1);
  memcpy(t, s + start, count);
  t[count] = 0;
  return t;
}

int main(void) {
  size_t length = sizeof unit;
  char *s = malloc(length + 1);
  memcpy(s, unit, length);
  for (int i = 1; i <= 14; i++) {
    s = realloc(s, 2 * length + 1);
    memcpy(s + length, s, length);
    length *= 2;
    s[length] = 0;
  }
  long long sum = 0;
  for (size_t i = 0; i < length; i++) sum += (unsigned char)s[i];
  long zeros = 0, letters = 0;
  char *t = NULL;
  for (size_t i = 0; i < length; i++) {
    free(t);
    t = mid(s, i, 1);
    if (memcmp(t, "\0", 1) == 0) zeros++;
    if (memcmp(t, "a", 1) == 0) letters++;
  }
  free(t);
  printf("len=%zu sum=%lld zeros=%ld a=%ld\n", length, sum, zeros, letters);
  free(s);
  return 0;
}
