/* PRINT USING and USING$ of an integer, by the rule of text_rules.h. */
#include "rt_common.h"
#include "text_rules.h"

/* A new heap string with the value formatted by the mask (a null mask, as
 * every null string here, reads as the empty one: the plain digits). */
char* bestof_format_using(const char* mask, i64 value) {
  u64 length = bestof__rt_len(mask);
  u8 formatted[TEXT_RULE_USING_LIMIT];
  return bestof__rt_new_string((const char*)formatted, text_rule_using((const u8*)mask, length, value, formatted));
}

/* FORMAT$(value, mask) of an integer: the value right-aligned in the mask's
 * trailing run of "0" bytes, as the compiler folds it. */
char* bestof_format_mask(i64 value, const char* mask) {
  u64 length = bestof__rt_len(mask);
  u64 n = text_rule_format_mask(value, (const u8*)mask, length, (u8*)RT_NULL);
  char* out = bestof__rt_text_alloc(n);
  if (out) text_rule_format_mask(value, (const u8*)mask, length, (u8*)out);
  return bestof__rt_text_seal(out, n);
}
