/* Files through the C library: writing, reading back by characters, lines
   and blocks, seeking and telling positions, and end of file. */
#include <stdio.h>
#include <string.h>

/* Writes text and three binary records to one file, then reopens it and checks reads, seeks and
   end-of-file state against known offsets. Binary mode keeps those offsets exact: 41 bytes of
   text, then three 12-byte records, 77 in all. */
struct rec { int id; short w; char tag[6]; };

int main(void) {
  const char *path = "file_io_test.tmp";
  FILE *f = fopen(path, "wb");
  if (!f) { printf("open failed\n"); return 1; }
  fputs("first line\n", f);
  fputc('X', f);
  fputs("second\nthird line without end", f);
  struct rec recs[3] = {{1, 10, "one"}, {2, 20, "two"}, {3, 30, "three"}};
  size_t wrote = fwrite(recs, sizeof recs[0], 3, f);
  fclose(f);
  printf("1: %d\n", (int)wrote);

  f = fopen(path, "rb");
  char line[64];
  fgets(line, sizeof line, f);
  /* The length is taken before strtok overwrites the newline, so it counts all 11 characters. */
  int first_len = (int)strlen(line);
  printf("2: [%s] %d\n", strtok(line, "\n"), first_len);
  int c = fgetc(f);
  printf("3: %c\n", c);
  fgets(line, sizeof line, f);
  printf("4: %d %d\n", (int)strlen(line), line[6] == '\n');
  long pos = ftell(f);
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  printf("5: %ld %ld\n", pos, size);
  /* Converting to long before negating matters, as sizeof is unsigned. */
  fseek(f, -(long)(3 * sizeof(struct rec)), SEEK_END);
  struct rec back[3];
  memset(back, 0, sizeof back);
  size_t got = fread(back, sizeof back[0], 3, f);
  printf("6: %d %d %d %s %d\n", (int)got, back[1].id, back[2].w, back[2].tag, feof(f) != 0);
  /* The previous read took exactly the remaining bytes without setting end of file; this one finds
     nothing and sets it. */
  got = fread(back, 1, 1, f);
  printf("7: %d %d %d\n", (int)got, feof(f) != 0, ferror(f) != 0);
  fseek(f, 6, SEEK_SET);
  int c1 = fgetc(f);
  int c2 = fgetc(f);
  printf("8: %c%c\n", c1, c2);
  /* From offset 8 this skips to offset 10, the newline. */
  fseek(f, 2, SEEK_CUR);
  printf("9: %d\n", fgetc(f));
  fclose(f);
  printf("10: %d\n", fopen("no_such_dir/none.txt", "rb") == 0);
  return 0;
}
