// The linker's own small routine set: result codes, views and heap strings,
// little-endian access, a growable array, a string-keyed hash map, a pointer
// set, whole-file I/O and the output-section role tables. The linker modules
// use these instead of the foundation containers and report through plain
// integer results.
#pragma once

#include <string>
#include <vector>

#include "support/string_view.h"

namespace korvex {

// Result of every fallible linker operation.
using zoz_result = int;
enum : int {
  ZOZ_OK = 0,
  ZOZ_NO_MEMORY = 1,
  ZOZ_INVALID_ARGUMENT = 2,
  ZOZ_FILE_IO = 3,
  ZOZ_MALFORMED = 4,
  ZOZ_LINK_ERROR = 5,
};

// Output-section roles; the role alone gives the output name and flags.
enum zoz_section_role : u32 {
  ZOZ_ROLE_TEXT = 0,
  ZOZ_ROLE_RDATA = 1,
  ZOZ_ROLE_DATA = 2,
  ZOZ_ROLE_BSS = 3,
  ZOZ_ROLE_EDATA = 4,
  ZOZ_ROLE_IDATA = 5,
  ZOZ_ROLE_RELOC = 6,
  ZOZ_ROLE_DROPPED = 7,
};

// ---- Views and strings ----

string_view zoz_linker_internal_sv_make(const char* data, u64 length);
string_view zoz_linker_internal_sv_from_cstr(const char* text);
bool zoz_linker_internal_sv_equals(string_view a, string_view b);
bool zoz_linker_internal_sv_equals_cstr(string_view view, const char* text);
bool zoz_linker_internal_sv_iequals(string_view a, string_view b);
bool zoz_linker_internal_sv_starts_with(string_view view, const char* prefix);
// Heap copies with a terminating NUL (free with std::free); null on failure.
char* zoz_linker_internal_strdup_sv(string_view view);
char* zoz_linker_internal_strdup_cstr(const char* text);

// ---- Byte order and rounding ----

u16 zoz_linker_internal_read_u16(const u8* p);
i16 zoz_linker_internal_read_s16(const u8* p);
u32 zoz_linker_internal_read_u32(const u8* p);
u64 zoz_linker_internal_read_u64(const u8* p);
void zoz_linker_internal_write_u16(u8* p, u16 value);
void zoz_linker_internal_write_u32(u8* p, u32 value);
void zoz_linker_internal_write_u64(u8* p, u64 value);
// Round up to a power-of-two alignment; 0 and 1 leave the value alone.
// align_up(13, 8) is 16.
u64 zoz_linker_internal_align_up(u64 value, u64 alignment);

// ---- Growable array of fixed-size elements (C heap) ----

struct zoz_vector {
  void* data;
  u64 count;
  u64 capacity;
  u64 element_size;
  void* allocator;  // recorded only
};

zoz_result zoz_linker_internal_vector_init(zoz_vector* v, u64 element_size, void* allocator, u64 initial_capacity);
zoz_result zoz_linker_internal_vector_reserve(zoz_vector* v, u64 capacity);
zoz_result zoz_linker_internal_vector_resize(zoz_vector* v, u64 count);
zoz_result zoz_linker_internal_vector_push(zoz_vector* v, const void* element);
void* zoz_linker_internal_vector_get(zoz_vector* v, u64 index);
const void* zoz_linker_internal_vector_cget(const zoz_vector* v, u64 index);
zoz_result zoz_linker_internal_vector_append_bytes(zoz_vector* v, const void* bytes, u64 length);
zoz_result zoz_linker_internal_vector_append_zeroes(zoz_vector* v, u64 length);
void zoz_linker_internal_vector_destroy(zoz_vector* v);

// Typed element access; null when the index is out of range.
template <typename T>
T* zoz_vector_at(zoz_vector* v, u64 index) {
  return static_cast<T*>(zoz_linker_internal_vector_get(v, index));
}
template <typename T>
const T* zoz_vector_at(const zoz_vector* v, u64 index) {
  return static_cast<const T*>(zoz_linker_internal_vector_cget(v, index));
}
// Byte vectors: base pointer of the bytes (null when empty).
inline u8* zoz_vector_bytes(zoz_vector* v) { return static_cast<u8*>(v->data); }
inline const u8* zoz_vector_bytes(const zoz_vector* v) { return static_cast<const u8*>(v->data); }

// ---- String-keyed hash map (keys borrowed, never removed) ----

struct zoz_hash_slot {
  string_view key;
  u64 hash;
  u64 value;
  u8 occupied;
};

struct zoz_hash_map {
  zoz_hash_slot* entries;
  u64 count;
  u64 capacity;
  void* allocator;  // recorded only
};

u64 zoz_linker_internal_hash_bytes(const void* bytes, u64 length);
zoz_result zoz_linker_internal_hashmap_init(zoz_hash_map* map, void* allocator, u64 minimum_capacity);
// Slot index of the key (found) or of the free slot that ends its probe run;
// all bits set when the map has no table.
u64 zoz_linker_internal_hashmap_slot(const zoz_hash_map* map, string_view key, u64 hash, bool* found);
zoz_result zoz_linker_internal_hashmap_rehash(zoz_hash_map* map, u64 capacity);
zoz_result zoz_linker_internal_hashmap_insert(zoz_hash_map* map, string_view key, u64 value);
// The stored value, or 0 when absent.
u64 zoz_linker_internal_hashmap_find(const zoz_hash_map* map, string_view key);
void zoz_linker_internal_hashmap_destroy(zoz_hash_map* map);

// ---- Map from record addresses to a value (membership tests and
// per-object indexes without list scans) ----

struct zoz_pointer_set {
  const void** slots;
  u64* values;
  u64 count;
  u64 capacity;
};

// Adds the pointer with a value; an existing pointer keeps its value and
// `added` (may be null) is false.
zoz_result zoz_linker_internal_pointer_set_add(zoz_pointer_set* set, const void* pointer, u64 value, bool* added);
bool zoz_linker_internal_pointer_set_contains(const zoz_pointer_set* set, const void* pointer);
// The pointer's value, or `missing` when absent.
u64 zoz_linker_internal_pointer_set_value(const zoz_pointer_set* set, const void* pointer, u64 missing);
void zoz_linker_internal_pointer_set_destroy(zoz_pointer_set* set);

// ---- Files ----

// Reads a whole regular file into a heap buffer that the caller frees; a
// directory, FIFO or device is refused (3) without waiting on it.
zoz_result zoz_linker_internal_read_file_binary(const char* path, u8** data, u64* size);
// Writes the bytes as one output file (file_system_write_all: under a
// temporary name renamed into place, the last missing directory level made
// first), with execute permission when `executable` is set (linked images).
// A failed write gives 3, and the system's text for why through `reason`.
zoz_result zoz_linker_internal_write_file_binary(const char* path, const void* data, u64 size, bool executable,
                                                 const char** reason = nullptr);

// ---- Section roles ----

const char* zoz_linker_internal_role_name(u32 role);
u32 zoz_linker_internal_section_characteristics_for_role(u32 role);
// Alignment from the IMAGE_SCN_ALIGN field (bits 20-23).
u64 zoz_linker_internal_characteristics_alignment(u32 characteristics);

// ---- Messages ----

// Prints "linker: " and the formatted text to standard error, or keeps the
// text in the capture installed on the calling thread.
void zoz_linker_report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// While a capture is installed, zoz_linker_report adds the text of each
// line to it (without "linker: ") instead of printing it, so that a caller
// that reports a failure itself says it once, in the linker's words. Null
// installs none; returns the capture it replaces.
std::vector<std::string>* zoz_linker_capture_reports(std::vector<std::string>* capture);

}  // namespace korvex
