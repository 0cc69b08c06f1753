/* LIKE and ALIKE patterns: "*" any run of bytes (also none), "?" exactly
 * one byte, "#" one ASCII digit, any other byte itself; no escapes, lists
 * or ranges. ALIKE folds the ASCII letters. */
#include "rt_common.h"

static u8 rt_like_fold(u8 c) { return (c >= 'A' && c <= 'Z') ? (u8)(c + ('a' - 'A')) : c; }

static int rt_like_single(u8 pattern, u8 text, i32 flag) {
  if (pattern == '?') return 1;
  if (pattern == '#') return text >= '0' && text <= '9';
  return flag == 0 ? rt_like_fold(pattern) == rt_like_fold(text) : pattern == text;
}

/* 1 when the whole text matches the pattern (null reads as empty); both
 * are read to their length, so a zero byte inside is matched like any
 * other byte. Matching keeps only the last "*": on a mismatch that star
 * takes one more text byte and matching resumes after it. This gives the
 * results of trying every split, in time bounded by the product of the two
 * lengths. Flag 0 folds ASCII letters (ALIKE); any other flag compares
 * bytes exactly (LIKE). */
i32 pb_like_match(const char* text, const char* pattern, i32 flag) {
  const u8* t = (const u8*)(text ? text : "");
  const u8* p = (const u8*)(pattern ? pattern : "");
  const u8* t_end = t + bestof__rt_len(text);
  const u8* p_end = p + bestof__rt_len(pattern);
  const u8* star = (const u8*)RT_NULL;
  const u8* resume = (const u8*)RT_NULL;
  for (;;) {
    if (p < p_end && *p == '*') {
      while (p < p_end && *p == '*') p++;
      if (p == p_end) return 1;
      star = p;
      resume = t;
      continue;
    }
    if (t < t_end && p < p_end && rt_like_single(*p, *t, flag)) {
      t++;
      p++;
      continue;
    }
    if (t == t_end && p == p_end) return 1;
    if (!star || resume == t_end) return 0;
    p = star;
    t = ++resume;
  }
}

i32 bestof_like_pattern(const char* text, const char* pattern) { return pb_like_match(text, pattern, 1); }
i32 bestof_alike_pattern(const char* text, const char* pattern) { return pb_like_match(text, pattern, 0); }

/* The LIKE(text, pattern) and ALIKE(text, pattern) builtins. */
i64 bestof_like(const char* text, const char* pattern) { return pb_like_match(text, pattern, 1); }
i64 bestof_str_alike(const char* text, const char* pattern) { return pb_like_match(text, pattern, 0); }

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
