// The linker's parsed form of an AMD64 COFF object file: sections with their
// bytes, kinds, alignments and relocations, and every symbol-table record
// (auxiliary records as nameless placeholders, so COFF symbol indices index
// the list). Everything is copied out of the input bytes.
#pragma once

#include "linker/linker_internal.h"

namespace korvex {

struct arena;

// Section kinds, from the name and the content flags.
enum zoz_section_kind : u32 {
  ZOZ_KIND_CODE = 0,
  ZOZ_KIND_DATA = 1,
  ZOZ_KIND_RDATA = 2,
  ZOZ_KIND_BSS = 3,
  ZOZ_KIND_DISCARDED = 4,
  ZOZ_KIND_IMPORT = 5,
  ZOZ_KIND_RELOC = 6,
  ZOZ_KIND_OTHER = 7,
};

// Symbol bindings.
enum zoz_symbol_binding : u32 {
  ZOZ_BIND_LOCAL = 0,
  ZOZ_BIND_GLOBAL = 1,
  ZOZ_BIND_WEAK = 2,
  ZOZ_BIND_IMPORT = 3,
};

// IMAGE_REL_AMD64 relocation types.
enum : u32 {
  ZOZ_REL_ABSOLUTE = 0,
  ZOZ_REL_ADDR64 = 1,
  ZOZ_REL_ADDR32 = 2,
  ZOZ_REL_ADDR32NB = 3,
  ZOZ_REL_REL32 = 4,
  ZOZ_REL_REL32_5 = 9,
  ZOZ_REL_SECTION = 10,
  ZOZ_REL_SECREL = 11,
};

struct zoz_object_relocation {
  u64 offset;  // of the site in its section
  u32 type;
  u32 symbol_index;
  i64 addend;  // always 0 from the loader: the addend sits in the site bytes
};

// IMAGE_SCN_LNK_REMOVE: a section that does not go into the image.
inline constexpr u32 ZOZ_SCN_LNK_REMOVE = 0x800;

struct zoz_object_section {
  string_view name;
  u32 kind;
  zoz_vector data;         // bytes (element size 1); none for uninitialised data
  u64 zero_size;           // size of an uninitialised section, whose zeros are not held
  zoz_vector relocations;  // zoz_object_relocation
  u32 characteristics;
  u64 alignment;
  u32 number;  // 1-based position in the file
  u8 comdat_selection;  // COMDAT sections: the selection of their section symbol, else 0
};

struct zoz_object_symbol {
  string_view name;  // null data for auxiliary placeholders
  u32 binding;
  i32 section_number;  // 0 undefined, -1 absolute, -2 debug, else 1-based
  u64 value;
  u32 type;
  u32 storage_class;
};

struct zoz_object_file {
  string_view name;
  zoz_vector sections;  // zoz_object_section
  zoz_vector symbols;   // zoz_object_symbol; append with zoz_object_symbol_append
  // By name: 1 + the index of the first symbol of that name (keys are the
  // symbols' own names), so a look-up by name is no walk of the table.
  zoz_hash_map symbol_index;
  u32 machine;
  u32 time_date_stamp;
  arena* allocator;
  u8 owns_names;
};

zoz_result zoz_object_file_init(zoz_object_file* object, arena* allocator);
void zoz_object_file_destroy(zoz_object_file* object);

// Parses COFF bytes into the record (destroying what it held). 0 ok,
// 1 memory, 2 null arguments or fewer than 20 bytes, 4 malformed (with a
// message naming the object on standard error), 5 machine not AMD64.
zoz_result zoz_linker_object_load_from_memory(zoz_object_file* object, const char* name, const u8* bytes, u64 size,
                                              arena* allocator);
// Reads the file and parses it under its path; 3 when it cannot be read.
zoz_result zoz_object_file_load(zoz_object_file* object, const char* path, arena* allocator);

// Appends a symbol (an auxiliary placeholder has no name) and indexes its
// name; 1 when memory runs out.
zoz_result zoz_object_symbol_append(zoz_object_file* object, const zoz_object_symbol* symbol);
// The first symbol of that name, or null.
const zoz_object_symbol* zoz_object_symbol_find(const zoz_object_file* object, const string_view* name);
const zoz_object_section* zoz_object_section_find(const zoz_object_file* object, const string_view* name);

// Size of a section: its bytes, or the zeros of an uninitialised one.
inline u64 zoz_object_section_size(const zoz_object_section* section) {
  return section->data.count + section->zero_size;
}

// Typed access; null when out of range.
inline zoz_object_section* zoz_object_section_at(zoz_object_file* object, u64 index) {
  return zoz_vector_at<zoz_object_section>(&object->sections, index);
}
inline const zoz_object_section* zoz_object_section_at(const zoz_object_file* object, u64 index) {
  return zoz_vector_at<zoz_object_section>(&object->sections, index);
}
inline const zoz_object_symbol* zoz_object_symbol_at(const zoz_object_file* object, u64 index) {
  return zoz_vector_at<zoz_object_symbol>(&object->symbols, index);
}

const char* zoz_coff_reloc_type_name(u32 type);
// Bytes a relocation of the type patches (0 for ABSOLUTE and unknown types).
u32 zoz_coff_reloc_width(u32 type);

u32 zoz_linker_internal_section_kind_from_name(string_view name, u32 characteristics);

}  // namespace korvex
