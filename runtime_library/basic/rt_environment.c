/* The program's surroundings as text: ENVIRON$, COMMAND$, DATE$ and TIME$.
 * Each returns a new heap string. */
#include "rt_common.h"

u32 GetEnvironmentVariableA(const char* name, char* buffer, u32 size);
char* GetEnvironmentStringsA(void);
int FreeEnvironmentStringsA(char* block);
char* GetCommandLineA(void);

static u32 rt_environ_fill(const void* name, u32 size, char* buffer) {
  return GetEnvironmentVariableA((const char*)name, buffer, size);
}

/* ENVIRON$(name): the variable's value, or the empty string when it is not
 * set (or the name is empty). */
char* bestof_environ_str(const char* name) {
  if (!name || !name[0]) return bestof__rt_empty();
  return bestof__rt_filled_text(rt_environ_fill, name);
}

/* ENVIRON$(n): the n-th entry "NAME=value" (from 1) of the environment, or
 * the empty string when there is none. */
char* bestof_environ_idx(i64 index) {
  char* block = GetEnvironmentStringsA();
  char* entry = block;
  char* result;
  i64 n = 1;
  if (!block) return bestof__rt_empty();
  /* The block is a run of NUL-terminated entries ended by an empty one;
   * entries starting with "=" are the system's own per-drive directories. */
  while (*entry) {
    u64 length = bestof__rt_len(entry);
    if (entry[0] != '=') {
      if (n == index) break;
      n++;
    }
    entry += length + 1;
  }
  result = index >= 1 && *entry ? bestof__rt_dup(entry) : bestof__rt_empty();
  FreeEnvironmentStringsA(block);
  return result;
}

/* COMMAND$: the command line after the program's name, without the blanks
 * that separate them. The name ends at the first blank outside double
 * quotes. */
char* bestof_command_line(void) {
  const char* line = GetCommandLineA();
  int quoted = 0;
  if (!line) return bestof__rt_empty();
  for (; *line; line++) {
    if (*line == '"') quoted = !quoted;
    if (!quoted && (*line == ' ' || *line == '\t')) break;
  }
  while (*line == ' ' || *line == '\t') line++;
  return bestof__rt_dup(line);
}

static char* rt_put_two_digits(char* out, u32 value) {
  out[0] = (char)('0' + value / 10 % 10);
  out[1] = (char)('0' + value % 10);
  return out + 2;
}

/* Three fields of two digits with a separator between them; a year's
 * century goes first when `century` is not 0 ("MM-DD-YYYY"). */
static char* rt_clock_text(u32 first, u32 second, u32 third, u32 century, char separator) {
  char text[10];
  char* c = rt_put_two_digits(text, first);
  *c++ = separator;
  c = rt_put_two_digits(c, second);
  *c++ = separator;
  if (century) c = rt_put_two_digits(c, century);
  c = rt_put_two_digits(c, third);
  return bestof__rt_new_string(text, (u64)(c - text));
}

/* DATE$: the local date as "MM-DD-YYYY". */
char* bestof_get_date(void) {
  rt_system_time now;
  GetLocalTime(&now);
  return rt_clock_text(now.month, now.day, now.year % 100, now.year / 100, '-');
}

/* TIME$: the local time as "HH:MM:SS" (24 hours). */
char* bestof_get_time(void) {
  rt_system_time now;
  GetLocalTime(&now);
  return rt_clock_text(now.hour, now.minute, now.second, 0, ':');
}
