/* Console input: INPUT, LINE INPUT and WAITKEY read standard input through
 * one buffer, so a program whose input comes from a file or a pipe reads
 * it in order whichever statement takes the next bytes. */
#include "rt_common.h"

#define RT_STDIN_BUFFER 4096

static u8 rt_stdin_buffer[RT_STDIN_BUFFER];
static u32 rt_stdin_count;
static u32 rt_stdin_next;
static int rt_stdin_ended;
static void* rt_stdin_lock;

/* The next byte of standard input (0 to 255), or -1 at its end. `advance`
 * takes it. A console gives its bytes a line at a time, a file or a pipe
 * as they come. */
int bestof__rt_stdin_byte(int advance) {
  int c;
  bestof__rt_lock(&rt_stdin_lock);
  if (rt_stdin_next >= rt_stdin_count && !rt_stdin_ended) {
    u32 read = 0;
    rt_stdin_next = 0;
    rt_stdin_count = 0;
    if (!ReadFile(GetStdHandle(RT_STD_INPUT_HANDLE), rt_stdin_buffer, RT_STDIN_BUFFER, &read, RT_NULL) || read == 0)
      rt_stdin_ended = 1;
    else
      rt_stdin_count = read;
  }
  c = rt_stdin_next < rt_stdin_count ? rt_stdin_buffer[rt_stdin_next] : -1;
  if (c >= 0 && advance) rt_stdin_next++;
  bestof__rt_unlock(&rt_stdin_lock);
  return c;
}

/* Takes one line end (CR LF, LF or CR) when one comes next. */
static void rt_line_end(bestof__rt_byte_source next, void* source) {
  if (next(source, 0) == '\r') next(source, 1);
  if (next(source, 0) == '\n') next(source, 1);
}

int bestof__rt_read_line(bestof__rt_byte_source next, void* source, bestof__rt_text* text) {
  int c = next(source, 0);
  if (c < 0) return 0;
  while (c >= 0 && c != '\r' && c != '\n') {
    bestof__rt_text_append_byte(text, c);
    next(source, 1);
    c = next(source, 0);
  }
  rt_line_end(next, source);
  return 1;
}

int bestof__rt_read_field(bestof__rt_byte_source next, void* source, bestof__rt_text* text) {
  int c = next(source, 0);
  while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    next(source, 1);
    c = next(source, 0);
  }
  if (c < 0) return 0;
  if (c == '"') {
    next(source, 1);
    for (c = next(source, 1); c >= 0 && c != '"'; c = next(source, 1)) bestof__rt_text_append_byte(text, c);
    c = next(source, 0);
    while (c == ' ' || c == '\t') {
      next(source, 1);
      c = next(source, 0);
    }
  } else {
    while (c >= 0 && c != ',' && c != '\r' && c != '\n') {
      bestof__rt_text_append_byte(text, c);
      next(source, 1);
      c = next(source, 0);
    }
    while (text->length > 0 && (text->data[text->length - 1] == ' ' || text->data[text->length - 1] == '\t'))
      text->length--;
  }
  if (c == ',') next(source, 1);
  else rt_line_end(next, source);
  return 1;
}

/* Standard input as a source of bytes. */
static int rt_stdin_source(void* unused, int advance) {
  (void)unused;
  return bestof__rt_stdin_byte(advance);
}

/* The next line (`line` 1) or INPUT field (`line` 0) of standard input
 * as a new text: empty at the end of the input, or when memory runs out
 * (error 7 is raised). */
static char* rt_stdin_text(int line) {
  bestof__rt_text text;
  char* result;
  bestof__rt_text_init(&text);
  if (line) bestof__rt_read_line(rt_stdin_source, RT_NULL, &text);
  else bestof__rt_read_field(rt_stdin_source, RT_NULL, &text);
  result = bestof__rt_text_finish(&text);
  return result ? result : bestof__rt_empty();
}

/* LINE INPUT, and INPUT into a text: the next line without its line
 * end. */
char* bestof_console_read_line(void) { return rt_stdin_text(1); }

/* INPUT into a number: the next field (up to a comma or the line's end),
 * which the compiled store reads as a number of the place's kind. */
char* bestof_console_read_field(void) { return rt_stdin_text(0); }

/* INPUT$(n): the next n bytes of standard input, line ends included.
 * Fewer bytes are there at its end, which raises error 62 (Input past end
 * of file); without a handler the bytes that were there are the result. */
char* bestof_console_read_chars(i64 count) {
  char* text;
  u64 read = 0;
  if (count <= 0) return bestof__rt_empty();
  text = bestof__rt_text_alloc((u64)count);
  if (!text) return text; /* error 7 is raised */
  while (read < (u64)count) {
    int c = bestof__rt_stdin_byte(1);
    if (c < 0) break;
    text[read++] = (char)c;
  }
  if (read < (u64)count) bestof__rt_raise(62);
  return bestof__rt_text_seal(text, read);
}

/* WAITKEY: the next byte of standard input, 0 at its end. */
i64 bestof_waitkey(void) {
  int c = bestof__rt_stdin_byte(1);
  return c < 0 ? 0 : c;
}
