// Run-time routines of compiled BASIC programs, written as source: ERROR$
// texts, UCODE$, PRINT USING of integers, GUID text, VARIANT values, STRINGZ
// and WSTRINGZ stores, UTF-8 / UTF-16 conversion, and the LIKE and ALIKE
// pattern operators.
//
// Strings are NUL-terminated; a null string pointer reads as the empty
// string everywhere. Strings and blocks these routines return come from the
// process heap (`pb_heap_alloc`) and belong to the caller, who releases them
// with `pb_heap_free`.
#pragma once

#include "support/types.h"

namespace korvex {

// ---- Process heap and shared string helpers ----

void* pb_heap_alloc(u64 size);
void* pb_heap_alloc_zero(u64 size);
void pb_heap_free(void* block);

// Bytes before the NUL; 0 for null.
u64 pb_str_len(const char* text);
// Copies at most capacity - 1 bytes and always writes a NUL; nothing for
// capacity 0.
void pb_str_copy(char* destination, u64 capacity, const char* source);
// A heap copy (null reads as empty); null when memory runs out.
char* pb_str_dup(const char* text);

// ---- ERROR$, UCODE$, PRINT USING, GUIDs ----

// The message of an error number, or null when no row holds it.
const char* pb_error_lookup(i64 number);
// ERROR$: a heap copy of the message, or an empty heap string.
char* bestof_error_str(i64 number);
i64 bestof_ucodepage();
// UCODE$: the decimal code of the text's first byte; empty for an empty text.
char* bestof_ucode(const char* text, i64 unused);

// PRINT USING of an integer: "#" and "0" are digit positions (zero-padded),
// "," groups by thousands, "." starts the fraction (zeros), "$" prefixes a
// dollar sign; other characters are dropped.
char* bestof_format_using(const char* mask, i64 value);
i32 pb_format_using_parse(const char* mask, i32* integer_digits, i32* fraction_digits, i32* comma, i32* dollar,
                          i32* stars);
void pb_reverse(char* buffer, u64 length);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, white space
// around) to the 16-byte Windows GUID layout; null when malformed.
u8* bestof_guid_from_string(const char* text);
// The 38-character upper-case text with braces; empty for null.
char* bestof_guid_to_string(const u8* guid);

// ---- VARIANT ----

// The 16-byte VARIANT block: tag, then the value slot at offset 8.
struct bestof_variant {
  u16 vt;
  u8 reserved[6];
  u64 value;
};
static_assert(sizeof(bestof_variant) == 16, "a VARIANT block is 16 bytes");

enum bestof_variant_tag : u16 {
  BESTOF_VT_EMPTY = 0,
  BESTOF_VT_DOUBLE = 5,
  BESTOF_VT_CURRENCY = 6,
  BESTOF_VT_STRING = 8,
  BESTOF_VT_BOOL = 11,
  BESTOF_VT_I64 = 20,
};

bestof_variant* bestof_variant_init();
void bestof_variant_clear(bestof_variant* v);
// Each set routine fills `v`, or a new block when `v` is null (null when
// that allocation fails), and returns it.
bestof_variant* bestof_variant_set_empty(bestof_variant* v);
bestof_variant* bestof_variant_set_i64(bestof_variant* v, i64 value);
bestof_variant* bestof_variant_set_currency(bestof_variant* v, i64 scaled);
bestof_variant* bestof_variant_set_double(bestof_variant* v, u64 double_bits);
bestof_variant* bestof_variant_set_bool(bestof_variant* v, i64 flag);
bestof_variant* bestof_variant_set_string(bestof_variant* v, const char* text);
bestof_variant* bestof_variant_copy(bestof_variant* destination, const bestof_variant* source);

i32 bestof_variant_vt(const bestof_variant* v);
i32 bestof_variant_is_empty(const bestof_variant* v);
i32 bestof_variant_is_null(const bestof_variant* v);
i64 bestof_variant_to_bool(const bestof_variant* v);
double bestof_variant_to_double(const bestof_variant* v);
i64 bestof_variant_to_i64(const bestof_variant* v);
// The string held by a string VARIANT (not a copy), else a constant empty
// string; never to be freed by the caller.
const char* bestof_variant_to_string(const bestof_variant* v);

i64 bestof_variant_cmp(const bestof_variant* a, const bestof_variant* b);
i64 bestof_variant_cmp_i64(const bestof_variant* v, i64 i);
i64 bestof_variant_cmp_double(const bestof_variant* v, u64 double_bits);
i64 bestof_variant_cmp_string(const bestof_variant* v, const char* s);

// Arithmetic on the double values; each returns a new double VARIANT.
bestof_variant* bestof_variant_add(const bestof_variant* a, const bestof_variant* b);
bestof_variant* bestof_variant_sub(const bestof_variant* a, const bestof_variant* b);
bestof_variant* bestof_variant_mul(const bestof_variant* a, const bestof_variant* b);
bestof_variant* bestof_variant_div(const bestof_variant* a, const bestof_variant* b);
bestof_variant* bestof_variant_add_i64(const bestof_variant* a, i64 i);
bestof_variant* bestof_variant_sub_i64(const bestof_variant* a, i64 i);
bestof_variant* bestof_variant_mul_i64(const bestof_variant* a, i64 i);
bestof_variant* bestof_variant_div_i64(const bestof_variant* a, i64 i);
bestof_variant* bestof_variant_add_double(const bestof_variant* a, u64 double_bits);
bestof_variant* bestof_variant_sub_double(const bestof_variant* a, u64 double_bits);
bestof_variant* bestof_variant_mul_double(const bestof_variant* a, u64 double_bits);
bestof_variant* bestof_variant_div_double(const bestof_variant* a, u64 double_bits);
// A new string VARIANT: the VARIANT's string followed by the text.
bestof_variant* bestof_variant_add_string(const bestof_variant* a, const char* s);

void bestof_variant_array_clear(bestof_variant** array, i64 count);
void bestof_variant_array_free(bestof_variant** array, i64 count);
bestof_variant** bestof_variant_array_redim_preserve(bestof_variant** old_array, i64 old_count, i64 new_count);

// ---- STRINGZ, WSTRINGZ and UTF conversion ----

char* bestof_strcpy_n(char* destination, const char* source, i64 capacity);
// The next code point of lenient UTF-8; advances the pointer.
u32 bestof_utf8_decode(const u8** cursor);
// UTF-8 to UTF-16 into `destination` (capacity in units, NUL included);
// without a destination, the number of units the whole text needs.
u64 bestof_utf8_to_utf16(const char* source, u16* destination, u64 capacity);
u64 bestof_utf8_to_utf16_buf(const char* source, u16* destination, u64 capacity);
u16* bestof_wstrcpy_n(u16* destination, const char* source, i64 capacity);
i64 bestof_wstr_cmp(const u16* wide, const char* utf8);
i64 bestof_wstrcmp(const u16* a, const u16* b);
u16* bestof_wstr_concat(const u16* a, const char* b);
u32 bestof_utf16_codeunit(const u16** cursor);
u64 bestof_wcs_to_utf8_len(const u16* source);
void bestof_wcs_to_utf8(const u16* source, char* destination, u64 capacity);

// ---- LIKE and ALIKE ----

// "*" any run, "?" one byte, "#" one ASCII digit, other bytes themselves;
// flag 0 folds ASCII letters.
i32 pb_like_match(const char* text, const char* pattern, i32 flag);
i32 bestof_like_pattern(const char* text, const char* pattern);
i32 bestof_alike_pattern(const char* text, const char* pattern);
i32 bestof_wlike_pattern(const u16* text, const char* pattern);
i32 bestof_walike_pattern(const u16* text, const char* pattern);

}  // namespace korvex
