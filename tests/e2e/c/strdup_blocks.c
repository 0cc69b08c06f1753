/* _strdup gives an ordinary heap block: realloc grows it with its bytes
   kept, free takes it, and its length is that of a C string (a zero byte
   written into it ends it). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  char *dup = _strdup("abcdef");
  printf("dup=%s len=%d\n", dup, (int)strlen(dup));
  dup[3] = 0;
  printf("cut=%s len=%d\n", dup, (int)strlen(dup));
  char *grown = realloc(dup, 4096);
  if (!grown) {
    printf("realloc failed\n");
    return 1;
  }
  strcpy(grown + strlen(grown), "-and-more");
  printf("grown=%s\n", grown);
  free(grown);
  for (int i = 0; i < 1000; i++) {
    char *copy = _strdup("again");
    copy = realloc(copy, 64 + i);
    if (!copy) {
      printf("realloc %d failed\n", i);
      return 1;
    }
    free(copy);
  }
  printf("%s\n", _strdup("") == NULL ? "null" : "empty copy");
  return 0;
}
