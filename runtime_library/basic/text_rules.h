/* The rules of the BASIC text builtins, written once for both of their
 * forms: the compiler folds a call with constant arguments by them (C++,
 * frontend/basic), and the run-time object computes the call with variable
 * arguments by them (C, this folder). So INSTR(4, "abcabc", "c") and
 * INSTR(p, s$, t$) with the same values can never disagree.
 *
 * Every rule works on units with explicit lengths (no character set, no
 * NUL convention, no memory of its own): bytes, and for the text rules
 * also UTF-16 units (text_rules_units.h). A rule that picks a piece of its
 * text returns the piece's length and stores its offset; a rule that builds
 * a new text returns the result's length and writes the bytes to `out` when
 * `out` is not null, so a caller asks once for the length, allocates, and
 * asks again with the buffer. Positions are 1-based as in BASIC.
 *
 * The file is plain C that is also valid C++; it includes nothing but
 * text_rules_units.h. */
#ifndef KORVEX_TEXT_RULES_H
#define KORVEX_TEXT_RULES_H

#ifdef __cplusplus
namespace korvex {
namespace text_rules {
#endif

typedef unsigned char tr_u8;
typedef unsigned short tr_u16;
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

/* The rules of the text builtins, over bytes (text_rule_instr, ...) and
 * over the UTF-16 units of a WSTRING's UTF-16 form (text_rule_utf16_instr,
 * ...): one text, text_rules_units.h, makes both. */
#define TEXT_RULE_SHRINK_MAX 8192

#define TR_UNIT tr_u8
#define TR_RULE(name) text_rule_##name
#include "text_rules_units.h"
#undef TR_UNIT
#undef TR_RULE

#define TR_UNIT tr_u16
#define TR_RULE(name) text_rule_utf16_##name
#include "text_rules_units.h"
#undef TR_UNIT
#undef TR_RULE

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

/* The fixed text ("[-]ddd[.fff]") of the number that is `negative` and of
 * magnitude 0.d0d1d2... times 10^point (`count` digits, those past them
 * zeros), with `places` digits after the point, rounded half away from
 * zero on the exact value, as USING and CUR round: FORMAT$ of a floating
 * value lays this out by its mask. A value that rounds to zero has no
 * sign. Returns the length; writes `out` when not null. */
static inline tr_u64 text_rule_fixed_half_away(const tr_u8* digits, tr_u64 count, tr_i64 point, int negative,
                                               tr_u64 places, tr_u8* out) {
  tr_u64 whole = point > 0 ? (tr_u64)point : 0, total = whole + places, carried = total, length = 0, i;
  tr_i64 shift = point - (tr_i64)whole; /* kept digit i is digit i + shift */
  int up = text_rule_digit_at(digits, count, point + (tr_i64)places) >= '5', nonzero = up, grown = 0;
  tr_u8 d;
  for (i = 0; i < total && !nonzero; i++) nonzero = text_rule_digit_at(digits, count, (tr_i64)i + shift) != '0';
  /* Rounding up: the kept digit before the trailing nines grows by one and
   * the nines become zeros; all nines give a new leading 1. */
  if (up) {
    while (carried > 0 && text_rule_digit_at(digits, count, (tr_i64)carried - 1 + shift) == '9') carried--;
    grown = carried == 0;
  }
  if (negative && nonzero) text_rule_put_fill(out, length++, '-', 1);
  if (grown) text_rule_put_fill(out, length++, '1', 1);
  else if (whole == 0) text_rule_put_fill(out, length++, '0', 1);
  for (i = 0; i < total; i++) {
    if (i == whole) text_rule_put_fill(out, length++, '.', 1);
    d = text_rule_digit_at(digits, count, (tr_i64)i + shift);
    if (up && i + 1 == carried) d++;
    else if (up && i + 1 > carried) d = '0';
    text_rule_put_fill(out, length++, d, 1);
  }
  return length;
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
