/* The text builtins at run time, written once over a unit type and included
 * twice by rt_text.c: over bytes (bestof_instr, ...) for 8-bit texts, and
 * over UTF-16 units (bestof_utf16_instr, ...) for the UTF-16 form a builtin
 * given a WSTRING works on (bestof_text_to_utf16 makes it, a heap text of
 * two bytes a unit). The includer defines RT_UNIT, the unit type, and
 * RT_RULE(name), RT_NAME(name) and RT_LOCAL(name), the names of a rule of
 * text_rules.h, of a routine and of a helper of this form. Every routine
 * reads a null text as the empty one and returns a new heap text the caller
 * owns, unless it says otherwise; positions, counts and lengths are in
 * units. */

#define RT_UNITS(text) ((const RT_UNIT*)(text))
#define RT_OUT(text) ((RT_UNIT*)(text))

/* The units a text holds. */
static u64 RT_LOCAL(count)(const char* text) { return bestof__rt_len(text) / sizeof(RT_UNIT); }

/* A new text of `units` units for a rule to write into; null, with error
 * 7 raised, when memory runs out (also for a count no memory can hold). */
static char* RT_LOCAL(block)(u64 units) {
  return bestof__rt_text_alloc(units > ~0ull / sizeof(RT_UNIT) ? ~0ull : units * sizeof(RT_UNIT));
}

static char* RT_LOCAL(seal)(char* text, u64 units) { return bestof__rt_text_seal(text, units * sizeof(RT_UNIT)); }

/* A new text of `units` units of `text` from `offset`. */
static char* RT_LOCAL(piece)(const char* text, u64 offset, u64 units) {
  return bestof__rt_new_string(text ? text + offset * sizeof(RT_UNIT) : (const char*)RT_NULL,
                               units * sizeof(RT_UNIT));
}

/* ---- length, pieces and codes ---- */

/* LEN, and the length the BINARY forms of PARSE$ and PARSECOUNT pass. */
i64 RT_NAME(str_len)(const char* text) { return (i64)RT_LOCAL(count)(text); }

char* RT_NAME(str_left)(const char* text, i64 n) {
  u64 offset = 0, units = RT_RULE(left)(RT_LOCAL(count)(text), n, &offset);
  return RT_LOCAL(piece)(text, offset, units);
}

char* RT_NAME(str_right)(const char* text, i64 n) {
  u64 offset = 0, units = RT_RULE(right)(RT_LOCAL(count)(text), n, &offset);
  return RT_LOCAL(piece)(text, offset, units);
}

/* MID$(text, start, count): a negative count takes the rest. */
char* RT_NAME(str_mid)(const char* text, i64 start, i64 count) {
  u64 offset = 0, units = RT_RULE(mid)(RT_LOCAL(count)(text), start, count, &offset);
  return RT_LOCAL(piece)(text, offset, units);
}

/* ASC(text): the first unit, 0 for the empty text. */
i64 RT_NAME(asc)(const char* text) { return RT_LOCAL(count)(text) > 0 ? (i64)RT_UNITS(text)[0] : 0; }

/* ASC(text, position): the unit at the 1-based position; 0 for a position
 * below 1 or past the end. */
i64 RT_NAME(asc_pos)(const char* text, i64 position) {
  if (position < 1 || (u64)position > RT_LOCAL(count)(text)) return 0;
  return (i64)RT_UNITS(text)[position - 1];
}

/* STRING$ and SPACE$: count copies of the unit `fill` (its low byte in an
 * 8-bit text; zero too); a count below 1 gives the empty text. */
char* RT_NAME(str_repeat)(i64 count, i64 fill) {
  u64 n = count > 0 ? (u64)count : 0;
  char* out = RT_LOCAL(block)(n);
  if (out) RT_RULE(put_fill)(RT_OUT(out), 0, (RT_UNIT)fill, n);
  return RT_LOCAL(seal)(out, n);
}

/* ---- trimming, case and order ---- */

static char* RT_LOCAL(trim)(const char* text, int left, int right) {
  u64 offset = 0;
  u64 n = RT_RULE(trim)(RT_UNITS(text), RT_LOCAL(count)(text), left, right, &offset);
  return RT_LOCAL(piece)(text, offset, n);
}

char* RT_NAME(str_trim)(const char* text) { return RT_LOCAL(trim)(text, 1, 1); }
char* RT_NAME(str_ltrim)(const char* text) { return RT_LOCAL(trim)(text, 1, 0); }
char* RT_NAME(str_rtrim)(const char* text) { return RT_LOCAL(trim)(text, 0, 1); }

char* RT_NAME(str_reverse)(const char* text) {
  u64 n = RT_LOCAL(count)(text);
  char* out = RT_LOCAL(block)(n);
  if (out) RT_RULE(reverse)(RT_UNITS(text), n, RT_OUT(out));
  return RT_LOCAL(seal)(out, n);
}

/* UCASE$, LCASE$ and MCASE$: a copy with the rule applied in place. */
char* RT_NAME(str_mcase)(const char* text, i64 mode) {
  char* out = bestof__rt_dup(text);
  if (out) RT_RULE(mcase)(RT_OUT(out), RT_LOCAL(count)(out), mode);
  return out;
}

char* RT_NAME(str_ucase)(const char* text) { return RT_NAME(str_mcase)(text, 1); }
char* RT_NAME(str_lcase)(const char* text) { return RT_NAME(str_mcase)(text, 2); }

/* ---- searching and matching ---- */

/* INSTR(start, haystack, needle). */
i64 RT_NAME(instr)(i64 start, const char* haystack, const char* needle) {
  return RT_RULE(instr)(RT_UNITS(haystack), RT_LOCAL(count)(haystack), RT_UNITS(needle), RT_LOCAL(count)(needle),
                        start);
}

i64 RT_NAME(tally)(const char* text, const char* pattern) {
  return RT_RULE(tally)(RT_UNITS(text), RT_LOCAL(count)(text), RT_UNITS(pattern), RT_LOCAL(count)(pattern));
}

i64 RT_NAME(verify)(const char* text, const char* set) {
  return RT_RULE(verify)(RT_UNITS(text), RT_LOCAL(count)(text), RT_UNITS(set), RT_LOCAL(count)(set));
}

/* SCAN$: a one-unit text holding the position of the first unit of the
 * text found in the set, or the empty text when none is. */
char* RT_NAME(scan)(const char* text, const char* set) {
  i64 position = RT_RULE(scan)(RT_UNITS(text), RT_LOCAL(count)(text), RT_UNITS(set), RT_LOCAL(count)(set));
  RT_UNIT unit = (RT_UNIT)position;
  return RT_LOCAL(piece)((const char*)&unit, 0, position > 0 ? 1 : 0);
}

static i32 RT_LOCAL(like)(const char* text, const char* pattern, int fold) {
  return RT_RULE(like)(RT_UNITS(text), RT_LOCAL(count)(text), RT_UNITS(pattern), RT_LOCAL(count)(pattern), fold);
}

/* The LIKE and ALIKE operators, and the LIKE(text, pattern) and
 * ALIKE(text, pattern) builtins. */
i32 RT_NAME(like_pattern)(const char* text, const char* pattern) { return RT_LOCAL(like)(text, pattern, 0); }
i32 RT_NAME(alike_pattern)(const char* text, const char* pattern) { return RT_LOCAL(like)(text, pattern, 1); }
i64 RT_NAME(like)(const char* text, const char* pattern) { return RT_LOCAL(like)(text, pattern, 0); }
i64 RT_NAME(str_alike)(const char* text, const char* pattern) { return RT_LOCAL(like)(text, pattern, 1); }

/* ---- editing ---- */

char* RT_NAME(strdelete)(const char* text, i64 start, i64 count) {
  u64 length = RT_LOCAL(count)(text), n = RT_RULE(strdelete)(RT_UNITS(text), length, start, count, (RT_UNIT*)RT_NULL);
  char* out = RT_LOCAL(block)(n);
  if (out) RT_RULE(strdelete)(RT_UNITS(text), length, start, count, RT_OUT(out));
  return RT_LOCAL(seal)(out, n);
}

char* RT_NAME(strinsert)(const char* text, i64 position, const char* insert) {
  u64 length = RT_LOCAL(count)(text), insert_length = RT_LOCAL(count)(insert);
  char* out = RT_LOCAL(block)(length + insert_length);
  if (out) RT_RULE(strinsert)(RT_UNITS(text), length, position, RT_UNITS(insert), insert_length, RT_OUT(out));
  return RT_LOCAL(seal)(out, length + insert_length);
}

/* REPEAT$(count, text) of a count held in a variable. */
char* RT_NAME(str_repeat_text)(i64 count, const char* text) {
  u64 length = RT_LOCAL(count)(text), n = RT_RULE(repeat)(RT_UNITS(text), length, count, (RT_UNIT*)RT_NULL);
  char* out = RT_LOCAL(block)(n);
  if (out) RT_RULE(repeat)(RT_UNITS(text), length, count, RT_OUT(out));
  return RT_LOCAL(seal)(out, n);
}

/* REPLACE$ and the REPLACE statement: every occurrence of pattern replaced. */
char* RT_NAME(str_replace)(const char* text, const char* pattern, const char* replacement) {
  u64 length = RT_LOCAL(count)(text), pattern_length = RT_LOCAL(count)(pattern);
  u64 replacement_length = RT_LOCAL(count)(replacement);
  u64 n = RT_RULE(replace)(RT_UNITS(text), length, RT_UNITS(pattern), pattern_length, RT_UNITS(replacement),
                           replacement_length, (RT_UNIT*)RT_NULL);
  char* out = RT_LOCAL(block)(n);
  if (out)
    RT_RULE(replace)(RT_UNITS(text), length, RT_UNITS(pattern), pattern_length, RT_UNITS(replacement),
                     replacement_length, RT_OUT(out));
  return RT_LOCAL(seal)(out, n);
}

/* The MID$ statement, MID$(s, start, count) = value: a copy of `current`
 * whose units from start are replaced by those of value, at most count of
 * them (a negative count takes all of value) and never past the end, so the
 * length stays. A start below 1 or past the end changes nothing. */
char* RT_NAME(str_mid_assign)(const char* current, i64 start, i64 count, const char* value) {
  char* out = bestof__rt_dup(current);
  u64 length = RT_LOCAL(count)(current), value_length = RT_LOCAL(count)(value), offset, n;
  if (!out || start < 1 || (u64)start > length) return out;
  offset = (u64)start - 1;
  n = value_length;
  if (count >= 0 && (u64)count < n) n = (u64)count;
  if (n > length - offset) n = length - offset;
  RT_RULE(put)(RT_OUT(out), offset, RT_UNITS(value), n);
  return out;
}

/* ---- fields and ranges ---- */

static char* RT_LOCAL(parse_field)(const char* text, u64 length, const char* delimiter, i64 field) {
  u64 offset = 0;
  u64 n = RT_RULE(parse_field)(RT_UNITS(text), length, RT_UNITS(delimiter), RT_LOCAL(count)(delimiter), field,
                               &offset);
  return RT_LOCAL(piece)(text, offset, n);
}

char* RT_NAME(parse_field)(const char* text, const char* delimiter, i64 field) {
  return RT_LOCAL(parse_field)(text, RT_LOCAL(count)(text), delimiter, field);
}

/* The BINARY form: the text's length is given (at most its own). */
char* RT_NAME(parse_binary)(const char* text, const char* delimiter, i64 field, i64 length) {
  u64 own = RT_LOCAL(count)(text);
  return RT_LOCAL(parse_field)(text, length >= 0 && (u64)length < own ? (u64)length : own, delimiter, field);
}

i64 RT_NAME(parsecount)(const char* text, const char* delimiter) {
  return RT_RULE(parse_count)(RT_UNITS(text), RT_LOCAL(count)(text), RT_UNITS(delimiter),
                              RT_LOCAL(count)(delimiter));
}

i64 RT_NAME(parsecount_binary)(const char* text, const char* delimiter, i64 length) {
  u64 own = RT_LOCAL(count)(text);
  u64 n = length >= 0 && (u64)length < own ? (u64)length : own;
  return RT_RULE(parse_count)(RT_UNITS(text), n, RT_UNITS(delimiter), RT_LOCAL(count)(delimiter));
}

/* SPLIT(text, n, delimiter) as a function: the number of fields the text
 * splits into at the delimiter (the second argument is not read). */
i64 RT_NAME(split)(const char* text, i64 unused, const char* delimiter) {
  (void)unused;
  return RT_NAME(parsecount)(text, delimiter);
}

char* RT_NAME(extract)(const char* text, i64 start, i64 count) {
  u64 offset = 0;
  u64 n = RT_RULE(extract)(RT_LOCAL(count)(text), start, count, &offset);
  return RT_LOCAL(piece)(text, offset, n);
}

/* REMAIN$ with a 0-based offset. */
char* RT_NAME(str_remain_from)(const char* text, i64 offset) {
  u64 from = 0;
  u64 n = RT_RULE(remain)(RT_LOCAL(count)(text), offset, &from);
  return RT_LOCAL(piece)(text, from, n);
}

/* REMOVE$ with a 0-based offset. */
char* RT_NAME(str_remove_range)(const char* text, i64 offset, i64 count) {
  u64 length = RT_LOCAL(count)(text), n = RT_RULE(remove)(RT_UNITS(text), length, offset, count, (RT_UNIT*)RT_NULL);
  char* out = RT_LOCAL(block)(n);
  if (out) RT_RULE(remove)(RT_UNITS(text), length, offset, count, RT_OUT(out));
  return RT_LOCAL(seal)(out, n);
}

char* RT_NAME(retain)(const char* text, const char* pattern) {
  u64 length = RT_LOCAL(count)(text), pattern_length = RT_LOCAL(count)(pattern);
  u64 n = RT_RULE(retain)(RT_UNITS(text), length, RT_UNITS(pattern), pattern_length, (RT_UNIT*)RT_NULL);
  char* out = RT_LOCAL(block)(n);
  if (out) RT_RULE(retain)(RT_UNITS(text), length, RT_UNITS(pattern), pattern_length, RT_OUT(out));
  return RT_LOCAL(seal)(out, n);
}

/* ---- reshaping ---- */

char* RT_NAME(str_clip)(const char* text) {
  u64 length = RT_LOCAL(count)(text), n = RT_RULE(clip)(RT_UNITS(text), length, (RT_UNIT*)RT_NULL);
  char* out = RT_LOCAL(block)(n);
  if (out) RT_RULE(clip)(RT_UNITS(text), length, RT_OUT(out));
  return RT_LOCAL(seal)(out, n);
}

char* RT_NAME(str_shrink)(const char* text, i64 width) {
  u64 length = RT_LOCAL(count)(text), n = RT_RULE(shrink)(RT_UNITS(text), length, width, (RT_UNIT*)RT_NULL);
  char* out = RT_LOCAL(block)(n);
  if (out) RT_RULE(shrink)(RT_UNITS(text), length, width, RT_OUT(out));
  return RT_LOCAL(seal)(out, n);
}

char* RT_NAME(str_unwrap)(const char* text) {
  u64 length = RT_LOCAL(count)(text), n = RT_RULE(unwrap)(RT_UNITS(text), length, (RT_UNIT*)RT_NULL);
  char* out = RT_LOCAL(block)(n);
  if (out) RT_RULE(unwrap)(RT_UNITS(text), length, RT_OUT(out));
  return RT_LOCAL(seal)(out, n);
}

char* RT_NAME(str_wrap)(const char* text, i64 width) {
  u64 length = RT_LOCAL(count)(text), n = RT_RULE(wrap)(RT_UNITS(text), length, width, (RT_UNIT*)RT_NULL);
  char* out = RT_LOCAL(block)(n);
  if (out) RT_RULE(wrap)(RT_UNITS(text), length, width, RT_OUT(out));
  return RT_LOCAL(seal)(out, n);
}

static char* RT_LOCAL(justify)(const char* text, i64 width, int where) {
  u64 length = RT_LOCAL(count)(text), n = RT_RULE(justify)(RT_UNITS(text), length, width, where, (RT_UNIT*)RT_NULL);
  char* out = RT_LOCAL(block)(n);
  if (out) RT_RULE(justify)(RT_UNITS(text), length, width, where, RT_OUT(out));
  return RT_LOCAL(seal)(out, n);
}

/* LSET and RSET, the builtins and the statements: the text in a field of
 * width units. */
char* RT_NAME(lset)(const char* text, i64 width) { return RT_LOCAL(justify)(text, width, -1); }
char* RT_NAME(rset)(const char* text, i64 width) { return RT_LOCAL(justify)(text, width, 1); }

/* CSET$(text, field): the text centred in a field as wide as `field`. */
char* RT_NAME(cset_str)(const char* text, const char* field) {
  return RT_LOCAL(justify)(text, (i64)RT_LOCAL(count)(field), 0);
}

/* CSET(text, field): the number of spaces CSET$ puts before the text. */
i64 RT_NAME(cset)(const char* text, const char* field) {
  u64 length = RT_LOCAL(count)(text), width = RT_LOCAL(count)(field);
  return length >= width ? 0 : (i64)((width - length) / 2);
}

#undef RT_UNITS
#undef RT_OUT
