/* Word count over a long string: characters classified one by one,
   counting lines, words and letters. */
int printf(const char *format, ...);

char text[1048576];

int is_space(int ch) { return ch == ' ' || ch == '\n' || ch == '\t'; }

int main(void) {
  const char *phrase = "the quick brown fox  jumps over\tthe lazy dog\n";
  int length = 0;
  while (length < 1048576 - 64) {
    for (const char *p = phrase; *p; p++) text[length++] = *p;
  }
  text[length] = 0;
  long long lines = 0, words = 0, letters = 0;
  for (int round = 0; round < 300; round++) {
    int in_word = 0;
    for (const char *p = text; *p; p++) {
      char ch = *p;
      if (ch == '\n') lines++;
      if (is_space(ch)) {
        in_word = 0;
      } else {
        letters++;
        if (!in_word) words++;
        in_word = 1;
      }
    }
  }
  printf("%lld %lld %lld\n", lines, words, letters);
  return 0;
}
