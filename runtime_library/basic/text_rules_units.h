/* The rules of the text builtins that read or build a text, written once
 * over a unit type and included twice by text_rules.h: over bytes, the
 * rules of 8-bit texts (text_rule_instr, ...), and over UTF-16 units, the
 * rules of the UTF-16 form a text builtin given a WSTRING works on
 * (text_rule_utf16_instr, ...). The includer defines TR_UNIT, the unit
 * type, and TR_RULE(name), a rule's name. Positions, counts and lengths
 * are in units; a rule knows no character set. */

static inline int TR_RULE(matches_at)(const TR_UNIT* text, tr_u64 length, tr_u64 at, const TR_UNIT* pattern,
                                       tr_u64 pattern_length) {
  tr_u64 i;
  if (at > length || pattern_length > length - at) return 0;
  for (i = 0; i < pattern_length; i++)
    if (text[at + i] != pattern[i]) return 0;
  return 1;
}

static inline int TR_RULE(in_set)(TR_UNIT c, const TR_UNIT* set, tr_u64 set_length) {
  tr_u64 i;
  for (i = 0; i < set_length; i++)
    if (set[i] == c) return 1;
  return 0;
}

static inline void TR_RULE(put)(TR_UNIT* out, tr_u64 at, const TR_UNIT* data, tr_u64 length) {
  tr_u64 i;
  if (!out) return;
  for (i = 0; i < length; i++) out[at + i] = data[i];
}

static inline void TR_RULE(put_fill)(TR_UNIT* out, tr_u64 at, TR_UNIT unit, tr_u64 count) {
  tr_u64 i;
  if (!out) return;
  for (i = 0; i < count; i++) out[at + i] = unit;
}

/* ---- pieces ----
 *
 * LEFT$, RIGHT$ and MID$ pick a piece of the text: the rule gives its
 * length and stores its offset. */

/* LEFT$: the first count units (a count below 0 takes none). */
static inline tr_u64 TR_RULE(left)(tr_u64 length, tr_i64 count, tr_u64* offset) {
  *offset = 0;
  return text_rule_clamp(count, length);
}

/* RIGHT$: the last count units. */
static inline tr_u64 TR_RULE(right)(tr_u64 length, tr_i64 count, tr_u64* offset) {
  tr_u64 n = text_rule_clamp(count, length);
  *offset = length - n;
  return n;
}

/* MID$: count units from start (below 1 counts as 1), cut at the end; a
 * negative count takes the rest, a start past the end nothing. MID$("hello",
 * 2, 3) is "ell". */
static inline tr_u64 TR_RULE(mid)(tr_u64 length, tr_i64 start, tr_i64 count, tr_u64* offset) {
  tr_u64 o = text_rule_offset(start);
  if (o >= length) {
    *offset = length;
    return 0;
  }
  *offset = o;
  return count < 0 ? length - o : text_rule_clamp(count, length - o);
}

/* ---- trimming and case ---- */

/* TRIM$, LTRIM$, RTRIM$ remove space, tab, CR, LF, form feed and vertical
 * tab. */
static inline int TR_RULE(is_trim_space)(TR_UNIT c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

static inline tr_u64 TR_RULE(trim)(const TR_UNIT* text, tr_u64 length, int left, int right, tr_u64* offset) {
  tr_u64 begin = 0, end = length;
  if (left)
    while (begin < end && TR_RULE(is_trim_space)(text[begin])) begin++;
  if (right)
    while (end > begin && TR_RULE(is_trim_space)(text[end - 1])) end--;
  *offset = begin;
  return end - begin;
}

static inline void TR_RULE(upper)(TR_UNIT* text, tr_u64 length) {
  tr_u64 i;
  for (i = 0; i < length; i++)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = (TR_UNIT)(text[i] - 'a' + 'A');
}

static inline void TR_RULE(lower)(TR_UNIT* text, tr_u64 length) {
  tr_u64 i;
  for (i = 0; i < length; i++)
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = (TR_UNIT)(text[i] - 'A' + 'a');
}

/* MCASE$: mode 1 upper case, 2 lower case, 3 a capital at the start and
 * after each space (only the space opens a word) and lower case elsewhere;
 * any other mode leaves the text. MCASE$("hello wORLD", 3) is "Hello World". */
static inline void TR_RULE(mcase)(TR_UNIT* text, tr_u64 length, tr_i64 mode) {
  tr_u64 i;
  int word_start = 1;
  if (mode == 1) TR_RULE(upper)(text, length);
  if (mode == 2) TR_RULE(lower)(text, length);
  if (mode != 3) return;
  for (i = 0; i < length; i++) {
    TR_UNIT c = text[i];
    if (word_start && c >= 'a' && c <= 'z') text[i] = (TR_UNIT)(c - 'a' + 'A');
    if (!word_start && c >= 'A' && c <= 'Z') text[i] = (TR_UNIT)(c - 'A' + 'a');
    word_start = c == ' ';
  }
}

/* STRREVERSE$. */
static inline tr_u64 TR_RULE(reverse)(const TR_UNIT* text, tr_u64 length, TR_UNIT* out) {
  tr_u64 i;
  if (out)
    for (i = 0; i < length; i++) out[i] = text[length - 1 - i];
  return length;
}

/* ---- searching ---- */

/* INSTR: the 1-based position of the first occurrence of needle at or after
 * start (below 1 counts as 1), 0 when none; an empty needle gives the start
 * itself. INSTR(4, "abcabc", "c") is 6; INSTR(9, "abc", "") is 9. */
static inline tr_i64 TR_RULE(instr)(const TR_UNIT* haystack, tr_u64 length, const TR_UNIT* needle, tr_u64 needle_length,
                                     tr_i64 start) {
  tr_u64 offset = text_rule_offset(start), i;
  if (needle_length == 0) return (tr_i64)(offset + 1);
  for (i = offset; i < length && needle_length <= length - i; i++)
    if (TR_RULE(matches_at)(haystack, length, i, needle, needle_length)) return (tr_i64)(i + 1);
  return 0;
}

/* TALLY: the number of non-overlapping occurrences, scanning from the left;
 * an empty pattern occurs 0 times. TALLY("aaaa", "aa") is 2. */
static inline tr_i64 TR_RULE(tally)(const TR_UNIT* text, tr_u64 length, const TR_UNIT* pattern, tr_u64 pattern_length) {
  tr_i64 count = 0;
  tr_u64 i = 0;
  if (pattern_length == 0) return 0;
  while (i < length && pattern_length <= length - i) {
    if (TR_RULE(matches_at)(text, length, i, pattern, pattern_length)) {
      count++;
      i += pattern_length;
    } else {
      i++;
    }
  }
  return count;
}

/* VERIFY: the 1-based position of the first unit of text that is not in
 * set, 0 when every unit is. VERIFY("abx", "abc") is 3. */
static inline tr_i64 TR_RULE(verify)(const TR_UNIT* text, tr_u64 length, const TR_UNIT* set, tr_u64 set_length) {
  tr_u64 i;
  for (i = 0; i < length; i++)
    if (!TR_RULE(in_set)(text[i], set, set_length)) return (tr_i64)(i + 1);
  return 0;
}

/* SCAN$: the 1-based position of the first unit of text that is in set, 0
 * when none. */
static inline tr_i64 TR_RULE(scan)(const TR_UNIT* text, tr_u64 length, const TR_UNIT* set, tr_u64 set_length) {
  tr_u64 i;
  for (i = 0; i < length; i++)
    if (TR_RULE(in_set)(text[i], set, set_length)) return (tr_i64)(i + 1);
  return 0;
}

/* LIKE and ALIKE: 1 when the whole text matches the pattern. "*" matches
 * any run of units (also none), "?" exactly one unit, "#" one ASCII digit,
 * any other unit itself (ASCII letters in either case when `fold`, as ALIKE
 * takes them); no escapes, lists or ranges. Matching keeps only the last
 * "*": on a mismatch that star takes one more unit of the text and matching
 * resumes after it. This gives the results of trying every split, in time
 * bounded by the product of the two lengths. */
static inline TR_UNIT TR_RULE(like_fold)(TR_UNIT c) { return c >= 'A' && c <= 'Z' ? (TR_UNIT)(c - 'A' + 'a') : c; }

static inline int TR_RULE(like_one)(TR_UNIT pattern, TR_UNIT text, int fold) {
  if (pattern == '?') return 1;
  if (pattern == '#') return text >= '0' && text <= '9';
  return fold ? TR_RULE(like_fold)(pattern) == TR_RULE(like_fold)(text) : pattern == text;
}

static inline int TR_RULE(like)(const TR_UNIT* text, tr_u64 length, const TR_UNIT* pattern, tr_u64 pattern_length,
                                int fold) {
  tr_u64 t = 0, p = 0, star = 0, resume = 0;
  int starred = 0;
  for (;;) {
    if (p < pattern_length && pattern[p] == '*') {
      while (p < pattern_length && pattern[p] == '*') p++;
      if (p == pattern_length) return 1;
      starred = 1;
      star = p;
      resume = t;
      continue;
    }
    if (t < length && p < pattern_length && TR_RULE(like_one)(pattern[p], text[t], fold)) {
      t++;
      p++;
      continue;
    }
    if (t == length && p == pattern_length) return 1;
    if (!starred || resume == length) return 0;
    p = star;
    t = ++resume;
  }
}

/* ---- editing ---- */

/* The text without count units from the 0-based offset (a negative count
 * removes nothing, one past the end is cut); an offset at or past the end
 * leaves the text. */
static inline tr_u64 TR_RULE(delete_at)(const TR_UNIT* text, tr_u64 length, tr_u64 offset, tr_i64 count, TR_UNIT* out) {
  tr_u64 n;
  if (offset >= length) {
    TR_RULE(put)(out, 0, text, length);
    return length;
  }
  n = text_rule_clamp(count, length - offset);
  TR_RULE(put)(out, 0, text, offset);
  TR_RULE(put)(out, offset, text + offset + n, length - offset - n);
  return length - n;
}

/* STRDELETE$: count units removed from start (below 1 counts as 1).
 * STRDELETE$("abcdef", 2, 3) is "aef". */
static inline tr_u64 TR_RULE(strdelete)(const TR_UNIT* text, tr_u64 length, tr_i64 start, tr_i64 count, TR_UNIT* out) {
  return TR_RULE(delete_at)(text, length, text_rule_offset(start), count, out);
}

/* STRINSERT$: insert before the unit at position (below 1 counts as 1, past
 * the end appends). STRINSERT$("abc", 2, "X") is "aXbc". */
static inline tr_u64 TR_RULE(strinsert)(const TR_UNIT* text, tr_u64 length, tr_i64 position, const TR_UNIT* insert,
                                         tr_u64 insert_length, TR_UNIT* out) {
  tr_u64 offset = position > 0 ? (tr_u64)position - 1 : 0;
  if (offset > length) offset = length;
  TR_RULE(put)(out, 0, text, offset);
  TR_RULE(put)(out, offset, insert, insert_length);
  TR_RULE(put)(out, offset + insert_length, text + offset, length - offset);
  return length + insert_length;
}

/* REPLACE$ and the REPLACE statement: every non-overlapping occurrence of
 * pattern, scanning from the left, replaced; an empty pattern leaves the
 * text. REPLACE$("aXbXc", "X", "--") is "a--b--c". */
static inline tr_u64 TR_RULE(replace)(const TR_UNIT* text, tr_u64 length, const TR_UNIT* pattern, tr_u64 pattern_length,
                                       const TR_UNIT* replacement, tr_u64 replacement_length, TR_UNIT* out) {
  tr_u64 i = 0, n = 0;
  if (pattern_length == 0) {
    TR_RULE(put)(out, 0, text, length);
    return length;
  }
  while (i < length) {
    if (TR_RULE(matches_at)(text, length, i, pattern, pattern_length)) {
      TR_RULE(put)(out, n, replacement, replacement_length);
      n += replacement_length;
      i += pattern_length;
    } else {
      if (out) out[n] = text[i];
      n++;
      i++;
    }
  }
  return n;
}

/* REPEAT$: count copies of the text (none for a count below 1). Measured
 * (out null) without a walk; a length past the 64-bit range is given as
 * all ones, which no text can have. */
static inline tr_u64 TR_RULE(repeat)(const TR_UNIT* text, tr_u64 length, tr_i64 count, TR_UNIT* out) {
  tr_u64 n = count > 0 ? (tr_u64)count : 0, i;
  if (length == 0) return 0;
  if (n > 0xFFFFFFFFFFFFFFFFull / length) return 0xFFFFFFFFFFFFFFFFull;
  for (i = 0; out && i < n; i++) TR_RULE(put)(out, i * length, text, length);
  return n * length;
}

/* ---- fields and ranges ---- */

/* The end of the field that starts at `from`: the offset of the first
 * delimiter at or after it, or the text's length when none follows (an
 * empty delimiter never cuts). Fields are cut at non-overlapping
 * delimiters from the left, so the next field starts past this one's
 * delimiter. */
static inline tr_u64 TR_RULE(field_end)(const TR_UNIT* text, tr_u64 length, const TR_UNIT* delimiter,
                                         tr_u64 delimiter_length, tr_u64 from) {
  tr_u64 i;
  if (delimiter_length == 0) return length;
  for (i = from; i < length && delimiter_length <= length - i; i++)
    if (text[i] == delimiter[0] && TR_RULE(matches_at)(text, length, i, delimiter, delimiter_length)) return i;
  return length;
}

/* PARSE$: field number `field` (from 1) of the text cut at each occurrence
 * of the delimiter, scanning from the left; adjacent delimiters give empty
 * fields, an empty delimiter makes the whole text field 1, and 0 or a
 * number past the last field give the empty text. PARSE$("a,b,c", ",", 2)
 * is "b". */
static inline tr_u64 TR_RULE(parse_field)(const TR_UNIT* text, tr_u64 length, const TR_UNIT* delimiter,
                                           tr_u64 delimiter_length, tr_i64 field, tr_u64* offset) {
  tr_i64 counter = 1;
  tr_u64 field_start = 0, field_end;
  *offset = 0;
  for (;;) {
    field_end = TR_RULE(field_end)(text, length, delimiter, delimiter_length, field_start);
    if (counter == field) {
      *offset = field_start;
      return field_end - field_start;
    }
    if (field_end == length) return 0;
    counter++;
    field_start = field_end + delimiter_length;
  }
}

/* PARSECOUNT: the number of fields PARSE$ sees, one more than the
 * delimiters it cuts at; an empty delimiter gives 1. */
static inline tr_i64 TR_RULE(parse_count)(const TR_UNIT* text, tr_u64 length, const TR_UNIT* delimiter,
                                           tr_u64 delimiter_length) {
  return TR_RULE(tally)(text, length, delimiter, delimiter_length) + 1;
}

/* EXTRACT$: count units from start (below 1 counts as 1), cut at the end.
 * EXTRACT$("hello", 2, 3) is "ell". */
static inline tr_u64 TR_RULE(extract)(tr_u64 length, tr_i64 start, tr_i64 count, tr_u64* offset) {
  tr_u64 o = text_rule_offset(start);
  if (o > length) o = length;
  *offset = o;
  return text_rule_clamp(count, length - o);
}

/* REMAIN$: the text from the 0-based offset on (a negative offset counts as
 * 0); nothing from an offset at or past the end. REMAIN$("hello", 3), offset
 * 2, is "llo". */
static inline tr_u64 TR_RULE(remain)(tr_u64 length, tr_i64 offset, tr_u64* from) {
  tr_u64 o = offset > 0 ? (tr_u64)offset : 0;
  if (o >= length) {
    *from = 0;
    return 0;
  }
  *from = o;
  return length - o;
}

/* REMOVE$: count units removed from the 0-based offset (a negative offset
 * counts as 0). REMOVE$("hello", 2, 2), offset 1, is "hlo". */
static inline tr_u64 TR_RULE(remove)(const TR_UNIT* text, tr_u64 length, tr_i64 offset, tr_i64 count, TR_UNIT* out) {
  return TR_RULE(delete_at)(text, length, offset > 0 ? (tr_u64)offset : 0, count, out);
}

/* RETAIN$: the occurrences of pattern in the text, non-overlapping and
 * scanning from the left, joined; an empty pattern retains nothing.
 * RETAIN$("a-b-c", "-") is "--". */
static inline tr_u64 TR_RULE(retain)(const TR_UNIT* text, tr_u64 length, const TR_UNIT* pattern, tr_u64 pattern_length,
                                      TR_UNIT* out) {
  tr_i64 count = TR_RULE(tally)(text, length, pattern, pattern_length), i;
  for (i = 0; i < count; i++) TR_RULE(put)(out, (tr_u64)i * pattern_length, pattern, pattern_length);
  return (tr_u64)count * pattern_length;
}

/* ---- reshaping ---- */

static inline int TR_RULE(is_clip_space)(TR_UNIT c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/* CLIP$: white space (space, tab, CR, LF) removed at both ends and each run
 * of it inside made one space. CLIP$("  a\t\r\nb ") is "a b". */
static inline tr_u64 TR_RULE(clip)(const TR_UNIT* text, tr_u64 length, TR_UNIT* out) {
  tr_u64 begin = 0, end = length, i, n = 0;
  int in_space = 0;
  while (begin < end && TR_RULE(is_clip_space)(text[begin])) begin++;
  while (end > begin && TR_RULE(is_clip_space)(text[end - 1])) end--;
  for (i = begin; i < end; i++) {
    if (TR_RULE(is_clip_space)(text[i])) {
      in_space = 1;
      continue;
    }
    if (in_space) {
      if (out) out[n] = ' ';
      n++;
    }
    in_space = 0;
    if (out) out[n] = text[i];
    n++;
  }
  return n;
}

/* SHRINK$: the text cut to width (clamped to 0 .. 8192) units, its last
 * three replaced by "..." when the width is above 2. SHRINK$("abcdefgh", 5)
 * is "ab...". */
static inline tr_u64 TR_RULE(shrink)(const TR_UNIT* text, tr_u64 length, tr_i64 width, TR_UNIT* out) {
  tr_u64 w = text_rule_clamp(width, TEXT_RULE_SHRINK_MAX), dots;
  if (w >= length) {
    TR_RULE(put)(out, 0, text, length);
    return length;
  }
  dots = w > 2 ? 3 : 0;
  TR_RULE(put)(out, 0, text, w - dots);
  TR_RULE(put_fill)(out, w - dots, '.', dots);
  return w;
}

/* UNWRAP$: each CR or LF becomes one space, unless the text so far is empty
 * or already ends in a space. UNWRAP$("a\r\nb") is "a b". */
static inline tr_u64 TR_RULE(unwrap)(const TR_UNIT* text, tr_u64 length, TR_UNIT* out) {
  tr_u64 i, n = 0;
  int last_space = 1; /* nothing written yet counts as a space */
  for (i = 0; i < length; i++) {
    TR_UNIT c = text[i];
    if (c == '\r' || c == '\n') {
      if (last_space) continue;
      c = ' ';
    }
    if (out) out[n] = c;
    n++;
    last_space = c == ' ';
  }
  return n;
}

/* WRAP$: the text broken into lines of at most width units, joined by CR
 * LF, the inverse of UNWRAP$. A line breaks at the last space that keeps it
 * within the width (the space is dropped); a word longer than the width is
 * cut. Existing line breaks stay. A width below 1 leaves the text. */
static inline tr_u64 TR_RULE(wrap)(const TR_UNIT* text, tr_u64 length, tr_i64 width, TR_UNIT* out) {
  tr_u64 n = 0, start = 0, w;
  if (width < 1) {
    TR_RULE(put)(out, 0, text, length);
    return length;
  }
  w = (tr_u64)width;
  while (start < length) {
    tr_u64 end = start, cut, next;
    while (end < length && end - start < w && text[end] != '\r' && text[end] != '\n') end++;
    if (end < length && (text[end] == '\r' || text[end] == '\n')) {
      /* An existing line break: copy the line and the break as they are. */
      next = end + 1;
      if (text[end] == '\r' && next < length && text[next] == '\n') next++;
      TR_RULE(put)(out, n, text + start, next - start);
      n += next - start;
      start = next;
      continue;
    }
    if (end == length) {
      TR_RULE(put)(out, n, text + start, end - start);
      n += end - start;
      break;
    }
    /* The line is full: break at the last space inside it, or at the
     * space right after it, else cut the word. */
    cut = end;
    next = end;
    if (text[end] == ' ') {
      next = end + 1;
    } else {
      tr_u64 s = end;
      while (s > start && text[s - 1] != ' ') s--;
      if (s > start) {
        cut = s - 1;
        next = s;
      }
    }
    TR_RULE(put)(out, n, text + start, cut - start);
    n += cut - start;
    TR_RULE(put_fill)(out, n, '\r', 1);
    TR_RULE(put_fill)(out, n + 1, '\n', 1);
    n += 2;
    start = next;
  }
  return n;
}

/* LSET, RSET, CSET: the text in a field of width units, padded with spaces
 * after it (LSET), before it (RSET) or on both sides, the odd space after it
 * (CSET); a longer text is cut to its first width units. A width below 0
 * counts as 0. */
static inline tr_u64 TR_RULE(justify)(const TR_UNIT* text, tr_u64 length, tr_i64 width, int where, TR_UNIT* out) {
  tr_u64 w = width > 0 ? (tr_u64)width : 0, pad, before;
  if (length >= w) {
    TR_RULE(put)(out, 0, text, w);
    return w;
  }
  pad = w - length;
  before = where < 0 ? 0 : where > 0 ? pad : pad / 2;
  TR_RULE(put_fill)(out, 0, ' ', before);
  TR_RULE(put)(out, before, text, length);
  TR_RULE(put_fill)(out, before + length, ' ', pad - before);
  return w;
}
