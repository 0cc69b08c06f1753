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

typedef struct {
  char* data;
  u64 length;
  u64 capacity;
} rt_input_text;

static void rt_input_add(rt_input_text* t, int c) {
  if (t->length + 1 >= t->capacity) {
    u64 capacity = t->capacity ? t->capacity * 2 : 64;
    char* grown = (char*)bestof__rt_realloc(t->data, capacity);
    if (!grown) return;
    t->data = grown;
    t->capacity = capacity;
  }
  t->data[t->length++] = (char)c;
  t->data[t->length] = 0;
}

/* Takes a line end (CR LF, LF or CR) when one comes next. */
static void rt_input_line_end(void) {
  if (bestof__rt_stdin_byte(0) == '\r') bestof__rt_stdin_byte(1);
  if (bestof__rt_stdin_byte(0) == '\n') bestof__rt_stdin_byte(1);
}

/* LINE INPUT, and INPUT into a string: the next line without its line
 * end; the empty text at the end of the input. */
char* bestof_console_read_line(void) {
  rt_input_text line = {(char*)RT_NULL, 0, 0};
  int c = bestof__rt_stdin_byte(0);
  while (c >= 0 && c != '\r' && c != '\n') {
    rt_input_add(&line, c);
    bestof__rt_stdin_byte(1);
    c = bestof__rt_stdin_byte(0);
  }
  rt_input_line_end();
  return line.data ? line.data : bestof__rt_empty();
}

/* The next number field of INPUT: blanks before it are passed over; it
 * runs to a comma or the line's end, which is taken with it. */
static void rt_input_field(rt_input_text* field) {
  int c = bestof__rt_stdin_byte(0);
  while (c == ' ' || c == '\t') {
    bestof__rt_stdin_byte(1);
    c = bestof__rt_stdin_byte(0);
  }
  while (c >= 0 && c != ',' && c != '\r' && c != '\n') {
    rt_input_add(field, c);
    bestof__rt_stdin_byte(1);
    c = bestof__rt_stdin_byte(0);
  }
  if (c == ',') bestof__rt_stdin_byte(1);
  else rt_input_line_end();
}

/* INPUT into a floating variable: the field's number, 0 when it holds
 * none. */
double bestof_console_read_f64(void) {
  rt_input_text field = {(char*)RT_NULL, 0, 0};
  double value;
  rt_input_field(&field);
  value = bestof__rt_parse_double(field.data, field.length, (u64*)RT_NULL);
  bestof__rt_free(field.data);
  return value;
}

/* INPUT into an integer variable: the integer part of the field's number
 * (digits alone exactly). */
i64 bestof_console_read_i64(void) {
  rt_input_text field = {(char*)RT_NULL, 0, 0};
  i64 value;
  rt_input_field(&field);
  value = bestof__rt_text_integer(field.data, field.length);
  bestof__rt_free(field.data);
  return value;
}

/* WAITKEY: the next byte of standard input, 0 at its end. */
i64 bestof_waitkey(void) {
  int c = bestof__rt_stdin_byte(1);
  return c < 0 ? 0 : c;
}
