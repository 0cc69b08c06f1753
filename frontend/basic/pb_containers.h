// Container types of the BASIC dialect: the type words (LNARR, SSLNHSH, ...)
// with their run-time stems, the method tables of each container kind, the
// subscript records, and the container-library object files that every link
// tries to add. The library's functions are named
// "c_hlib_" + stem + "_" + suffix and are only ever called by name.
#pragma once

#include "frontend/basic/pb_type_kind.h"
#include "support/arena.h"
#include "support/string_view.h"
#include "support/types.h"

namespace korvex {

// Argument codes of a method row.
inline constexpr u8 PB_CARG_PLAIN = 0;
inline constexpr u8 PB_CARG_ELEMENT = 0x63;  // 'c': an element value
inline constexpr u8 PB_CARG_DOUBLE = 0x62;   // 'b': a double

struct pb_container_method {
  const char* name;    // BASIC method name, e.g. "PushFirst"
  const char* suffix;  // run-time suffix, e.g. "push_first"
  u8 arg_count;        // without the container handle
  u8 arg_codes[6];
  pb_type_kind result;  // PB_TYPE_INVALID: none
  u8 iterator;         // called without the handle, first argument a position
};

struct pb_container_method_table {
  const char* kind;
  const pb_container_method* methods;
  u32 count;
};

struct pb_container_subscript {
  const char* getter;
  const char* setter;
  u8 index_count;
};

// A resolved method call, made in the arena by pb_lookup_container_method.
struct pb_container_call {
  const char* function;  // NUL-terminated run-time function name
  u8 arg_count;
  u8 arg_codes[6];
  pb_type_kind result;
  u8 udt;
  u8 returns_element;     // UDT containers only
  u8 element_args[6];     // UDT containers only
  u8 double_args[6];
  u8 iterator;
};

struct pb_container_type_row {
  const char* word;
  const char* stem;
};

inline constexpr u32 PB_CONTAINER_TYPE_COUNT = 124;
inline constexpr u32 PB_CONTAINER_KIND_COUNT = 23;

extern const pb_container_type_row g_container_types[PB_CONTAINER_TYPE_COUNT];
extern const pb_container_method_table g_method_tables[PB_CONTAINER_KIND_COUNT];

// 23 (the container kind) when the text names a container type; the stem
// goes to *stem when it is not null. Otherwise 0.
u32 pb_recognise_container_type(string_view text, string_view* stem);
// The kind name that ends the stem ("wswsdtre" -> "dtre"), or null.
const char* container_suffix_from_variant(string_view stem);
const char* pb_container_variant_suffix(string_view stem);
bool pb_method_returns_element(const char* suffix);
pb_container_call* pb_lookup_container_method(arena* a, string_view stem, string_view method, u32 udt);
const pb_container_subscript* pb_lookup_container_subscript(string_view stem);
// "c_hlib_" + stem + "_" in a static buffer that the next call overwrites.
const char* pb_container_func_prefix(string_view stem);

i32 pb_container_object_count();
// The index-th object path, relative to the installation's root; null out
// of range.
const char* pb_container_object_path(i32 index);

}  // namespace korvex
