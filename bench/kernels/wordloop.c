/* Word count by a loop whose branch rejoins the loop's tail: spaces end a
   word, the first letter after one starts the next. */
int printf(const char *format, ...);

char text[1048576];

int count_words(const char *s) {
  int n = 0, in = 0;
  while (*s) {
    if (*s == ' ')
      in = 0;
    else if (!in) {
      in = 1;
      n++;
    }
    s++;
  }
  return n;
}

int main(void) {
  const char *phrase = "a quick brown  fox jumps over the lazy dog ";
  int length = 0;
  while (length < 1048576 - 64) {
    for (const char *p = phrase; *p; p++) text[length++] = *p;
  }
  text[length] = 0;
  long long words = 0;
  for (int round = 0; round < 2000; round++) words += count_words(text);
  printf("%lld\n", words);
  return 0;
}
