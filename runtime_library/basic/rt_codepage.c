/* Character codes and code pages: UCODE$, UCODEPAGE, ACODE$, CHRTOOEM$,
 * CHRTOUTF8$ and UTF8TOCHR$. The program's ANSI code page is 1252 (Western
 * European), its OEM code page 437; text that a conversion reads as Unicode
 * is UTF-8. A character that the target code page lacks becomes "?". */
#include "rt_common.h"

/* Unicode of the 1252 bytes 0x80-0x9F; the other bytes are their own code
 * points. The five bytes 1252 leaves free stand for the C1 controls. */
static const u16 rt_cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

/* Unicode of the 437 bytes 0x80-0xFF; bytes below 0x80 are ASCII. */
static const u16 rt_cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

static u32 rt_cp1252_to_unicode(u8 byte) { return byte >= 0x80 && byte < 0xA0 ? rt_cp1252_high[byte - 0x80] : byte; }

/* The 1252 byte of a code point, or "?" when 1252 has none. */
static u8 rt_unicode_to_cp1252(u32 cp) {
  u32 i;
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return (u8)cp;
  for (i = 0; i < 32; i++)
    if (rt_cp1252_high[i] == cp) return (u8)(0x80 + i);
  return '?';
}

static u8 rt_unicode_to_cp437(u32 cp) {
  u32 i;
  if (cp < 0x80) return (u8)cp;
  for (i = 0; i < 128; i++)
    if (rt_cp437_high[i] == cp) return (u8)(0x80 + i);
  return '?';
}

/* UTF-8 bytes of a code point (at most 0xFFFF here) into out; their count. */
static u64 rt_utf8_encode(u32 cp, char* out) {
  if (cp < 0x80) {
    out[0] = (char)cp;
    return 1;
  }
  if (cp < 0x800) {
    out[0] = (char)(0xC0 | cp >> 6);
    out[1] = (char)(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = (char)(0xE0 | cp >> 12);
  out[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
  out[2] = (char)(0x80 | (cp & 0x3F));
  return 3;
}

/* The texts below are read to their length (a zero byte inside is a
 * character like any other), never to their first zero byte. */

/* CHRTOUTF8$: ANSI text to UTF-8. */
char* bestof_chrtoutf8(const char* text) {
  bestof__rt_text out;
  const u8* p = (const u8*)(text ? text : "");
  const u8* end = p + bestof__rt_len(text);
  char bytes[3];
  bestof__rt_text_init(&out);
  for (; p < end; p++) bestof__rt_text_append(&out, bytes, rt_utf8_encode(rt_cp1252_to_unicode(*p), bytes));
  return bestof__rt_text_finish(&out);
}

/* UTF8TOCHR$: UTF-8 text to ANSI. A zero byte stays a zero byte; an
 * overlong form of zero is dropped. A character is never decoded past the
 * text's end: continuation bytes stop at the zero byte after it. */
char* bestof_utf8tochr(const char* text) {
  bestof__rt_text out;
  const u8* p = (const u8*)(text ? text : "");
  const u8* end = p + bestof__rt_len(text);
  bestof__rt_text_init(&out);
  while (p < end) {
    u32 cp;
    if (*p == 0) {
      bestof__rt_text_append_byte(&out, 0);
      p++;
      continue;
    }
    cp = bestof__rt_utf8_decode(&p);
    if (cp != 0) bestof__rt_text_append_byte(&out, rt_unicode_to_cp1252(cp));
  }
  return bestof__rt_text_finish(&out);
}

/* ACODE$: Unicode text (UTF-8) to ANSI, as UTF8TOCHR$. */
char* bestof_asc_str(const char* text) { return bestof_utf8tochr(text); }

/* CHRTOOEM$: ANSI text to the OEM code page. */
char* bestof_chrtooem(const char* text) {
  char* out = bestof__rt_dup(text);
  u8 *p, *end;
  if (!out) return out;
  p = (u8*)out;
  end = p + bestof__rt_len(out);
  for (; p < end; p++) *p = rt_unicode_to_cp437(rt_cp1252_to_unicode(*p));
  return out;
}

/* UCODEPAGE: the ANSI code page. */
i64 bestof_ucodepage(void) { return 1252; }

/* UCODE$(text): the decimal code (0 to 255) of the text's first byte, "65"
 * for "A"; the empty string for an empty text. The second argument is not
 * read. */
char* bestof_ucode(const char* text, i64 unused) {
  char digits[4];
  (void)unused;
  if (bestof__rt_len(text) == 0) return bestof__rt_empty();
  return bestof__rt_new_string(digits, bestof__rt_decimal_u((u8)text[0], digits));
}
