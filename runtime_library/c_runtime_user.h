// The VARIANT run time of compiled BASIC programs, written as host source,
// and the heap string helpers it uses. (The other run-time routines live in
// the run-time object built from runtime_library/basic/.)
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
// A heap copy (null reads as empty); null when memory runs out.
char* pb_str_dup(const char* text);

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

}  // namespace korvex
