/*
 * Keeps one record per non-local name and decides which object's symbol defines it.
 * zoz_link_symbols_resolve takes the objects in order through zoz_link_symbols_enter, which hands
 * symbols with a section number to zoz_link_symbols_define and makes sure that a record exists for
 * undefined ones. Object order matters, since among equal candidates the first is kept. Records
 * are allocated one by one and reached by name through the map or in creation order through the
 * list.
 */
#include "linker/symbol_resolution64.h"

#include <cstdlib>
#include <cstring>

#include "support/heap.h"

namespace korvex {

zoz_result zoz_link_symbols_init(zoz_link_symbols* table, arena* allocator) {
  if (!table) return ZOZ_INVALID_ARGUMENT;
  std::memset(table, 0, sizeof *table);
  table->allocator = allocator;
  zoz_result r = zoz_linker_internal_hashmap_init(&table->map, allocator, 32);
  if (r != ZOZ_OK) return r;
  r = zoz_linker_internal_vector_init(&table->records, sizeof(zoz_link_symbol*), allocator, 0);
  // The map is released here so that a failed init leaves nothing for the caller to clean up.
  if (r != ZOZ_OK) zoz_linker_internal_hashmap_destroy(&table->map);
  return r;
}

void zoz_link_symbols_destroy(zoz_link_symbols* table) {
  if (!table) return;
  // The list is what the records are freed through. The map holds the same pointers as plain
  // numbers, and the objects that the records point to are not owned here.
  for (u64 i = 0; i < table->records.count; ++i) {
    zoz_link_symbol* record = zoz_link_symbols_record_at(table, i);
    std::free(const_cast<char*>(record->name.data));
    std::free(record);
  }
  zoz_linker_internal_hashmap_destroy(&table->map);
  zoz_linker_internal_vector_destroy(&table->records);
  std::memset(table, 0, sizeof *table);
}

zoz_link_symbol* zoz_link_symbols_lookup(const zoz_link_symbols* table, string_view name) {
  if (!table || !name.data) return nullptr;
  return reinterpret_cast<zoz_link_symbol*>(zoz_linker_internal_hashmap_find(&table->map, name));
}

// Does not check for an existing record, so the caller must know that the name is new. The record
// gets its own copy of the name and does not depend on the object's string storage.
static zoz_result zoz_linker_symbol_record_create(zoz_link_symbols* table, string_view name, zoz_link_symbol** out) {
  if (!table || !out || !name.data) return ZOZ_INVALID_ARGUMENT;
  *out = nullptr;
  char* copy = zoz_linker_internal_strdup_sv(name);
  auto* record = static_cast<zoz_link_symbol*>(heap_calloc(1, sizeof(zoz_link_symbol)));
  zoz_result r = copy && record ? ZOZ_OK : ZOZ_NO_MEMORY;
  if (r == ZOZ_OK) {
    record->name = zoz_linker_internal_sv_make(copy, name.length);
    r = zoz_linker_internal_vector_reserve(&table->records, table->records.count + 1);
  }
  // Insert into the map only once the list is known to have room, so a
  // failure leaves nothing of the record behind.
  if (r == ZOZ_OK) r = zoz_linker_internal_hashmap_insert(&table->map, record->name, reinterpret_cast<u64>(record));
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_push(&table->records, &record);
  // Either allocation may be the one that failed; free accepts null, so both are released alike.
  if (r != ZOZ_OK) {
    std::free(copy);
    std::free(record);
    return r;
  }
  *out = record;
  return ZOZ_OK;
}

// The returned pointer stays valid while the table grows, because the list holds pointers rather
// than the records themselves.
zoz_result zoz_linker_symbol_record_find_or_create(zoz_link_symbols* table, string_view name, zoz_link_symbol** out) {
  zoz_link_symbol* record = zoz_link_symbols_lookup(table, name);
  if (record) {
    *out = record;
    return ZOZ_OK;
  }
  return zoz_linker_symbol_record_create(table, name, out);
}

static const zoz_object_symbol* zoz_linker_symbol_at(const zoz_object_file* object, u64 index) {
  return object ? zoz_object_symbol_at(object, index) : nullptr;
}

// Anything but a weak binding counts as strong, imports included.
static bool zoz_linker_symbol_is_strong(const zoz_object_symbol* symbol) {
  return symbol && symbol->binding != ZOZ_BIND_WEAK;
}

static bool zoz_linker_object_is_intrinsics(const zoz_object_file* object) {
  return object && zoz_linker_internal_sv_equals_cstr(object->name, ":intrinsics:");
}

// Returns 0 for "not COMDAT", which also covers absolute and undefined symbols.
static u8 zoz_linker_symbol_comdat_selection(const zoz_object_file* object, const zoz_object_symbol* symbol) {
  if (!object || !symbol || symbol->section_number <= 0) return 0;
  const zoz_object_section* section = zoz_object_section_at(object, symbol->section_number - 1);
  return section ? section->comdat_selection : 0;
}

static void zoz_linker_symbol_take(zoz_link_symbol* record, zoz_object_file* object, u32 index,
                                   const zoz_object_symbol* symbol) {
  record->object = object;
  record->symbol_index = index;
  record->state = symbol->binding == ZOZ_BIND_IMPORT ? ZOZ_SYMBOL_IMPORTED : ZOZ_SYMBOL_DEFINED;
}

zoz_result zoz_link_symbols_define(zoz_link_symbols* table, string_view name, zoz_object_file* object,
                                   u32 symbol_index) {
  if (!table || !object || !name.data) return ZOZ_INVALID_ARGUMENT;
  const zoz_object_symbol* incoming = zoz_linker_symbol_at(object, symbol_index);
  if (!incoming) return ZOZ_INVALID_ARGUMENT;
  zoz_link_symbol* record = nullptr;
  zoz_result r = zoz_linker_symbol_record_find_or_create(table, name, &record);
  if (r != ZOZ_OK) return r;

  switch (record->state) {
    case ZOZ_SYMBOL_UNRESOLVED:
      zoz_linker_symbol_take(record, object, symbol_index, incoming);
      record->address = 0;
      return ZOZ_OK;
    case ZOZ_SYMBOL_IMPORTED:
      // A definition in an object, even a weak one, takes the place of an import met earlier; a
      // further import of the name leaves the first in place.
      if (incoming->binding != ZOZ_BIND_IMPORT) zoz_linker_symbol_take(record, object, symbol_index, incoming);
      return ZOZ_OK;
    // A clash is final: later definitions leave the record alone, so it keeps naming the first
    // pair that collided.
    case ZOZ_SYMBOL_MULTIPLE:
      return ZOZ_LINK_ERROR;
    default: break;
  }

  const zoz_object_symbol* current = zoz_linker_symbol_at(record->object, record->symbol_index);
  if (!current) {
    zoz_linker_symbol_take(record, object, symbol_index, incoming);
    return ZOZ_OK;
  }
  // Entering the very same symbol again is not a clash.
  if (record->object == object && record->symbol_index == symbol_index) return ZOZ_OK;
  bool current_strong = zoz_linker_symbol_is_strong(current);
  bool incoming_strong = zoz_linker_symbol_is_strong(incoming);
  if (!incoming_strong) return ZOZ_OK;  // a weak definition never replaces one already chosen
  if (!current_strong) {
    zoz_linker_symbol_take(record, object, symbol_index, incoming);
    return ZOZ_OK;
  }
  // Two strong definitions: the generated run-time object yields to any other.
  bool current_intrinsic = zoz_linker_object_is_intrinsics(record->object);
  bool incoming_intrinsic = zoz_linker_object_is_intrinsics(object);
  if (current_intrinsic && !incoming_intrinsic) {
    zoz_linker_symbol_take(record, object, symbol_index, incoming);
    return ZOZ_OK;
  }
  if (!current_intrinsic && incoming_intrinsic) return ZOZ_OK;
  // Two COMDAT copies of the same thing (inline functions, gcc's ".refptr"
  // address cells): the first is kept, unless a section asks for no duplicates.
  u8 current_comdat = zoz_linker_symbol_comdat_selection(record->object, current);
  u8 incoming_comdat = zoz_linker_symbol_comdat_selection(object, incoming);
  // In COFF, selection 1 means no duplicates and 0 here means not COMDAT. Selections 2 and 2 keep
  // the first copy, while 2 and 1, or 2 and 0, clash.
  if (current_comdat && incoming_comdat && current_comdat != 1 && incoming_comdat != 1) return ZOZ_OK;
  record->state = ZOZ_SYMBOL_MULTIPLE;
  // record->object still names the first definition, so with clash both sides are known for a
  // message.
  record->clash = object;
  return ZOZ_LINK_ERROR;
}

// Starting at `first` lets symbols appended to an object be entered without going over the earlier
// ones again.
zoz_result zoz_link_symbols_enter(zoz_link_symbols* table, zoz_object_file* object, u64 first) {
  if (!table || !object) return ZOZ_INVALID_ARGUMENT;
  for (u64 i = first; i < object->symbols.count; ++i) {
    const zoz_object_symbol* symbol = zoz_object_symbol_at(object, i);
    // Local and unnamed symbols stay out of the table; zoz_linker_relocation_find_target resolves
    // them within their own object.
    if (symbol->name.length == 0 || symbol->binding == ZOZ_BIND_LOCAL) continue;
    zoz_result r;
    if (symbol->section_number != 0) {
      r = zoz_link_symbols_define(table, symbol->name, object, static_cast<u32>(i));
      // The clash is already kept in the record, so entering goes on and one pass can gather them
      // all.
      if (r == ZOZ_LINK_ERROR) r = ZOZ_OK;
    } else {
      zoz_link_symbol* record = nullptr;
      r = zoz_linker_symbol_record_find_or_create(table, symbol->name, &record);
      // Just the first object that refers to the name is remembered. A reference does not change
      // the state, so it may come before or after the definition.
      if (r == ZOZ_OK && !record->referrer) record->referrer = object;
    }
    if (r != ZOZ_OK) return r;
  }
  return ZOZ_OK;
}

// ZOZ_OK does not mean that all names are defined or free of clashes; that has to be read from the
// records. Other failures, such as running out of memory, stop at once and leave the table partly
// filled.
zoz_result zoz_link_symbols_resolve(zoz_link_symbols* table, const zoz_vector* objects) {
  if (!table || !objects) return ZOZ_INVALID_ARGUMENT;
  for (u64 o = 0; o < objects->count; ++o) {
    zoz_result r = zoz_link_symbols_enter(table, *zoz_vector_at<zoz_object_file*>(objects, o), 0);
    if (r != ZOZ_OK) return r;
  }
  return ZOZ_OK;
}

}  // namespace korvex
