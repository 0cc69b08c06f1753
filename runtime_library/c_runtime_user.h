// Run-time routines of compiled BASIC programs, written as source: ERROR$
// texts, UCODE$, PRINT USING of integers, GUID text, STRINGZ and WSTRINGZ
// stores, UTF-8 / UTF-16 conversion, and the LIKE and ALIKE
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
