/* Text routines of the BASIC run time: trimming. */
#include "rt_common.h"

/* The white space TRIM$, LTRIM$ and RTRIM$ remove, as the compile-time
 * fold does: blank, tab, CR, LF, form feed and vertical tab. */
static int rt_is_trim_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

static char* rt_trim(const char* text, int left, int right) {
  u64 begin = 0;
  u64 end = bestof__rt_len(text);
  if (left)
    while (begin < end && rt_is_trim_space(text[begin])) begin++;
  if (right)
    while (end > begin && rt_is_trim_space(text[end - 1])) end--;
  return bestof__rt_new_string(text ? text + begin : (const char*)RT_NULL, end - begin);
}

char* bestof_str_trim(const char* text) { return rt_trim(text, 1, 1); }
char* bestof_str_ltrim(const char* text) { return rt_trim(text, 1, 0); }
char* bestof_str_rtrim(const char* text) { return rt_trim(text, 0, 1); }
