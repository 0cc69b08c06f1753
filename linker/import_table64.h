// The import table (DLLs and the names or ordinals taken from each), the
// ".idata" builder, the map from each "__imp_" name to its import address
// slot, and the ":import-thunks:" object that gives by-name imports a
// callable jump through their slot.
#pragma once

#include "linker/pe_writer64.h"

namespace korvex {

struct zoz_linker;

struct zoz_import_entry {
  char* dll_name;
  char* symbol_name;  // the DLL's name for it; may be empty for an import by ordinal
  char* local_name;   // the name the program uses, when it differs (else null)
  u16 hint_or_ordinal;
  i32 by_ordinal;
};

struct zoz_import_dll {
  char* name;          // as first registered
  zoz_vector entries;  // zoz_import_entry
};

struct zoz_import_table {
  zoz_vector dlls;  // zoz_import_dll, in order of first registration
  arena* allocator;
  // "__imp_<name>" -> IAT slot RVA + 1, filled by the ".idata" build.
  zoz_hash_map address_map;
  zoz_vector address_keys;  // char*, the owned keys of address_map
  zoz_hash_map symbol_map;  // every imported name (keys are the entries' own copies)
  // Every entry registered, by its DLL, ordinal flag, hint, name and local
  // name, so that registering one again is a look-up, not a walk of the DLL.
  zoz_hash_map entry_map;
  zoz_vector entry_keys;  // char*, the owned keys of entry_map
};

zoz_result zoz_import_table_init(zoz_import_table* table, arena* allocator);
void zoz_import_table_destroy(zoz_import_table* table);
zoz_result zoz_import_table_add_symbol(zoz_import_table* table, const string_view* dll, const string_view* symbol,
                                       u16 hint_or_ordinal, i32 by_ordinal);
// The same, for a function the program knows as `local_name` while the DLL
// exports it as `symbol` ("__imp_<local_name>" names the slot).
zoz_result zoz_import_table_add_symbol_as(zoz_import_table* table, const string_view* dll, const string_view* symbol,
                                          const string_view* local_name, u16 hint_or_ordinal, i32 by_ordinal);
zoz_import_dll* zoz_import_table_find_dll(zoz_import_table* table, string_view name);
// True when some DLL imports the name (the program's name for it).
bool zoz_import_table_has_symbol(const zoz_import_table* table, string_view name);
// Writes ".idata" and data directories 1 and 12, and fills the address map.
zoz_result zoz_import_table_build(zoz_import_table* table, zoz_pe_image* image);

void zoz_linker_import_addresses_reset(zoz_import_table* table);
zoz_result zoz_linker_import_address_register(zoz_import_table* table, string_view name, u32 slot_rva);
// 1 and the slot RVA when the "__imp_" name is registered, else 0.
int zoz_linker_import_address_lookup(const zoz_import_table* table, string_view name, u32* slot_rva);

// Builds ":import-thunks:" for the registered by-name imports that the
// linked objects refer to and nothing defines.
zoz_result zoz_linker_add_import_thunk_object(zoz_linker* linker);
bool zoz_linker_has_import_thunk_object(const zoz_linker* linker);
// Adds one thunk named `name` jumping through "__imp_<name>", creating the
// thunk object when there is none yet. No-op when it already has one.
zoz_result zoz_linker_import_thunk_add(zoz_linker* linker, string_view name);

}  // namespace korvex
