/* A printf of the program's own is the one called, whatever its format
   holds: this one writes its format as it stands, through puts, counts its
   calls and returns their number. */
int puts(const char *text);

static int calls;

static int printf(const char *format, ...) {
  calls++;
  puts(format);
  return calls;
}

static void show(const char *label, int value) {
  char line[32];
  int n = 0;
  while (label[n]) {
    line[n] = label[n];
    n++;
  }
  line[n++] = '=';
  line[n++] = (char)('0' + value / 10);
  line[n++] = (char)('0' + value % 10);
  line[n] = 0;
  puts(line);
}

int main(void) {
  int first = printf("first %d %ls", 42);
  int second = printf("%5.2f and %p are written as they stand");
  show("first", first);
  show("second", second);
  show("calls", calls);
  return 0;
}
