/* PRINT USING and USING$ of an integer, by the rule of text_rules.h. */
#include "rt_common.h"
#include "text_rules.h"

/* A new heap string with the value formatted by the mask (a null mask, as
 * every null string here, reads as the empty one: the plain digits). */
char* bestof_format_using(const char* mask, i64 value) {
  u64 length = bestof__rt_len(mask);
  char* out = (char*)bestof__rt_alloc(TEXT_RULE_USING_LIMIT + 1);
  if (!out) return out;
  out[text_rule_using((const u8*)mask, length, value, (u8*)out)] = 0;
  return out;
}

/* FORMAT$(value, mask) of an integer: the value right-aligned in the mask's
 * trailing run of "0" bytes, as the compiler folds it. */
char* bestof_format_mask(i64 value, const char* mask) {
  u64 length = bestof__rt_len(mask);
  u64 n = text_rule_format_mask(value, (const u8*)mask, length, (u8*)RT_NULL);
  char* out = (char*)bestof__rt_alloc(n + 1);
  if (!out) return out;
  text_rule_format_mask(value, (const u8*)mask, length, (u8*)out);
  out[n] = 0;
  return out;
}
