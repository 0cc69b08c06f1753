/* Wide strings: WSTRINGZ stores, UTF-8 / UTF-16 conversion, and wide-string
 * comparison and concatenation. The program's 8-bit strings are read as
 * UTF-8 where a conversion is asked for; wide strings are NUL-terminated
 * UTF-16 (surrogate pairs combined). */
#include "rt_common.h"

static const u16 rt_empty_wide[1] = {0};

static u64 rt_wide_length(const u16* s) {
  u64 n = 0;
  if (s)
    while (s[n]) n++;
  return n;
}

/* The next code point of UTF-8; advances the pointer. A well-formed
 * character gives its code point. Bytes that are not give U+FFFD for each
 * maximal subpart, as the Unicode standard recommends: a byte that cannot
 * start a character is one, and a start followed by fewer continuation
 * bytes than it needs (or by one outside the range its start allows, as
 * for an overlong form, an encoded surrogate or a value past U+10FFFF) is
 * one with the continuation bytes that were in range; the byte that broke
 * the character is read again as the start of the next. */
static u32 bestof__rt_utf8_decode(const u8** cursor) {
  const u8* p = *cursor;
  u8 lead = *p++;
  u32 cp, need;
  u8 low = 0x80, high = 0xBF; /* the range of the first continuation byte */
  if (lead < 0x80) {
    *cursor = p;
    return lead;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    cp = lead & 0x1F;
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    cp = lead & 0x0F;
    need = 2;
    if (lead == 0xE0) low = 0xA0;      /* no overlong form */
    else if (lead == 0xED) high = 0x9F; /* no surrogate */
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    cp = lead & 0x07;
    need = 3;
    if (lead == 0xF0) low = 0x90;      /* no overlong form */
    else if (lead == 0xF4) high = 0x8F; /* nothing past U+10FFFF */
  } else {
    *cursor = p;
    return 0xFFFD;
  }
  while (need > 0) {
    if (*p < low || *p > high) {
      *cursor = p;
      return 0xFFFD;
    }
    cp = cp * 64 + (*p++ & 0x3F);
    low = 0x80;
    high = 0xBF;
    need--;
  }
  *cursor = p;
  return cp;
}

u64 bestof__rt_utf16_prefix(const char* text, u64 length, u64 units, u64* used) {
  const u8* start = (const u8*)text;
  const u8* p = start;
  u64 taken = 0;
  while (text && (u64)(p - start) < length) {
    const u8* next = p;
    u64 need = bestof__rt_utf8_decode(&next) >= 0x10000 ? 2 : 1;
    if (taken + need > units || (u64)(next - start) > length) break;
    taken += need;
    p = next;
  }
  *used = taken;
  return (u64)(p - start);
}

/* UTF-8 to UTF-16 into `destination` (capacity in units, NUL included): a
 * character is written only while it fits with the NUL, and the first that
 * does not ends the conversion; a surrogate pair of which only the first
 * unit fits leaves U+FFFD in that unit, as the text routines keep the half
 * of a pair they cut. Without a destination, the number of units the whole
 * text needs. */
u64 bestof__rt_utf8_to_utf16(const char* source, u16* destination, u64 capacity) {
  const u8* p = (const u8*)source;
  u64 count = 0;
  if (!source) {
    if (destination && capacity > 0) destination[0] = 0;
    return 0;
  }
  while (*p) {
    u32 cp = bestof__rt_utf8_decode(&p);
    if (cp < 0x10000) {
      if (destination) {
        if (count + 1 >= capacity) break;
        destination[count] = (u16)cp;
      }
      count += 1;
    } else {
      if (destination) {
        if (count + 2 >= capacity) {
          if (count + 1 < capacity) destination[count++] = 0xFFFD;
          break;
        }
        destination[count] = (u16)(0xD800 + (((cp - 0x10000) >> 10) & 0x3FF));
        destination[count + 1] = (u16)(0xDC00 + (cp & 0x3FF));
      }
      count += 2;
    }
  }
  if (destination && capacity > 0) destination[count < capacity - 1 ? count : capacity - 1] = 0;
  return count;
}

/* The next code point of UTF-16: a high surrogate followed by a low one
 * combine; any other unit, a lone surrogate included, stands for itself. */
static u32 rt_utf16_decode(const u16** cursor) {
  const u16* p = *cursor;
  u32 high = p[0];
  if (high >= 0xD800 && high <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
    *cursor = p + 2;
    return 0x10000 + ((high - 0xD800) << 10) + (p[1] - 0xDC00u);
  }
  *cursor = p + 1;
  return high;
}

static u64 rt_utf8_size(u32 cp) { return cp <= 0x7F ? 1 : cp <= 0x7FF ? 2 : cp <= 0xFFFF ? 3 : 4; }

/* The UTF-8 bytes of a code point at `out`; returns their number. */
static u64 rt_utf8_put(u32 cp, u8* out) {
  u64 size = rt_utf8_size(cp);
  if (size == 1) {
    out[0] = (u8)cp;
  } else if (size == 2) {
    out[0] = (u8)(0xC0 | cp >> 6);
    out[1] = (u8)(0x80 | (cp & 0x3F));
  } else if (size == 3) {
    out[0] = (u8)(0xE0 | cp >> 12);
    out[1] = (u8)(0x80 | ((cp >> 6) & 0x3F));
    out[2] = (u8)(0x80 | (cp & 0x3F));
  } else {
    out[0] = (u8)(0xF0 | cp >> 18);
    out[1] = (u8)(0x80 | ((cp >> 12) & 0x3F));
    out[2] = (u8)(0x80 | ((cp >> 6) & 0x3F));
    out[3] = (u8)(0x80 | (cp & 0x3F));
  }
  return size;
}

/* CHR$$: the character of a code point as the UTF-8 text a WSTRING holds,
 * so one above U+FFFF counts as its two UTF-16 units (a surrogate pair). A
 * number that names no character (a surrogate's code, a negative one, one
 * above U+10FFFF) gives U+FFFD, as a broken pair does. */
char* bestof_str_chr_wide(i64 code) {
  u8 bytes[4];
  u32 cp = code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? 0xFFFD : (u32)code;
  return bestof__rt_new_string((const char*)bytes, rt_utf8_put(cp, bytes));
}

/* Bytes of the UTF-8 form of a wide string, without the NUL; 0 for null. */
u64 bestof__rt_utf16_to_utf8_size(const u16* source) {
  u64 n = 0;
  if (!source) return 0;
  while (*source) n += rt_utf8_size(rt_utf16_decode(&source));
  return n;
}

/* UTF-16 to UTF-8 into `destination` (capacity in bytes, NUL included). A
 * character whose bytes do not fit is dropped and the next one tried. */
void bestof__rt_utf16_to_utf8(const u16* source, char* destination, u64 capacity) {
  u8* out = (u8*)destination;
  u64 count = 0;
  if (!source || !destination || capacity == 0) return;
  while (*source && count + 1 < capacity) {
    u32 cp = rt_utf16_decode(&source);
    u64 size = rt_utf8_size(cp);
    if (count + size >= capacity) continue;
    count += rt_utf8_put(cp, out + count);
  }
  if (count < capacity) out[count] = 0;
}

/* A new heap string: the UTF-8 form of a wide string (null reads as empty). */
char* bestof__rt_utf16_to_new_utf8(const u16* source) {
  u64 n = bestof__rt_utf16_to_utf8_size(source);
  char* out = bestof__rt_text_alloc(n);
  if (out) bestof__rt_utf16_to_utf8(source, out, n + 1);
  return bestof__rt_text_seal(out, n);
}

/* WSTRINGZ store: the UTF-8 source converted into a buffer of `capacity`
 * units (NUL included); nothing for a null destination or capacity 0. */
u16* bestof_wstrcpy_n(u16* destination, const char* source, i64 capacity) {
  if (destination && capacity > 0) bestof__rt_utf8_to_utf16(source, destination, (u64)capacity);
  return destination;
}

/* The wide text of a WSTRINGZ buffer of `units` units (a record field) in
 * `out`, which holds units + 1: its units up to the first zero unit, or all
 * of them when it holds none (GET # can fill every unit), then a zero unit.
 * The wide routines that read it walk to that zero, never past the field. */
u16* bestof_wstrz_n(u16* out, const u16* buffer, i64 units) {
  u64 n = 0, limit = units > 0 ? (u64)units : 0;
  if (buffer)
    for (; n < limit && buffer[n]; n++) out[n] = buffer[n];
  out[n] = 0;
  return out;
}

/* Unit-by-unit comparison as unsigned 16-bit values: -1, 0 or 1. */
static i64 rt_wide_compare(const u16* a, const u16* b) {
  a = a ? a : rt_empty_wide;
  b = b ? b : rt_empty_wide;
  for (;; a++, b++) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

/* A wide string compared with a UTF-8 one converted to UTF-16. A null
 * UTF-8 string, or one whose every character was dropped, compares as 1
 * against a non-empty wide string and 0 against an empty one. Texts of up
 * to 255 units convert without touching the heap. */
i64 bestof_wstr_cmp(const u16* wide, const char* utf8) {
  u16 local[256];
  u16* buffer = local;
  i64 fallback, result;
  u64 n;
  wide = wide ? wide : rt_empty_wide;
  fallback = wide[0] ? 1 : 0;
  if (!utf8) return fallback;
  n = bestof__rt_utf8_to_utf16(utf8, (u16*)RT_NULL, 0);
  if (n == 0 && utf8[0]) return fallback;
  if (n + 1 > 256) {
    buffer = (u16*)bestof__rt_alloc((n + 1) * 2);
    if (!buffer) return fallback;
  }
  bestof__rt_utf8_to_utf16(utf8, buffer, n + 1);
  result = rt_wide_compare(wide, buffer);
  if (buffer != local) bestof__rt_free(buffer);
  return result;
}

i64 bestof_wstrcmp(const u16* a, const u16* b) { return rt_wide_compare(a, b); }

/* A new wide string: a followed by the UTF-8 text b converted; null when
 * memory runs out. */
u16* bestof_wstr_concat(const u16* a, const char* b) {
  u64 la = rt_wide_length(a);
  u64 total = la + bestof__rt_utf8_to_utf16(b, (u16*)RT_NULL, 0) + 1;
  u16* out = (u16*)bestof__rt_alloc(total * 2);
  if (!out) return (u16*)RT_NULL;
  bestof__rt_copy(out, a, la * 2);
  out[la] = 0;
  bestof__rt_utf8_to_utf16(b, out + la, total - la);
  return out;
}

/* A wide string as a new 8-bit string: its UTF-8 form. The compiler calls
 * it where a WSTRINGZ value meets an 8-bit string (a store, a join that
 * starts with an 8-bit string, a print). */
char* bestof_wstr_to_str(const u16* wide) { return bestof__rt_utf16_to_new_utf8(wide); }

/* LEN of a wide string: its UTF-16 units. */
i64 bestof_wstr_len(const u16* wide) { return (i64)rt_wide_length(wide); }

/* ---- the UTF-16 form of a WSTRING ----
 *
 * A WSTRING holds its text as UTF-8 and counts it in UTF-16 units: LEN, and
 * every text builtin given a WSTRING, which works on the UTF-16 forms of
 * its texts (bestof_utf16_... in rt_text.c). A UTF-16 form is a heap text
 * of two bytes a unit, made of every byte of the text: a zero byte is a
 * zero unit, a character past U+FFFF a surrogate pair, and a byte that
 * starts no UTF-8 character U+FFFD. */

/* The UTF-16 units of text[0 .. length) into `out` (null: only counted). */
static u64 rt_utf16_units(const char* text, u64 length, u16* out) {
  const u8* p = (const u8*)text;
  const u8* end = p + length;
  u64 count = 0;
  while (text && p < end) {
    u32 cp = bestof__rt_utf8_decode(&p);
    if (cp < 0x10000) {
      if (out) out[count] = (u16)cp;
      count += 1;
    } else {
      if (out) {
        out[count] = (u16)(0xD800 + (((cp - 0x10000) >> 10) & 0x3FF));
        out[count + 1] = (u16)(0xDC00 + (cp & 0x3FF));
      }
      count += 2;
    }
  }
  return count;
}

/* LEN of a WSTRING: the UTF-16 units of its text. */
i64 bestof_utf8_units(const char* text) { return (i64)rt_utf16_units(text, bestof__rt_len(text), (u16*)RT_NULL); }

/* The UTF-16 form of a text, a new heap text; null, with error 7 raised,
 * when memory runs out. */
char* bestof_text_to_utf16(const char* text) {
  u64 length = bestof__rt_len(text), units = rt_utf16_units(text, length, (u16*)RT_NULL);
  char* out = bestof__rt_text_alloc(units * 2);
  if (out) rt_utf16_units(text, length, (u16*)out);
  return bestof__rt_text_seal(out, units * 2);
}

/* Whether unit i of units[0 .. count) is a surrogate of a whole pair. */
static int rt_utf16_paired(const u16* units, u64 count, u64 i) {
  u16 u = units[i];
  if (u >= 0xD800 && u <= 0xDBFF) return i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
  if (u >= 0xDC00 && u <= 0xDFFF) return i > 0 && units[i - 1] >= 0xD800 && units[i - 1] <= 0xDBFF;
  return 1;
}

/* The text a UTF-16 form stands for, which it takes over and frees: its
 * UTF-8 form, in which a surrogate left without its partner (a pair cut in
 * two by LEFT$, MID$, STRREVERSE$ and the like) is U+FFFD, so the text stays
 * valid and keeps its length in units. Null, as a text the heap could not
 * give is, for a null form or when `made` is 0 (a form of an argument could
 * not be made). */
char* bestof_utf16_to_text(char* form, i64 made) {
  const u16* units = (const u16*)form;
  u64 count = bestof__rt_len(form) / 2, i, n = 0;
  char* out;
  if (!form || !made) {
    bestof__rt_free(form);
    return (char*)RT_NULL;
  }
  for (i = 0; i < count; i++) {
    u32 cp = rt_utf16_paired(units, count, i) ? units[i] : 0xFFFD;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00u);
    }
    n += rt_utf8_size(cp);
  }
  out = bestof__rt_text_alloc(n);
  if (out) {
    u8* w = (u8*)out;
    for (i = 0; i < count; i++) {
      u32 cp = rt_utf16_paired(units, count, i) ? units[i] : 0xFFFD;
      if (cp >= 0xD800 && cp <= 0xDBFF) cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00u);
      w += rt_utf8_put(cp, w);
    }
  }
  bestof__rt_free(form);
  return bestof__rt_text_seal(out, n);
}
