/* The rules of the BASIC text builtins, written once for both of their
 * forms: the compiler folds a call with constant arguments by them (C++,
 * frontend/basic), and the run-time object computes the call with variable
 * arguments by them (C, this folder). So INSTR(4, "abcabc", "c") and
 * INSTR(p, s$, t$) with the same values can never disagree.
 *
 * Every rule works on bytes with explicit lengths (no character set, no
 * NUL convention, no memory of its own). A rule that picks a piece of its
 * text returns the piece's length and stores its offset; a rule that builds
 * a new text returns the result's length and writes the bytes to `out` when
 * `out` is not null, so a caller asks once for the length, allocates, and
 * asks again with the buffer. Positions are 1-based as in BASIC.
 *
 * The file is plain C that is also valid C++; it includes nothing. */
#ifndef KORVEX_TEXT_RULES_H
#define KORVEX_TEXT_RULES_H

#ifdef __cplusplus
namespace korvex {
namespace text_rules {
#endif

typedef unsigned char tr_u8;
typedef long long tr_i64;
typedef unsigned long long tr_u64;

/* ---- the length header of a constant text ----
 *
 * A text may hold zero bytes, so its length cannot always come from its
 * first NUL. A constant text of a program that holds a zero byte carries
 * its length in the 16 bytes just before its first byte: the length, then
 * the length XOR TEXT_RULE_HEADER_MAGIC. It still ends with a NUL after its
 * bytes. The run time looks for the header only where it lies in the
 * text's own 4 KiB page, so the look never touches a page that may not be
 * mapped; the compiler places such texts accordingly (at 16 past a 32-byte
 * boundary). */
#define TEXT_RULE_HEADER_SIZE 16u
#define TEXT_RULE_HEADER_MAGIC 0x6B8E2D47C1F5093AULL
#define TEXT_RULE_PAGE_MASK 0xFFFu

static inline tr_u64 text_rule_header_check(tr_u64 length) { return length ^ TEXT_RULE_HEADER_MAGIC; }

/* ---- the header of a heap text ----
 *
 * A text the run time makes lies in a heap block of its own, 32 or 48 bytes
 * past the block's start. The 32 bytes just before its first byte hold the
 * distance from the block's start, the capacity, the length, and the
 * length XOR TEXT_RULE_HEAP_MAGIC XOR the text's own address (so a copied
 * or stale header does not pass). The run time (rt_common.c) and the
 * generated free, which takes such a text too, read it by these names. */
#define TEXT_RULE_HEAP_MAGIC 0x3C7A91E5D24B086FULL
#define TEXT_RULE_HEAP_HEADER_SIZE 32u

/* Where the header words lie, in bytes from the text's first byte: the
 * length and its check word are the last two words of either header, and a
 * heap text's header starts with the distance from its block's start. A
 * constant text with a header is placed TEXT_RULE_HEADER_SIZE past a
 * boundary of TEXT_RULE_CONSTANT_ALIGN bytes, so it never starts in the
 * first bytes of a page and its header lies in its own page. */
#define TEXT_RULE_LENGTH_AT (-16)
#define TEXT_RULE_CHECK_AT (-8)
#define TEXT_RULE_HEAP_OFFSET_AT (-32)
#define TEXT_RULE_CONSTANT_ALIGN 32u

static inline tr_u64 text_rule_heap_check(tr_u64 length, tr_u64 address) {
  return length ^ TEXT_RULE_HEAP_MAGIC ^ address;
}

/* ---- helpers ---- */

/* Offset of a 1-based start: p - 1 when p > 1, else 0. */
static inline tr_u64 text_rule_offset(tr_i64 start) { return start > 1 ? (tr_u64)start - 1 : 0; }

/* A count clamped to 0 .. limit. */
static inline tr_u64 text_rule_clamp(tr_i64 count, tr_u64 limit) {
  if (count <= 0) return 0;
  return (tr_u64)count < limit ? (tr_u64)count : limit;
}

static inline int text_rule_matches_at(const tr_u8* text, tr_u64 length, tr_u64 at, const tr_u8* pattern,
                                       tr_u64 pattern_length) {
  tr_u64 i;
  if (at > length || pattern_length > length - at) return 0;
  for (i = 0; i < pattern_length; i++)
    if (text[at + i] != pattern[i]) return 0;
  return 1;
}

static inline int text_rule_in_set(tr_u8 c, const tr_u8* set, tr_u64 set_length) {
  tr_u64 i;
  for (i = 0; i < set_length; i++)
    if (set[i] == c) return 1;
  return 0;
}

static inline void text_rule_put(tr_u8* out, tr_u64 at, const tr_u8* data, tr_u64 length) {
  tr_u64 i;
  if (!out) return;
  for (i = 0; i < length; i++) out[at + i] = data[i];
}

static inline void text_rule_put_fill(tr_u8* out, tr_u64 at, tr_u8 byte, tr_u64 count) {
  tr_u64 i;
  if (!out) return;
  for (i = 0; i < count; i++) out[at + i] = byte;
}

/* ---- trimming and case ---- */

/* TRIM$, LTRIM$, RTRIM$ remove space, tab, CR, LF, form feed and vertical
 * tab. */
static inline int text_rule_is_trim_space(tr_u8 c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

static inline tr_u64 text_rule_trim(const tr_u8* text, tr_u64 length, int left, int right, tr_u64* offset) {
  tr_u64 begin = 0, end = length;
  if (left)
    while (begin < end && text_rule_is_trim_space(text[begin])) begin++;
  if (right)
    while (end > begin && text_rule_is_trim_space(text[end - 1])) end--;
  *offset = begin;
  return end - begin;
}

static inline void text_rule_upper(tr_u8* text, tr_u64 length) {
  tr_u64 i;
  for (i = 0; i < length; i++)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = (tr_u8)(text[i] - 'a' + 'A');
}

static inline void text_rule_lower(tr_u8* text, tr_u64 length) {
  tr_u64 i;
  for (i = 0; i < length; i++)
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = (tr_u8)(text[i] - 'A' + 'a');
}

/* MCASE$: mode 1 upper case, 2 lower case, 3 a capital at the start and
 * after each space (only the space opens a word) and lower case elsewhere;
 * any other mode leaves the text. MCASE$("hello wORLD", 3) is "Hello World". */
static inline void text_rule_mcase(tr_u8* text, tr_u64 length, tr_i64 mode) {
  tr_u64 i;
  int word_start = 1;
  if (mode == 1) text_rule_upper(text, length);
  if (mode == 2) text_rule_lower(text, length);
  if (mode != 3) return;
  for (i = 0; i < length; i++) {
    tr_u8 c = text[i];
    if (word_start && c >= 'a' && c <= 'z') text[i] = (tr_u8)(c - 'a' + 'A');
    if (!word_start && c >= 'A' && c <= 'Z') text[i] = (tr_u8)(c - 'A' + 'a');
    word_start = c == ' ';
  }
}

/* STRREVERSE$. */
static inline tr_u64 text_rule_reverse(const tr_u8* text, tr_u64 length, tr_u8* out) {
  tr_u64 i;
  if (out)
    for (i = 0; i < length; i++) out[i] = text[length - 1 - i];
  return length;
}

/* ---- searching ---- */

/* INSTR: the 1-based position of the first occurrence of needle at or after
 * start (below 1 counts as 1), 0 when none; an empty needle gives the start
 * itself. INSTR(4, "abcabc", "c") is 6; INSTR(9, "abc", "") is 9. */
static inline tr_i64 text_rule_instr(const tr_u8* haystack, tr_u64 length, const tr_u8* needle, tr_u64 needle_length,
                                     tr_i64 start) {
  tr_u64 offset = text_rule_offset(start), i;
  if (needle_length == 0) return (tr_i64)(offset + 1);
  for (i = offset; i < length && needle_length <= length - i; i++)
    if (text_rule_matches_at(haystack, length, i, needle, needle_length)) return (tr_i64)(i + 1);
  return 0;
}

/* TALLY: the number of non-overlapping occurrences, scanning from the left;
 * an empty pattern occurs 0 times. TALLY("aaaa", "aa") is 2. */
static inline tr_i64 text_rule_tally(const tr_u8* text, tr_u64 length, const tr_u8* pattern, tr_u64 pattern_length) {
  tr_i64 count = 0;
  tr_u64 i = 0;
  if (pattern_length == 0) return 0;
  while (i < length && pattern_length <= length - i) {
    if (text_rule_matches_at(text, length, i, pattern, pattern_length)) {
      count++;
      i += pattern_length;
    } else {
      i++;
    }
  }
  return count;
}

/* VERIFY: the 1-based position of the first byte of text that is not in
 * set, 0 when every byte is. VERIFY("abx", "abc") is 3. */
static inline tr_i64 text_rule_verify(const tr_u8* text, tr_u64 length, const tr_u8* set, tr_u64 set_length) {
  tr_u64 i;
  for (i = 0; i < length; i++)
    if (!text_rule_in_set(text[i], set, set_length)) return (tr_i64)(i + 1);
  return 0;
}

/* SCAN$: the 1-based position of the first byte of text that is in set, 0
 * when none. */
static inline tr_i64 text_rule_scan(const tr_u8* text, tr_u64 length, const tr_u8* set, tr_u64 set_length) {
  tr_u64 i;
  for (i = 0; i < length; i++)
    if (text_rule_in_set(text[i], set, set_length)) return (tr_i64)(i + 1);
  return 0;
}

/* ---- editing ---- */

/* The text without count bytes from the 0-based offset (a negative count
 * removes nothing, one past the end is cut); an offset at or past the end
 * leaves the text. */
static inline tr_u64 text_rule_delete_at(const tr_u8* text, tr_u64 length, tr_u64 offset, tr_i64 count, tr_u8* out) {
  tr_u64 n;
  if (offset >= length) {
    text_rule_put(out, 0, text, length);
    return length;
  }
  n = text_rule_clamp(count, length - offset);
  text_rule_put(out, 0, text, offset);
  text_rule_put(out, offset, text + offset + n, length - offset - n);
  return length - n;
}

/* STRDELETE$: count bytes removed from start (below 1 counts as 1).
 * STRDELETE$("abcdef", 2, 3) is "aef". */
static inline tr_u64 text_rule_strdelete(const tr_u8* text, tr_u64 length, tr_i64 start, tr_i64 count, tr_u8* out) {
  return text_rule_delete_at(text, length, text_rule_offset(start), count, out);
}

/* STRINSERT$: insert before the byte at position (below 1 counts as 1, past
 * the end appends). STRINSERT$("abc", 2, "X") is "aXbc". */
static inline tr_u64 text_rule_strinsert(const tr_u8* text, tr_u64 length, tr_i64 position, const tr_u8* insert,
                                         tr_u64 insert_length, tr_u8* out) {
  tr_u64 offset = position > 0 ? (tr_u64)position - 1 : 0;
  if (offset > length) offset = length;
  text_rule_put(out, 0, text, offset);
  text_rule_put(out, offset, insert, insert_length);
  text_rule_put(out, offset + insert_length, text + offset, length - offset);
  return length + insert_length;
}

/* REPLACE$ and the REPLACE statement: every non-overlapping occurrence of
 * pattern, scanning from the left, replaced; an empty pattern leaves the
 * text. REPLACE$("aXbXc", "X", "--") is "a--b--c". */
static inline tr_u64 text_rule_replace(const tr_u8* text, tr_u64 length, const tr_u8* pattern, tr_u64 pattern_length,
                                       const tr_u8* replacement, tr_u64 replacement_length, tr_u8* out) {
  tr_u64 i = 0, n = 0;
  if (pattern_length == 0) {
    text_rule_put(out, 0, text, length);
    return length;
  }
  while (i < length) {
    if (text_rule_matches_at(text, length, i, pattern, pattern_length)) {
      text_rule_put(out, n, replacement, replacement_length);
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
static inline tr_u64 text_rule_repeat(const tr_u8* text, tr_u64 length, tr_i64 count, tr_u8* out) {
  tr_u64 n = count > 0 ? (tr_u64)count : 0, i;
  if (length == 0) return 0;
  if (n > 0xFFFFFFFFFFFFFFFFull / length) return 0xFFFFFFFFFFFFFFFFull;
  for (i = 0; out && i < n; i++) text_rule_put(out, i * length, text, length);
  return n * length;
}

/* ---- fields and ranges ---- */

/* The end of the field that starts at `from`: the offset of the first
 * delimiter at or after it, or the text's length when none follows (an
 * empty delimiter never cuts). Fields are cut at non-overlapping
 * delimiters from the left, so the next field starts past this one's
 * delimiter. */
static inline tr_u64 text_rule_field_end(const tr_u8* text, tr_u64 length, const tr_u8* delimiter,
                                         tr_u64 delimiter_length, tr_u64 from) {
  tr_u64 i;
  if (delimiter_length == 0) return length;
  for (i = from; i < length && delimiter_length <= length - i; i++)
    if (text[i] == delimiter[0] && text_rule_matches_at(text, length, i, delimiter, delimiter_length)) return i;
  return length;
}

/* PARSE$: field number `field` (from 1) of the text cut at each occurrence
 * of the delimiter, scanning from the left; adjacent delimiters give empty
 * fields, an empty delimiter makes the whole text field 1, and 0 or a
 * number past the last field give the empty text. PARSE$("a,b,c", ",", 2)
 * is "b". */
static inline tr_u64 text_rule_parse_field(const tr_u8* text, tr_u64 length, const tr_u8* delimiter,
                                           tr_u64 delimiter_length, tr_i64 field, tr_u64* offset) {
  tr_i64 counter = 1;
  tr_u64 field_start = 0, field_end;
  *offset = 0;
  for (;;) {
    field_end = text_rule_field_end(text, length, delimiter, delimiter_length, field_start);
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
static inline tr_i64 text_rule_parse_count(const tr_u8* text, tr_u64 length, const tr_u8* delimiter,
                                           tr_u64 delimiter_length) {
  return text_rule_tally(text, length, delimiter, delimiter_length) + 1;
}

/* EXTRACT$: count bytes from start (below 1 counts as 1), cut at the end.
 * EXTRACT$("hello", 2, 3) is "ell". */
static inline tr_u64 text_rule_extract(tr_u64 length, tr_i64 start, tr_i64 count, tr_u64* offset) {
  tr_u64 o = text_rule_offset(start);
  if (o > length) o = length;
  *offset = o;
  return text_rule_clamp(count, length - o);
}

/* REMAIN$: the text from the 0-based offset on (a negative offset counts as
 * 0); nothing from an offset at or past the end. REMAIN$("hello", 3), offset
 * 2, is "llo". */
static inline tr_u64 text_rule_remain(tr_u64 length, tr_i64 offset, tr_u64* from) {
  tr_u64 o = offset > 0 ? (tr_u64)offset : 0;
  if (o >= length) {
    *from = 0;
    return 0;
  }
  *from = o;
  return length - o;
}

/* REMOVE$: count bytes removed from the 0-based offset (a negative offset
 * counts as 0). REMOVE$("hello", 2, 2), offset 1, is "hlo". */
static inline tr_u64 text_rule_remove(const tr_u8* text, tr_u64 length, tr_i64 offset, tr_i64 count, tr_u8* out) {
  return text_rule_delete_at(text, length, offset > 0 ? (tr_u64)offset : 0, count, out);
}

/* RETAIN$: the occurrences of pattern in the text, non-overlapping and
 * scanning from the left, joined; an empty pattern retains nothing.
 * RETAIN$("a-b-c", "-") is "--". */
static inline tr_u64 text_rule_retain(const tr_u8* text, tr_u64 length, const tr_u8* pattern, tr_u64 pattern_length,
                                      tr_u8* out) {
  tr_i64 count = text_rule_tally(text, length, pattern, pattern_length), i;
  for (i = 0; i < count; i++) text_rule_put(out, (tr_u64)i * pattern_length, pattern, pattern_length);
  return (tr_u64)count * pattern_length;
}

/* ---- reshaping ---- */

static inline int text_rule_is_clip_space(tr_u8 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/* CLIP$: white space (space, tab, CR, LF) removed at both ends and each run
 * of it inside made one space. CLIP$("  a\t\r\nb ") is "a b". */
static inline tr_u64 text_rule_clip(const tr_u8* text, tr_u64 length, tr_u8* out) {
  tr_u64 begin = 0, end = length, i, n = 0;
  int in_space = 0;
  while (begin < end && text_rule_is_clip_space(text[begin])) begin++;
  while (end > begin && text_rule_is_clip_space(text[end - 1])) end--;
  for (i = begin; i < end; i++) {
    if (text_rule_is_clip_space(text[i])) {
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

/* SHRINK$: the text cut to width (clamped to 0 .. 8192) bytes, its last
 * three replaced by "..." when the width is above 2. SHRINK$("abcdefgh", 5)
 * is "ab...". */
#define TEXT_RULE_SHRINK_MAX 8192
static inline tr_u64 text_rule_shrink(const tr_u8* text, tr_u64 length, tr_i64 width, tr_u8* out) {
  tr_u64 w = text_rule_clamp(width, TEXT_RULE_SHRINK_MAX), dots;
  if (w >= length) {
    text_rule_put(out, 0, text, length);
    return length;
  }
  dots = w > 2 ? 3 : 0;
  text_rule_put(out, 0, text, w - dots);
  text_rule_put_fill(out, w - dots, '.', dots);
  return w;
}

/* UNWRAP$: each CR or LF becomes one space, unless the text so far is empty
 * or already ends in a space. UNWRAP$("a\r\nb") is "a b". */
static inline tr_u64 text_rule_unwrap(const tr_u8* text, tr_u64 length, tr_u8* out) {
  tr_u64 i, n = 0;
  int last_space = 1; /* nothing written yet counts as a space */
  for (i = 0; i < length; i++) {
    tr_u8 c = text[i];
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

/* WRAP$: the text broken into lines of at most width bytes, joined by CR
 * LF, the inverse of UNWRAP$. A line breaks at the last space that keeps it
 * within the width (the space is dropped); a word longer than the width is
 * cut. Existing line breaks stay. A width below 1 leaves the text. */
static inline tr_u64 text_rule_wrap(const tr_u8* text, tr_u64 length, tr_i64 width, tr_u8* out) {
  tr_u64 n = 0, start = 0, w;
  if (width < 1) {
    text_rule_put(out, 0, text, length);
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
      text_rule_put(out, n, text + start, next - start);
      n += next - start;
      start = next;
      continue;
    }
    if (end == length) {
      text_rule_put(out, n, text + start, end - start);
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
    text_rule_put(out, n, text + start, cut - start);
    n += cut - start;
    text_rule_put(out, n, (const tr_u8*)"\r\n", 2);
    n += 2;
    start = next;
  }
  return n;
}

/* LSET, RSET, CSET: the text in a field of width bytes, padded with spaces
 * after it (LSET), before it (RSET) or on both sides, the odd space after it
 * (CSET); a longer text is cut to its first width bytes. A width below 0
 * counts as 0. */
static inline tr_u64 text_rule_justify(const tr_u8* text, tr_u64 length, tr_i64 width, int where, tr_u8* out) {
  tr_u64 w = width > 0 ? (tr_u64)width : 0, pad, before;
  if (length >= w) {
    text_rule_put(out, 0, text, w);
    return w;
  }
  pad = w - length;
  before = where < 0 ? 0 : where > 0 ? pad : pad / 2;
  text_rule_put_fill(out, 0, ' ', before);
  text_rule_put(out, before, text, length);
  text_rule_put_fill(out, before + length, ' ', pad - before);
  return w;
}

/* ---- numbers as text ---- */

/* FORMAT$ with a mask. `number` is the value in fixed notation rounded to
 * as many fraction digits as the mask has digit places after its point
 * (text_rule_mask_places): an optional "-", the integer digits, then "."
 * and the fraction digits when there are any. In the mask "0" is a digit
 * place always shown, "#" one shown when its digit is significant (not a
 * leading zero of the integer part, not a trailing zero of the fraction),
 * the "." of the number field (below) the decimal point, and a "," with
 * digit places of the integer part on both sides asks for thousands
 * groups; every other byte is text shown where it stands ("No. 00" with 5
 * gives "No. 05"). Integer digits beyond the mask's places stand
 * at its first place (before its point, when it has no integer place); the
 * point is shown when a fraction digit is; a "-" leads the result when a
 * shown digit is not 0. "#,##0.00" with 12345.678 gives "12,345.68",
 * "0.###" with 2.5 "2.5", "$#,##0" with -1234 "-$1,234", "#.##" with 0.5
 * ".5", "00000" with 42 "00042". The result has at most
 * text_rule_format_number_bound bytes. */
static inline int text_rule_is_place(tr_u8 c) { return c == '#' || c == '0'; }

/* The number field of a FORMAT$ mask: the run of digit places from the
 * first one, with "," between integer places and one "." (a "." just
 * before the first place opens the field as fraction places alone, ".##"),
 * up to its last digit place; a "." or "," after that, and every byte
 * before the field, is text. What the layout does not build is refused,
 * not sprayed over the mask: ";" sections, an exponent ("E+" or "E-",
 * either case, after the field past a "." or "," that ends it) and a digit
 * place after the field (a second field, "00 and 00"). The compiler
 * refuses such a constant mask; the run time raises error 5 for one made
 * while the program runs. */
#define TEXT_RULE_FORMAT_FITS 0
#define TEXT_RULE_FORMAT_SECTIONS 1
#define TEXT_RULE_FORMAT_EXPONENT 2
#define TEXT_RULE_FORMAT_SECOND_FIELD 3

typedef struct {
  tr_u64 start; /* the field is bytes start .. end - 1 of the mask; */
  tr_u64 end;   /* start == end == the mask's length: no digit place */
  tr_u64 point; /* the field's ".", or the mask's length when it has none */
  int fault;    /* TEXT_RULE_FORMAT_FITS, or what the mask asks for that is not built */
} text_rule_format_mask;

static inline text_rule_format_mask text_rule_format_read_mask(const tr_u8* mask, tr_u64 mask_length) {
  text_rule_format_mask m;
  tr_u64 k, first = mask_length;
  m.end = m.point = mask_length;
  m.fault = TEXT_RULE_FORMAT_FITS;
  for (k = 0; k < mask_length && first == mask_length; k++)
    if (text_rule_is_place(mask[k])) first = k;
  m.start = first;
  if (first > 0 && first < mask_length && mask[first - 1] == '.') m.point = m.start = first - 1;
  for (k = first; k < mask_length; k++) {
    if (text_rule_is_place(mask[k])) m.end = k + 1;
    else if (mask[k] == '.' && m.point == mask_length) m.point = k;
    else if (mask[k] != ',' || m.point != mask_length) break;
  }
  if (m.point >= m.end) m.point = mask_length;
  for (k = m.end; k < mask_length && (mask[k] == '.' || mask[k] == ','); k++) continue;
  if (k + 1 < mask_length && (mask[k] == 'E' || mask[k] == 'e') && (mask[k + 1] == '+' || mask[k + 1] == '-'))
    m.fault = TEXT_RULE_FORMAT_EXPONENT;
  for (k = m.end; k < mask_length && m.fault == TEXT_RULE_FORMAT_FITS; k++)
    if (text_rule_is_place(mask[k])) m.fault = TEXT_RULE_FORMAT_SECOND_FIELD;
  for (k = 0; k < mask_length; k++)
    if (mask[k] == ';') m.fault = TEXT_RULE_FORMAT_SECTIONS;
  return m;
}

/* The mask's decimal point: the "." of its number field. */
static inline tr_u64 text_rule_mask_point(const tr_u8* mask, tr_u64 mask_length) {
  return text_rule_format_read_mask(mask, mask_length).point;
}

/* The digit places after the mask's point: the fraction digits to round to. */
static inline tr_u64 text_rule_mask_places(const tr_u8* mask, tr_u64 mask_length) {
  tr_u64 i, places = 0;
  for (i = text_rule_mask_point(mask, mask_length) + 1; i < mask_length; i++) places += text_rule_is_place(mask[i]);
  return places;
}

static inline tr_u64 text_rule_format_number_bound(tr_u64 number_length, tr_u64 mask_length) {
  return mask_length + number_length + number_length / 3 + 2;
}

/* The integer part of the mask, walked from its point back to its start:
 * digits of the padded integer (digit r counted from the right) go to the
 * places, thousands separators between groups, text where it stands. With
 * `out` the bytes are written backward, the last one at out[end - 1]; the
 * count is returned either way. */
typedef struct text_rule_integer_part {
  const tr_u8* digits; /* the significant integer digits */
  tr_u64 digit_count;
  tr_u64 width;       /* digit_count, or more for the "0" places */
  tr_u64 first_place; /* index of the mask's first integer place */
  tr_u64 last_place;  /* and of its last */
  tr_u64 places;      /* integer places of the mask */
  int grouping;
} text_rule_integer_part;

static inline tr_u64 text_rule_emit_integer(const text_rule_integer_part* p, const tr_u8* mask, tr_u64 point,
                                            tr_u8* out, tr_u64 end) {
  tr_u64 count = 0, placed = 0, k;
#define TEXT_RULE_PUT(c)                      \
  do {                                        \
    if (out) out[end - 1 - count] = (tr_u8)(c); \
    count++;                                  \
  } while (0)
#define TEXT_RULE_PUT_DIGIT()                                                                    \
  do {                                                                                           \
    if (p->grouping && placed > 0 && placed % 3 == 0) TEXT_RULE_PUT(',');                        \
    TEXT_RULE_PUT(placed < p->digit_count ? p->digits[p->digit_count - 1 - placed] : '0');       \
    placed++;                                                                                    \
  } while (0)
  if (p->places == 0)
    while (placed < p->width) TEXT_RULE_PUT_DIGIT();
  for (k = point; k-- > 0;) {
    tr_u8 c = mask[k];
    if (text_rule_is_place(c)) {
      if (placed < p->width) TEXT_RULE_PUT_DIGIT();
      if (k == p->first_place)
        while (placed < p->width) TEXT_RULE_PUT_DIGIT();
    } else if (!(c == ',' && p->grouping && k > p->first_place && k < p->last_place)) {
      TEXT_RULE_PUT(c);
    }
  }
#undef TEXT_RULE_PUT_DIGIT
#undef TEXT_RULE_PUT
  return count;
}

static inline tr_u64 text_rule_format_number(const tr_u8* number, tr_u64 number_length, const tr_u8* mask,
                                             tr_u64 mask_length, tr_u8* out) {
  text_rule_integer_part part;
  tr_u64 point = text_rule_mask_point(mask, mask_length), k, i, length = 0, int_start = 0, int_end, fraction,
         zero_from, last_place = point, keep = 0, all_places = 0;
  int nonzero = 0;
  if (number_length > 0 && number[0] == '-') int_start = 1;
  int_end = int_start;
  while (int_end < number_length && number[int_end] != '.') int_end++;
  fraction = int_end < number_length ? int_end + 1 : number_length;
  for (i = int_start; i < number_length; i++) nonzero = nonzero || (number[i] >= '1' && number[i] <= '9');
  while (int_start < int_end && number[int_start] == '0') int_start++;
  part.digits = number + int_start;
  part.digit_count = int_end - int_start;
  part.first_place = point;
  part.places = 0;
  part.grouping = 0;
  zero_from = point;
  for (k = 0; k < point; k++) {
    if (!text_rule_is_place(mask[k])) continue;
    if (part.first_place == point) part.first_place = k;
    if (mask[k] == '0' && zero_from == point) zero_from = k;
    last_place = k;
    part.places++;
  }
  part.last_place = last_place;
  for (k = part.first_place; k < point; k++)
    if (mask[k] == ',' && k < last_place) part.grouping = 1;
  part.width = part.digit_count;
  for (k = zero_from, i = 0; k < point; k++) i += text_rule_is_place(mask[k]);
  if (i > part.width) part.width = i;
  /* The fraction digits shown: up to the last one that is not 0 or whose
   * place is a "0". */
  for (k = point + 1, i = 0; k < mask_length; k++) {
    if (!text_rule_is_place(mask[k])) continue;
    if ((fraction + i < number_length && number[fraction + i] != '0') || mask[k] == '0') keep = i + 1;
    i++;
  }
  all_places = part.places + i;
  if (all_places == 0 && part.width == 0) part.width = 1; /* a mask of text alone still shows 0 */
  if (int_start > 0 && number[0] == '-' && nonzero) text_rule_put_fill(out, length++, '-', 1);
  k = text_rule_emit_integer(&part, mask, point, (tr_u8*)0, 0);
  text_rule_emit_integer(&part, mask, point, out ? out + length : out, k);
  length += k;
  if (point >= mask_length) return length;
  if (keep > 0) text_rule_put_fill(out, length++, '.', 1);
  for (k = point + 1, i = 0; k < mask_length; k++) {
    if (!text_rule_is_place(mask[k])) {
      text_rule_put_fill(out, length++, mask[k], 1);
      continue;
    }
    if (i < keep) text_rule_put_fill(out, length++, fraction + i < number_length ? number[fraction + i] : '0', 1);
    i++;
  }
  return length;
}

/* PRINT USING and USING$ masks. A mask is text with one number field in
 * it; the text before and after the field is written as it stands, the
 * number in the field's place.
 *
 * The field holds digit places ("#" or "0"), "." and ",", and starts and
 * ends at a digit place; a "." just before its first place opens it as
 * fraction places alone (".##"), and "$" signs just before it belong to it.
 * Where the mask holds a "#", the field is the run around its first "#"
 * ("0" elsewhere in the text is text: "Room 101: ##"); a mask without "#"
 * has its field around its first "0". A mask without a digit place has the
 * number at its end ("Total: " with 5 gives "Total: 5").
 *
 * What the layout does not build is refused, not dropped: a "*" fill or a
 * "+" sign just before the field (or before the number of a mask without
 * a field), a "^" exponent or "+" sign just after it (past a "." or ","
 * that ends the text), a second field, a "#" after the field (one value
 * fills one field), and a field with more places than the layout below
 * builds. The compiler refuses such a constant mask; the run time raises
 * error 5 for one made while the program runs. */
#define TEXT_RULE_MASK_FITS 0
#define TEXT_RULE_MASK_STAR_FILL 1
#define TEXT_RULE_MASK_PLUS_SIGN 2
#define TEXT_RULE_MASK_EXPONENT 3
#define TEXT_RULE_MASK_SECOND_FIELD 4
#define TEXT_RULE_MASK_TOO_WIDE 5

/* The laid-out number's text is at most 127 bytes: a field has at most 94
 * integer digit places (94 digits, 31 commas and a sign make 126). */
#define TEXT_RULE_USING_LIMIT 127
#define TEXT_RULE_USING_MAX_DIGITS 94

typedef struct {
  tr_u64 start; /* the field is bytes start .. end - 1 of the mask; */
  tr_u64 end;   /* start == end == the mask's length: no field */
  int fault;    /* TEXT_RULE_MASK_FITS, or what the mask asks for that is not built */
} text_rule_using_mask;

static inline text_rule_using_mask text_rule_using_read_mask(const tr_u8* mask, tr_u64 mask_length) {
  text_rule_using_mask m;
  tr_u64 i, first = mask_length, last, k;
  tr_u8 opener = '0';
  m.fault = TEXT_RULE_MASK_FITS;
  for (i = 0; i < mask_length; i++)
    if (mask[i] == '#') opener = '#';
  for (i = 0; i < mask_length && first == mask_length; i++)
    if (mask[i] == opener) first = i;
  m.start = m.end = first;
  if (first < mask_length) {
    for (k = first, last = first; k < mask_length && (text_rule_is_place(mask[k]) || mask[k] == '.' || mask[k] == ','); k++)
      if (text_rule_is_place(mask[k])) last = k;
    m.end = last + 1;
    while (m.start > 0 && (text_rule_is_place(mask[m.start - 1]) || mask[m.start - 1] == '.')) m.start--;
    while (m.start > 0 && mask[m.start - 1] == '$') m.start--;
    for (k = m.end; k < mask_length && (mask[k] == '.' || mask[k] == ','); k++) continue;
    if (k < mask_length && mask[k] == '^') m.fault = TEXT_RULE_MASK_EXPONENT;
    if (k < mask_length && mask[k] == '+') m.fault = TEXT_RULE_MASK_PLUS_SIGN;
    for (k = m.end; k < mask_length && m.fault == TEXT_RULE_MASK_FITS; k++)
      if (mask[k] == '#') m.fault = TEXT_RULE_MASK_SECOND_FIELD;
  }
  for (k = m.start; k > 0 && m.fault == TEXT_RULE_MASK_FITS; k--) {
    tr_u8 c = mask[k - 1];
    if (c == '*') m.fault = TEXT_RULE_MASK_STAR_FILL;
    else if (c == '+') m.fault = TEXT_RULE_MASK_PLUS_SIGN;
    else if (c == '^') m.fault = TEXT_RULE_MASK_EXPONENT;
    else if (c != '$') break;
  }
  if (m.fault == TEXT_RULE_MASK_FITS && m.start < m.end) {
    /* The field's places as the layout counts them: integer digits (with
     * their commas), a sign, a "$", the point and the fraction digits. */
    tr_u64 integer = 0, fraction = 0, width;
    int in_fraction = 0, comma = 0, dollar = 0;
    for (k = m.start; k < m.end; k++) {
      if (text_rule_is_place(mask[k])) {
        if (in_fraction) fraction++;
        else integer++;
      } else if (mask[k] == '.') {
        in_fraction = 1;
      } else if (mask[k] == ',') {
        comma = 1;
      } else if (mask[k] == '$') {
        dollar = 1;
      }
    }
    width = integer + (comma && integer > 0 ? (integer - 1) / 3 : 0) + 1 + (tr_u64)dollar + (fraction ? 1 + fraction : 0);
    if (integer > TEXT_RULE_USING_MAX_DIGITS || width > TEXT_RULE_USING_LIMIT) m.fault = TEXT_RULE_MASK_TOO_WIDE;
  }
  return m;
}

/* The laid-out number `number` (`number_length` bytes) in the place of the
 * mask's field: the text before the field, the number, the text after it.
 * Returns the length; writes to `out` when it is not null. */
static inline tr_u64 text_rule_using_in_mask(const tr_u8* mask, tr_u64 mask_length, text_rule_using_mask m,
                                             const tr_u8* number, tr_u64 number_length, tr_u8* out) {
  text_rule_put(out, 0, mask, m.start);
  text_rule_put(out, m.start, number, number_length);
  text_rule_put(out, m.start + number_length, mask + m.end, mask_length - m.end);
  return m.start + number_length + (mask_length - m.end);
}

/* The number field of PRINT USING and USING$. "#" and "0" are digit
 * positions, before the first "." integer digits and after it fraction
 * digits; "," asks for thousands groups and "$" for a dollar sign. The
 * result is the magnitude's integer digits
 * zero-padded to the integer positions, a "-" for a value below zero, ","
 * before every third digit from the right, then "." and the fraction
 * digits, "$" in front. "#####" with 42 gives "00042", "#,###" with
 * -1234567 gives "-1,234,567", "$##.##" with 7 gives "$07.00", "##.##"
 * with 2.555 gives "02.56". The text is at most TEXT_RULE_USING_LIMIT
 * bytes: a mask whose field asks for more is refused (above); a value
 * whose integer part is wider than the field's places gets more digits,
 * and its fraction is then cut to fit. */
/* A number whose integer part has more than 94 digits cannot be laid out. */
#define TEXT_RULE_USING_TOO_WIDE 0xFFFFFFFFFFFFFFFFull

/* The digit of a number given as decimal digits (see below) at index i,
 * '0' outside them. */
static inline tr_u8 text_rule_digit_at(const tr_u8* digits, tr_u64 count, tr_i64 i) {
  return i >= 0 && (tr_u64)i < count ? digits[i] : (tr_u8)'0';
}

/* The number is `negative` and the magnitude 0.d0d1d2... times 10^point,
 * d0 the first of `count` digits (digits past them are zeros; point may
 * be 0 or below for a magnitude below 0.1): the value rounded half away
 * from zero to the mask's fraction digits, then laid out. Returns the
 * length, or TEXT_RULE_USING_TOO_WIDE when the integer part has more than
 * 94 digits. `out` holds TEXT_RULE_USING_LIMIT bytes. */
static inline tr_u64 text_rule_using_digits(const tr_u8* mask, tr_u64 mask_length, int negative, const tr_u8* digits,
                                            tr_u64 count, tr_i64 point, tr_u8* out) {
  tr_u8 kept[TEXT_RULE_USING_MAX_DIGITS + 1 + TEXT_RULE_USING_LIMIT]; /* integer digits, then fraction digits */
  tr_u8 reversed[TEXT_RULE_USING_LIMIT];
  tr_u64 integer_places = 0, fraction_places = 0, i, n = 0, length = 0, whole, shown, fraction, pad_to, width;
  int in_fraction = 0, comma = 0, dollar = 0, nonzero = 0;
  for (i = 0; i < mask_length; i++) {
    tr_u8 c = mask[i];
    if (c == '#' || c == '0') {
      if (in_fraction)
        fraction_places++;
      else
        integer_places++;
    } else if (c == ',') {
      comma = 1;
    } else if (c == '.') {
      in_fraction = 1;
    } else if (c == '$') {
      dollar = 1;
    }
  }
  whole = point > 0 ? (tr_u64)point : 0;
  if (whole > TEXT_RULE_USING_MAX_DIGITS) return TEXT_RULE_USING_TOO_WIDE;
  pad_to = integer_places < TEXT_RULE_USING_MAX_DIGITS ? integer_places : TEXT_RULE_USING_MAX_DIGITS;
  /* The fraction digits that fit beside the integer part as it stands; a
   * carry into a new integer digit leaves only zeros behind the point, so
   * the second cut below drops nothing that was not 0. */
  shown = whole > pad_to ? whole : pad_to;
  if (shown == 0) shown = 1;
  width = shown + (comma ? (shown - 1) / 3 : 0) + (negative ? 1u : 0u) + (dollar ? 1u : 0u);
  fraction = fraction_places;
  if (fraction > 0 && width + 1 + fraction > TEXT_RULE_USING_LIMIT)
    fraction = width + 1 < TEXT_RULE_USING_LIMIT ? TEXT_RULE_USING_LIMIT - 1 - width : 0;
  for (i = 0; i < whole + fraction; i++) kept[i] = text_rule_digit_at(digits, count, point - (tr_i64)whole + (tr_i64)i);
  if (text_rule_digit_at(digits, count, point + (tr_i64)fraction) >= '5') {
    /* half away from zero: up whatever follows */
    for (i = whole + fraction; i > 0 && kept[i - 1] == '9'; i--) kept[i - 1] = '0';
    if (i > 0) {
      kept[i - 1]++;
    } else {
      for (i = whole + fraction; i > 0; i--) kept[i] = kept[i - 1];
      kept[0] = '1';
      whole++;
      if (whole > TEXT_RULE_USING_MAX_DIGITS) return TEXT_RULE_USING_TOO_WIDE;
    }
  }
  for (i = 0; i < whole + fraction; i++) nonzero = nonzero || kept[i] != '0';
  /* Least significant integer digit first, with the separators and the
   * sign. */
  for (i = 0; i < whole || i < pad_to || i == 0; i++) {
    if (comma && i > 0 && i % 3 == 0) reversed[n++] = ',';
    reversed[n++] = i < whole ? kept[whole - 1 - i] : (tr_u8)'0';
  }
  if (negative && nonzero) reversed[n++] = '-';
  if (dollar) text_rule_put_fill(out, length++, '$', 1);
  for (i = n; i > 0; i--) text_rule_put_fill(out, length++, reversed[i - 1], 1);
  if (fraction > 0 && length + 1 + fraction > TEXT_RULE_USING_LIMIT)
    fraction = length + 1 < TEXT_RULE_USING_LIMIT ? TEXT_RULE_USING_LIMIT - 1 - length : 0;
  if (fraction > 0) {
    text_rule_put_fill(out, length++, '.', 1);
    for (i = 0; i < fraction; i++) text_rule_put_fill(out, length++, kept[whole + i], 1);
  }
  return length;
}

/* PRINT USING and USING$ of an integer. */
static inline tr_u64 text_rule_using(const tr_u8* mask, tr_u64 mask_length, tr_i64 value, tr_u8* out) {
  tr_u8 reversed[20], digits[20];
  tr_u64 magnitude = value < 0 ? 0 - (tr_u64)value : (tr_u64)value, n = 0, i;
  do {
    reversed[n++] = (tr_u8)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (i = 0; i < n; i++) digits[i] = reversed[n - 1 - i];
  return text_rule_using_digits(mask, mask_length, value < 0, digits, n, (tr_i64)n, out);
}

/* PRINT USING and USING$ of a CUR amount, from its scaled form (the amount
 * times `factor`, a power of ten of `places` zeros): exact, rounded half
 * away from zero to the mask's fraction digits. */
static inline tr_u64 text_rule_using_scaled(const tr_u8* mask, tr_u64 mask_length, tr_i64 scaled, tr_u64 places,
                                            tr_u8* out) {
  tr_u8 reversed[20], digits[20];
  tr_u64 magnitude = scaled < 0 ? 0 - (tr_u64)scaled : (tr_u64)scaled, n = 0, i;
  do {
    reversed[n++] = (tr_u8)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (i = 0; i < n; i++) digits[i] = reversed[n - 1 - i];
  return text_rule_using_digits(mask, mask_length, scaled < 0, digits, n, (tr_i64)n - (tr_i64)places, out);
}

#ifdef __cplusplus
}  // namespace text_rules
}  // namespace korvex
#endif

#endif
