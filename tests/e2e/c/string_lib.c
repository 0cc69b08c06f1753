/* The string and memory functions the C headers declare, together with
   the conversions of stdlib and the character classes of ctype. */
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#include <ctype.h>

/* Makes one straight pass over library calls and prints each group of results under a numbered
   label, so a wrong result shows as a changed line. Buffers carry over between steps: the partial
   overwrite works on the text copied first, and the second overlapping move starts from what the
   first one left. Reordering the steps would therefore change the output. */
int main(void) {
  char buf[64];
  strcpy(buf, "hello");
  printf("1: %s %d %d\n", buf, (int)strlen(buf), (int)strlen(""));
  printf("2: %d %d %d %d\n", strcmp("abc", "abd") < 0, strcmp("b", "a") > 0, strcmp("same", "same"), strncmp("abcX", "abcY", 3));
  /* Copies three characters and no terminator, since the source is longer, so "hello" becomes
     "worlo". */
  strncpy(buf, "world", 3);
  printf("3: %s\n", buf);
  char pad[8];
  memset(pad, 'z', sizeof pad);
  /* The source is shorter than 6, so strncpy zero-fills pad[2] to pad[5]; pad[6] and pad[7] keep
     their 'z'. */
  strncpy(pad, "ab", 6);
  printf("4: %d %d %d %c\n", pad[2], pad[5], pad[6], pad[7]);
  const char *s = "the quick brown fox";
  printf("5: %s|%s|%s\n", strchr(s, 'q'), strrchr(s, 'o'), strstr(s, "brown"));
  printf("6: %d %d %d\n", strchr(s, 'z') == 0, strstr(s, "cat") == 0, (int)(strchr(s, 0) - s));
  /* memmove handles overlap in both directions; memcpy copies. */
  char m[16] = "0123456789";
  /* Gives "0101234589"; the move back then gives "2345894589". */
  memmove(m + 2, m, 6);
  printf("7: %s\n", m);
  memmove(m, m + 4, 6);
  printf("8: %s\n", m);
  int src[4] = {1, 2, 3, 4}, dst[4];
  memcpy(dst, src, sizeof src);
  printf("9: %d %d %d\n", dst[3], memcmp(src, dst, sizeof src), memcmp("ab", "ac", 2) < 0);
  printf("10: %s %d\n", (char *)memchr("abcdef", 'd', 6), memchr("abc", 'x', 3) == 0);
  /* strtok splits in place. */
  char line[] = "a,bb,,ccc;d";
  int n = 0;
  /* A run of separators counts as one, so ",," yields no empty token and four tokens come out. */
  for (char *t = strtok(line, ",;"); t; t = strtok(0, ",;")) printf("%d:%s ", n++, t);
  printf("\n");
  /* Conversions. */
  char *end;
  printf("11: %d %d %d %ld\n", atoi("123abc"), atoi("-42"), atoi("  7"), atol("99999"));
  printf("12: %ld %ld %ld\n", strtol("ff", &end, 16), strtol("-0777", &end, 8), strtol("0x1A", &end, 0));
  long v = strtol("123xyz", &end, 10);
  printf("13: %ld %s\n", v, end);
  printf("14: %lu %lld\n", strtoul("4000000000", 0, 10), strtoll("-9000000000", 0, 10));
  printf("15: %d\n", (int)(strtod("2.5e3", &end) + 0.5));
  printf("16: %d %d\n", abs(-17), abs(17));
  /* ctype. */
  const char *mix = "aZ9 _\t!f";
  for (const char *p = mix; *p; p++)
    printf("%d%d%d%d%d ", isalpha(*p) != 0, isdigit(*p) != 0, isalnum(*p) != 0, isspace(*p) != 0, isxdigit(*p) != 0);
  printf("\n");
  char word[] = "MiXeD 42";
  for (char *p = word; *p; p++) *p = (*p >= 'a' && *p <= 'z') ? toupper(*p) : tolower(*p);
  printf("17: %s %c %c\n", word, toupper('q'), tolower('Q'));
  /* Heap memory. */
  int *arr = malloc(10 * sizeof *arr);
  for (int i = 0; i < 10; i++) arr[i] = i * i;
  arr = realloc(arr, 20 * sizeof *arr);
  for (int i = 10; i < 20; i++) arr[i] = -i;
  int sum = 0;
  for (int i = 0; i < 20; i++) sum += arr[i];
  free(arr);
  int *z = calloc(8, sizeof(int));
  int zs = 0;
  for (int i = 0; i < 8; i++) zs += z[i];
  free(z);
  printf("18: %d %d\n", sum, zs);
  /* Blocks from calloc and realloc grow, shrink and free like malloc's. */
  char *grow = calloc(4, 1);
  /* Each pass leaves room for one letter and its terminator; the later cut to 27 bytes needs a new
     zero at index 26. */
  for (int i = 0; i < 200; i++) {
    grow = realloc(grow, i + 2);
    grow[i] = (char)('a' + i % 26);
    grow[i + 1] = 0;
  }
  grow = realloc(grow, 27);
  grow[26] = 0;
  char *fresh = realloc(0, 8);
  strcpy(fresh, "new");
  /* 2^62 times 16 does not fit in size_t, so calloc has to return null. */
  printf("18b: %s %s %d\n", grow, fresh, calloc((size_t)1 << 62, 16) == 0);
  free(grow);
  free(fresh);
  char *dup = _strdup("copy me");
  dup[0] = 'C';
  printf("19: %s %d\n", dup, _stricmp("HeLLo", "hello"));
  free(dup);
  return 0;
}
