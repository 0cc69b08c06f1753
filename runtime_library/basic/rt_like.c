/* LIKE and ALIKE by the flag the C callers pass, of a WSTRINGZ text, and of
 * two integers. The patterns themselves are matched by the text builtins
 * (text_rules_units.h, rt_text_routines.h). */
#include "rt_common.h"

/* 1 when the whole 8-bit text matches the pattern (rt_text_routines.h);
 * flag 0 folds ASCII letters (ALIKE), any other compares bytes exactly
 * (LIKE). */
i32 pb_like_match(const char* text, const char* pattern, i32 flag) {
  return flag ? bestof_like_pattern(text, pattern) : bestof_alike_pattern(text, pattern);
}

/* The wide text converted to UTF-8, then matched; 0 when the conversion
 * buffer cannot be had. */
static i32 rt_like_wide(const u16* text, const char* pattern, i32 flag) {
  char* utf8 = bestof__rt_utf16_to_new_utf8(text);
  i32 result;
  if (!utf8) return 0;
  result = pb_like_match(utf8, pattern, flag);
  bestof__rt_free(utf8);
  return result;
}

i32 bestof_wlike_pattern(const u16* text, const char* pattern) { return rt_like_wide(text, pattern, 1); }
i32 bestof_walike_pattern(const u16* text, const char* pattern) { return rt_like_wide(text, pattern, 0); }

/* LIKE and ALIKE between two integers: there is no text to match, so the
 * result is 0, as the compiler folds the two operators on integer
 * constants. */
i64 bestof_like_op(i64 left, i64 right) {
  (void)left;
  (void)right;
  return 0;
}

i64 bestof_alike_op(i64 left, i64 right) {
  (void)left;
  (void)right;
  return 0;
}
