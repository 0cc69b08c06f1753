/* GUID text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" to the 16-byte Windows
 * GUID layout and back. Data1 is a little-endian u32 in bytes 0-3, Data2
 * and Data3 little-endian u16 in bytes 4-7, then bytes 8-15 in the order the
 * text shows them. */
#include "rt_common.h"

static int rt_guid_hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/* Exactly n hex digits from the moving pointer; 0 at the first other
 * character. */
static int rt_guid_parse_hex(const char** cursor, u32 n, u64* out) {
  u64 value = 0;
  u32 i;
  for (i = 0; i < n; i++) {
    int d = rt_guid_hex_digit(**cursor);
    if (d < 0) return 0;
    value = value * 16 + (u64)d;
    (*cursor)++;
  }
  *out = value;
  return 1;
}

static int rt_guid_expect(const char** cursor, char c) {
  if (**cursor != c) return 0;
  (*cursor)++;
  return 1;
}

static void rt_guid_skip_space(const char** cursor) {
  while (**cursor == ' ' || **cursor == '\t' || **cursor == '\r' || **cursor == '\n') (*cursor)++;
}

/* A new 16-byte heap block, or null for a null or malformed text. The
 * braces are optional and need not be paired; white space may surround the
 * text. */
u8* bestof_guid_from_string(const char* text) {
  const char* c = text;
  u64 data1, data2, data3, data4, data5;
  u8* guid;
  int i;
  if (!text) return (u8*)RT_NULL;
  rt_guid_skip_space(&c);
  guid = (u8*)bestof__rt_alloc_zero(16);
  if (!guid) return (u8*)RT_NULL;
  rt_guid_expect(&c, '{');
  if (!rt_guid_parse_hex(&c, 8, &data1) || !rt_guid_expect(&c, '-') || !rt_guid_parse_hex(&c, 4, &data2) ||
      !rt_guid_expect(&c, '-') || !rt_guid_parse_hex(&c, 4, &data3) || !rt_guid_expect(&c, '-') ||
      !rt_guid_parse_hex(&c, 4, &data4) || !rt_guid_expect(&c, '-') || !rt_guid_parse_hex(&c, 12, &data5)) {
    bestof__rt_free(guid);
    return (u8*)RT_NULL;
  }
  rt_guid_skip_space(&c);
  rt_guid_expect(&c, '}');
  rt_guid_skip_space(&c);
  if (*c) {
    bestof__rt_free(guid);
    return (u8*)RT_NULL;
  }
  for (i = 0; i < 4; i++) guid[i] = (u8)(data1 >> (8 * i));
  for (i = 0; i < 2; i++) guid[4 + i] = (u8)(data2 >> (8 * i));
  for (i = 0; i < 2; i++) guid[6 + i] = (u8)(data3 >> (8 * i));
  guid[8] = (u8)(data4 >> 8);
  guid[9] = (u8)data4;
  for (i = 0; i < 6; i++) guid[10 + i] = (u8)(data5 >> (8 * (5 - i)));
  return guid;
}

static char* rt_guid_append_hex(char* out, u64 value, int digits) {
  static const char hex[] = "0123456789ABCDEF";
  int i;
  for (i = digits; i > 0; i--) *out++ = hex[(value >> (4 * (i - 1))) & 0xF];
  return out;
}

/* The 38-character upper-case text with braces, as a new text; empty for
 * null. */
char* bestof_guid_to_string(const u8* guid) {
  char text[39];
  char* c = text;
  int i;
  if (!guid) return bestof__rt_empty();
  *c++ = '{';
  c = rt_guid_append_hex(c, (u64)guid[0] | (u64)guid[1] << 8 | (u64)guid[2] << 16 | (u64)guid[3] << 24, 8);
  *c++ = '-';
  c = rt_guid_append_hex(c, (u64)guid[4] | (u64)guid[5] << 8, 4);
  *c++ = '-';
  c = rt_guid_append_hex(c, (u64)guid[6] | (u64)guid[7] << 8, 4);
  *c++ = '-';
  c = rt_guid_append_hex(c, guid[8], 2);
  c = rt_guid_append_hex(c, guid[9], 2);
  *c++ = '-';
  for (i = 10; i < 16; i++) c = rt_guid_append_hex(c, guid[i], 2);
  *c++ = '}';
  return bestof__rt_new_string(text, (u64)(c - text));
}

/* A GUID store: the 16 bytes of the source (the same place too), or zeros
 * for a null source, GUID$ of a text that is no GUID. */
void bestof_guid_copy(u8* destination, const u8* source) {
  u8 bytes[16];
  if (!destination) return;
  if (!source) {
    bestof__rt_fill(destination, 0, 16);
    return;
  }
  bestof__rt_copy(bytes, source, 16);
  bestof__rt_copy(destination, bytes, 16);
}
