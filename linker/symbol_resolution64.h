// The global symbol table of one link: one record per external name, with
// the strength rules that decide which definition a name takes.
#pragma once

#include "linker/object64.h"

namespace korvex {

enum zoz_symbol_state : u32 {
  ZOZ_SYMBOL_UNRESOLVED = 0,
  ZOZ_SYMBOL_DEFINED = 1,
  ZOZ_SYMBOL_MULTIPLE = 2,
  ZOZ_SYMBOL_IMPORTED = 3,
};

struct zoz_link_symbol {
  string_view name;  // the record's own heap copy
  u32 state;
  zoz_object_file* object;  // holder of the chosen definition
  u32 symbol_index;
  u64 address;  // RVA once addresses are assigned
  // For the messages of a failed link: the first object that refers to the
  // name, and the object of a second definition that clashed with the first.
  const zoz_object_file* referrer;
  const zoz_object_file* clash;
};

struct zoz_link_symbols {
  zoz_hash_map map;   // name -> zoz_link_symbol*
  zoz_vector records;  // zoz_link_symbol*, in creation order
  arena* allocator;
};

zoz_result zoz_link_symbols_init(zoz_link_symbols* table, arena* allocator);
void zoz_link_symbols_destroy(zoz_link_symbols* table);
// Walks the objects (a vector of zoz_object_file*) in order, defining and
// referencing every named non-local symbol. Clashes mark their records and
// do not stop the walk.
zoz_result zoz_link_symbols_resolve(zoz_link_symbols* table, const zoz_vector* objects);
// The same for one object's symbols from index `first` on (those it gained
// since an earlier walk).
zoz_result zoz_link_symbols_enter(zoz_link_symbols* table, zoz_object_file* object, u64 first);
// Records the object's symbol as a definition of the name; 5 on a clash.
zoz_result zoz_link_symbols_define(zoz_link_symbols* table, string_view name, zoz_object_file* object,
                                   u32 symbol_index);
zoz_link_symbol* zoz_link_symbols_lookup(const zoz_link_symbols* table, string_view name);
// Finds the name's record, creating it unresolved when it is new.
zoz_result zoz_linker_symbol_record_find_or_create(zoz_link_symbols* table, string_view name,
                                                   zoz_link_symbol** out);

inline zoz_link_symbol* zoz_link_symbols_record_at(const zoz_link_symbols* table, u64 index) {
  return *zoz_vector_at<zoz_link_symbol*>(&table->records, index);
}

}  // namespace korvex
