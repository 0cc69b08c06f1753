/*
 * Keeps the functions a link imports, lays them out as the image's ".idata" section and makes the
 * jump stubs that let code call them by plain name. Requests collect in the table by DLL, and
 * duplicates are dropped through a key built from the request. The build step writes the tables
 * the Windows loader reads and notes slot addresses under "__imp_<name>", where the lookup
 * function finds them. Stubs refer to those same "__imp_" names, so they can be made before any
 * address is known. Slot addresses belong to one build and are cleared when the next begins.
 */
#include "linker/import_table64.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "linker/linker64.h"
#include "support/heap.h"

namespace korvex {

namespace {

// jmp qword ptr [rip + disp32]; the displacement is patched by a REL32.
constexpr u8 thunk_code[6] = {0xFF, 0x25, 0x00, 0x00, 0x00, 0x00};

string_view owned_view(const char* text) { return zoz_linker_internal_sv_from_cstr(text); }

}  // namespace

zoz_result zoz_import_table_init(zoz_import_table* table, arena* allocator) {
  if (!table) return ZOZ_INVALID_ARGUMENT;
  // The zeroing matters twice: the hash maps get no other setup here, and a failed init below can
  // hand a half-built table to the destroy function.
  std::memset(table, 0, sizeof *table);
  table->allocator = allocator;
  zoz_result r = zoz_linker_internal_vector_init(&table->dlls, sizeof(zoz_import_dll), allocator, 0);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_init(&table->address_keys, sizeof(char*), allocator, 0);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_init(&table->entry_keys, sizeof(char*), allocator, 0);
  if (r != ZOZ_OK) zoz_import_table_destroy(table);
  return r;
}

// Forgets the slots of the previous build but keeps the key vector itself for reuse. The requested
// imports are untouched, so the table can be built again.
void zoz_linker_import_addresses_reset(zoz_import_table* table) {
  if (!table) return;
  for (u64 i = 0; i < table->address_keys.count; ++i) std::free(*zoz_vector_at<char*>(&table->address_keys, i));
  table->address_keys.count = 0;
  zoz_linker_internal_hashmap_destroy(&table->address_map);
}

void zoz_import_table_destroy(zoz_import_table* table) {
  if (!table) return;
  for (u64 d = 0; d < table->dlls.count; ++d) {
    auto* dll = zoz_vector_at<zoz_import_dll>(&table->dlls, d);
    for (u64 e = 0; e < dll->entries.count; ++e) {
      auto* entry = zoz_vector_at<zoz_import_entry>(&dll->entries, e);
      std::free(entry->dll_name);
      std::free(entry->symbol_name);
      std::free(entry->local_name);
    }
    zoz_linker_internal_vector_destroy(&dll->entries);
    std::free(dll->name);
  }
  zoz_linker_internal_vector_destroy(&table->dlls);
  zoz_linker_import_addresses_reset(table);
  zoz_linker_internal_vector_destroy(&table->address_keys);
  zoz_linker_internal_hashmap_destroy(&table->symbol_map);
  for (u64 i = 0; i < table->entry_keys.count; ++i) std::free(*zoz_vector_at<char*>(&table->entry_keys, i));
  zoz_linker_internal_vector_destroy(&table->entry_keys);
  zoz_linker_internal_hashmap_destroy(&table->entry_map);
  // Leaves all counts at zero, so a second destroy finds no entries to free.
  std::memset(table, 0, sizeof *table);
}

// DLL names compare without case, so "KERNEL32.dll" and "kernel32.dll" share one record, spelled
// as first requested. The pointer leads into the dlls vector; do not hold it across the adding of
// another DLL.
zoz_import_dll* zoz_import_table_find_dll(zoz_import_table* table, string_view name) {
  if (!table) return nullptr;
  for (u64 d = 0; d < table->dlls.count; ++d) {
    auto* dll = zoz_vector_at<zoz_import_dll>(&table->dlls, d);
    if (zoz_linker_internal_sv_iequals(owned_view(dll->name), name)) return dll;
  }
  return nullptr;
}

// Looks up the name the program uses. An entry imported under a different local name is found by
// the local name, not by the DLL's own.
bool zoz_import_table_has_symbol(const zoz_import_table* table, string_view name) {
  if (!table || name.length == 0) return false;
  return zoz_linker_internal_hashmap_find(&table->symbol_map, name) != 0;
}

zoz_result zoz_import_table_add_symbol(zoz_import_table* table, const string_view* dll_name, const string_view* symbol,
                                       u16 hint_or_ordinal, i32 by_ordinal) {
  // With no local name given, the program uses the DLL's name for the function.
  return zoz_import_table_add_symbol_as(table, dll_name, symbol, nullptr, hint_or_ordinal, by_ordinal);
}

// The name a program uses for an entry.
static string_view zoz_import_entry_local_name(const zoz_import_entry* entry) {
  return owned_view(entry->local_name ? entry->local_name : entry->symbol_name);
}

zoz_result zoz_import_table_add_symbol_as(zoz_import_table* table, const string_view* dll_name, const string_view* symbol,
                                          const string_view* local_name, u16 hint_or_ordinal, i32 by_ordinal) {
  if (!table || !dll_name || !dll_name->data || dll_name->length == 0) return ZOZ_INVALID_ARGUMENT;
  string_view name = symbol && symbol->data ? *symbol : zoz_linker_internal_sv_make(nullptr, 0);
  // An import by ordinal may go without a name; it is then left out of the symbol map and gets no
  // "__imp_" name.
  if (name.length == 0 && !by_ordinal) return ZOZ_INVALID_ARGUMENT;
  string_view local = local_name && local_name->data && local_name->length ? *local_name : name;
  bool renamed = !zoz_linker_internal_sv_equals(local, name);
  // Brings any nonzero flag to 1, so that equal requests produce equal keys.
  i32 ordinal_flag = by_ordinal ? 1 : 0;

  zoz_import_dll* dll = zoz_import_table_find_dll(table, *dll_name);
  if (!dll) {
    zoz_import_dll fresh;
    // Zeroed first so that the cleanup below can run even when the entries vector was never set
    // up.
    std::memset(&fresh, 0, sizeof fresh);
    fresh.name = zoz_linker_internal_strdup_sv(*dll_name);
    zoz_result r = fresh.name ? zoz_linker_internal_vector_init(&fresh.entries, sizeof(zoz_import_entry),
                                                                table->allocator, 0)
                              : ZOZ_NO_MEMORY;
    if (r == ZOZ_OK) r = zoz_linker_internal_vector_push(&table->dlls, &fresh);
    if (r != ZOZ_OK) {
      std::free(fresh.name);
      zoz_linker_internal_vector_destroy(&fresh.entries);
      return r;
    }
    // From here the pointer must lead to the stored record, not to the local one, or the entry
    // would be added to a copy that is thrown away.
    dll = zoz_vector_at<zoz_import_dll>(&table->dlls, table->dlls.count - 1);
  }
  // The key of the entry: its DLL's place, the ordinal flag and hint, and
  // the two names, the first preceded by its length so no two pairs meet.
  const u64 dll_index = static_cast<u64>(dll - zoz_vector_at<zoz_import_dll>(&table->dlls, 0));
  std::string identity;
  try {
    // 19 is the fixed part of the key: 8 bytes of DLL index, 1 of flag, 2 of hint and 8 of length.
    // Without the length, the pairs "ab" with "c" and "a" with "bc" would both end in "abc";
    // lengths 2 and 1 keep them apart.
    identity.reserve(19 + name.length + local.length);
    identity.append(reinterpret_cast<const char*>(&dll_index), sizeof dll_index);
    identity.push_back(static_cast<char>(ordinal_flag));
    identity.append(reinterpret_cast<const char*>(&hint_or_ordinal), sizeof hint_or_ordinal);
    identity.append(reinterpret_cast<const char*>(&name.length), sizeof name.length);
    if (name.length) identity.append(name.data, name.length);
    identity.append(local.data ? local.data : "", local.length);
  } catch (const std::bad_alloc&) {
    return ZOZ_NO_MEMORY;
  }
  // Asking again for the same import succeeds and adds nothing. The hint is part of the key, so
  // the same function with another hint becomes a separate entry.
  if (zoz_linker_internal_hashmap_find(&table->entry_map, zoz_linker_internal_sv_make(identity.data(), identity.size())))
    return ZOZ_OK;
  zoz_import_entry entry;
  entry.dll_name = zoz_linker_internal_strdup_cstr(dll->name);
  entry.symbol_name = zoz_linker_internal_strdup_sv(name);
  entry.local_name = renamed ? zoz_linker_internal_strdup_sv(local) : nullptr;
  entry.hint_or_ordinal = hint_or_ordinal;
  entry.by_ordinal = ordinal_flag;
  // Room for the entry is reserved before the maps take note of it, so the push at the end has its
  // space ready.
  zoz_result r = entry.dll_name && entry.symbol_name && (entry.local_name || !renamed)
                     ? zoz_linker_internal_vector_reserve(&dll->entries, dll->entries.count + 1)
                     : ZOZ_NO_MEMORY;
  string_view key = zoz_import_entry_local_name(&entry);
  // The first entry under a local name claims it. The stored value is 1 because a lookup that
  // gives 0 means the name is absent.
  if (r == ZOZ_OK && key.length && !zoz_linker_internal_hashmap_find(&table->symbol_map, key))
    r = zoz_linker_internal_hashmap_insert(&table->symbol_map, key, 1);
  char* identity_key = r == ZOZ_OK ? static_cast<char*>(std::malloc(identity.size())) : nullptr;
  if (r == ZOZ_OK && !identity_key) r = ZOZ_NO_MEMORY;
  if (r == ZOZ_OK) {
    std::memcpy(identity_key, identity.data(), identity.size());
    // Once this push succeeds the vector owns the key; until then it must be freed here.
    r = zoz_linker_internal_vector_push(&table->entry_keys, &identity_key);
    if (r != ZOZ_OK) std::free(identity_key);
  }
  // The key stays owned by entry_keys even if the insert fails: it is freed
  // with the table.
  if (r == ZOZ_OK)
    r = zoz_linker_internal_hashmap_insert(&table->entry_map, zoz_linker_internal_sv_make(identity_key, identity.size()), 1);
  // The record is stored with its string pointers, so the table now owns the strings and frees
  // them when it is destroyed.
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_push(&dll->entries, &entry);
  if (r != ZOZ_OK) {
    std::free(entry.dll_name);
    std::free(entry.symbol_name);
    std::free(entry.local_name);
  }
  return r;
}

// ---- Import address map ----

zoz_result zoz_linker_import_address_register(zoz_import_table* table, string_view name, u32 slot_rva) {
  if (!table || name.length == 0) return ZOZ_INVALID_ARGUMENT;
  // The first slot registered for a name stays; later ones are ignored without error.
  if (zoz_linker_internal_hashmap_find(&table->address_map, name)) return ZOZ_OK;
  char* key = zoz_linker_internal_strdup_sv(name);
  if (!key) return ZOZ_NO_MEMORY;
  // The key is handed to address_keys before it goes into the map, so the reset frees it even if
  // the insert fails.
  zoz_result r = zoz_linker_internal_vector_push(&table->address_keys, &key);
  if (r != ZOZ_OK) {
    std::free(key);
    return r;
  }
  // Stored one higher than the address, because the map gives 0 for a missing name. Slot 0x2068 is
  // kept as 0x2069, and the lookup subtracts the 1 again.
  return zoz_linker_internal_hashmap_insert(&table->address_map, zoz_linker_internal_sv_make(key, name.length),
                                            static_cast<u64>(slot_rva) + 1);
}

int zoz_linker_import_address_lookup(const zoz_import_table* table, string_view name, u32* slot_rva) {
  if (!table || name.length == 0) return 0;
  u64 value = zoz_linker_internal_hashmap_find(&table->address_map, name);
  if (value == 0) return 0;
  if (slot_rva) *slot_rva = static_cast<u32>(value - 1);
  return 1;
}

// ---- ".idata" ----

zoz_result zoz_import_table_build(zoz_import_table* table, zoz_pe_image* image) {
  if (!table || !image) return ZOZ_INVALID_ARGUMENT;
  zoz_pe_section* existing = zoz_linker_image_find_section(image, ZOZ_ROLE_IDATA);
  // Taken before the section may be added, and used below only if that section has no address yet.
  u32 next_rva = zoz_linker_image_next_section_rva(image);
  // Comes before the early returns, so that a build without DLLs also leaves no old slot addresses
  // behind.
  zoz_linker_import_addresses_reset(table);

  if (table->dlls.count == 0) {
    // An import directory merged from the inputs stays as it is.
    if (existing && existing->data.count) {
      zoz_result r = zoz_linker_image_set_directory(image, 1, existing->virtual_address,
                                                    static_cast<u32>(existing->data.count));
      return r;
    }
    // With nothing requested and nothing merged, both directory entries are cleared so that none
    // from an earlier build remains.
    zoz_linker_image_set_directory(image, 1, 0, 0);
    zoz_linker_image_set_directory(image, 12, 0, 0);
    return ZOZ_OK;
  }

  zoz_pe_section* section = nullptr;
  zoz_result r = zoz_linker_image_ensure_section(image, ZOZ_ROLE_IDATA, ".idata",
                                                 zoz_linker_internal_section_characteristics_for_role(ZOZ_ROLE_IDATA),
                                                 &section);
  if (r != ZOZ_OK) return r;
  if (!section) return ZOZ_LINK_ERROR;
  section->characteristics = zoz_linker_internal_section_characteristics_for_role(ZOZ_ROLE_IDATA);
  // Emptied so that a repeated build replaces the contents instead of adding to them. An address
  // the section already has is kept.
  section->data.count = 0;
  section->zero_size = 0;
  if (section->virtual_address == 0) section->virtual_address = next_rva;
  section->file_alignment = 512;
  section->section_alignment = 4096;
  u64 va = section->virtual_address;
  zoz_vector* data = &section->data;
  u64 dll_count = table->dlls.count;

  // Offsets of each DLL's lookup table, address table and name, and of each
  // by-name entry's hint/name record.
  zoz_vector ilt_offsets, iat_offsets, name_offsets, hint_offsets;
  zoz_linker_internal_vector_init(&ilt_offsets, sizeof(u64), nullptr, 0);
  zoz_linker_internal_vector_init(&iat_offsets, sizeof(u64), nullptr, 0);
  zoz_linker_internal_vector_init(&name_offsets, sizeof(u64), nullptr, 0);
  zoz_linker_internal_vector_init(&hint_offsets, sizeof(u64), nullptr, 0);
  u64 iat_total = 0;

  // The descriptors stand at the start of the section, 20 bytes per DLL, with one more left zero
  // to end the list. For one DLL that is 40 bytes, so its lookup table begins at offset 40.
  r = zoz_linker_internal_vector_append_zeroes(data, (dll_count + 1) * 20);
  for (u64 d = 0; r == ZOZ_OK && d < dll_count; ++d) {
    const auto* dll = zoz_vector_at<zoz_import_dll>(&table->dlls, d);
    u64 ilt = data->count;
    r = zoz_linker_internal_vector_push(&ilt_offsets, &ilt);
    // One 8-byte slot per entry plus a zero slot that ends the table. Two entries take 24 bytes,
    // so after a table at offset 40 the first name record is at 64.
    if (r == ZOZ_OK) r = zoz_linker_internal_vector_append_zeroes(data, (dll->entries.count + 1) * 8);
    for (u64 e = 0; r == ZOZ_OK && e < dll->entries.count; ++e) {
      const auto* entry = zoz_vector_at<zoz_import_entry>(&dll->entries, e);
      u64 offset = 0;
      if (!entry->by_ordinal) {
        offset = data->count;
        u64 length = std::strlen(entry->symbol_name);
        // The two bytes ahead of the name are the hint, which stays zero. The name follows with
        // its NUL, and a pad byte keeps the next record at an even offset: "Beep" takes 2 + 5
        // bytes and 1 of padding.
        r = zoz_linker_internal_vector_append_zeroes(data, 2);
        if (r == ZOZ_OK) r = zoz_linker_internal_vector_append_bytes(data, entry->symbol_name, length + 1);
        if (r == ZOZ_OK && (data->count & 1)) r = zoz_linker_internal_vector_append_zeroes(data, 1);
      }
      // Imports by ordinal push a 0 as well, so that this list stays in step with the entries when
      // hint_index walks it below.
      if (r == ZOZ_OK) r = zoz_linker_internal_vector_push(&hint_offsets, &offset);
    }
  }
  // The address tables get a loop of their own so that they lie next to each other; one directory
  // entry can then cover them all with a single start and size.
  for (u64 d = 0; r == ZOZ_OK && d < dll_count; ++d) {
    const auto* dll = zoz_vector_at<zoz_import_dll>(&table->dlls, d);
    u64 iat = data->count;
    r = zoz_linker_internal_vector_push(&iat_offsets, &iat);
    if (r == ZOZ_OK) r = zoz_linker_internal_vector_append_zeroes(data, (dll->entries.count + 1) * 8);
    iat_total += (dll->entries.count + 1) * 8;
  }
  for (u64 d = 0; r == ZOZ_OK && d < dll_count; ++d) {
    const auto* dll = zoz_vector_at<zoz_import_dll>(&table->dlls, d);
    u64 name = data->count;
    r = zoz_linker_internal_vector_push(&name_offsets, &name);
    if (r == ZOZ_OK) r = zoz_linker_internal_vector_append_bytes(data, dll->name, std::strlen(dll->name) + 1);
  }

  u64 hint_index = 0;
  for (u64 d = 0; r == ZOZ_OK && d < dll_count; ++d) {
    const auto* dll = zoz_vector_at<zoz_import_dll>(&table->dlls, d);
    // Fetched after the last append, since growing the data may move it. Nothing below may append
    // to the section while this pointer is in use.
    u8* bytes = zoz_vector_bytes(data);
    u64 ilt = *zoz_vector_at<u64>(&ilt_offsets, d);
    u64 iat = *zoz_vector_at<u64>(&iat_offsets, d);
    u8* descriptor = bytes + 20 * d;
    // The descriptor fields at 4 and 8 stay zero from the append; just the lookup table, DLL name
    // and address table are filled in.
    zoz_linker_internal_write_u32(descriptor + 0, static_cast<u32>(va + ilt));
    zoz_linker_internal_write_u32(descriptor + 12, static_cast<u32>(va + *zoz_vector_at<u64>(&name_offsets, d)));
    zoz_linker_internal_write_u32(descriptor + 16, static_cast<u32>(va + iat));
    for (u64 e = 0; e < dll->entries.count; ++e) {
      const auto* entry = zoz_vector_at<zoz_import_entry>(&dll->entries, e);
      u64 hint = *zoz_vector_at<u64>(&hint_offsets, hint_index++);
      // The top bit marks an import by ordinal: ordinal 5 becomes 0x8000000000000005. Otherwise
      // the value is the address of the hint/name record, such as 0x2040 for offset 64 in a
      // section at 0x2000.
      u64 value = entry->by_ordinal ? (0x8000000000000000ull | entry->hint_or_ordinal) : va + hint;
      zoz_linker_internal_write_u64(bytes + ilt + 8 * e, value);
      // Both tables start out equal. The loader replaces the values in the address table with the
      // functions' addresses, and the lookup table keeps the originals.
      zoz_linker_internal_write_u64(bytes + iat + 8 * e, value);
      string_view local = zoz_import_entry_local_name(entry);
      u64 length = local.length;
      if (length == 0) continue;
      // "__imp_<name>" now names the slot. Without the memory to note it
      // the link fails as out of memory, not with the name unresolved.
      char* imp = static_cast<char*>(heap_alloc(length + 7));
      if (!imp) {
        r = ZOZ_NO_MEMORY;
        break;
      }
      std::memcpy(imp, "__imp_", 6);
      // The extra byte copies the terminating NUL, which is there because the local name is a view
      // of a whole C string.
      std::memcpy(imp + 6, local.data, length + 1);
      // The address of this entry's slot: with the section at 0x2000 and the table at offset 0x68,
      // entry 1 is at 0x2070. The name is copied, so the buffer can be freed right after.
      r = zoz_linker_import_address_register(table, zoz_linker_internal_sv_make(imp, length + 6),
                                             static_cast<u32>(va + iat + 8 * e));
      std::free(imp);
      if (r != ZOZ_OK) break;
    }
  }
  // The size covers the descriptors with their closing zero one, not the whole section.
  if (r == ZOZ_OK) r = zoz_linker_image_set_directory(image, 1, static_cast<u32>(va), static_cast<u32>((dll_count + 1) * 20));
  if (r == ZOZ_OK)
    r = zoz_linker_image_set_directory(image, 12, static_cast<u32>(va + *zoz_vector_at<u64>(&iat_offsets, 0)),
                                       static_cast<u32>(iat_total));
  // Reached on failure as well as success, so the offset lists are released before the result is
  // looked at.
  zoz_linker_internal_vector_destroy(&ilt_offsets);
  zoz_linker_internal_vector_destroy(&iat_offsets);
  zoz_linker_internal_vector_destroy(&name_offsets);
  zoz_linker_internal_vector_destroy(&hint_offsets);
  if (r != ZOZ_OK) return r;
  // The headers come last, as the section's contents and the directory entries have changed by
  // now.
  return zoz_pe_build_headers(image);
}

// ---- Import thunks ----

bool zoz_linker_has_import_thunk_object(const zoz_linker* linker) {
  // Having made the object is not enough; it must also be among the linker's objects.
  return linker && linker->thunk_object && zoz_linker_has_object(linker, linker->thunk_object);
}

static zoz_result zoz_linker_import_thunk_object_create(zoz_linker* linker) {
  auto* object = static_cast<zoz_object_file*>(heap_calloc(1, sizeof(zoz_object_file)));
  if (!object) return ZOZ_NO_MEMORY;
  zoz_result r = zoz_object_file_init(object, linker->allocator);
  if (r != ZOZ_OK) {
    std::free(object);
    return r;
  }
  object->owns_names = 1;
  object->machine = 0x8664;
  zoz_object_section section;
  std::memset(&section, 0, sizeof section);
  section.name = owned_view(zoz_linker_internal_strdup_cstr(".text"));
  section.kind = ZOZ_KIND_CODE;
  section.characteristics = 0x60000020;
  section.alignment = 16;
  // The stubs' symbols name this number as their section, so the two must agree.
  section.number = 1;
  object->name = owned_view(zoz_linker_internal_strdup_cstr(":import-thunks:"));
  r = object->name.data && section.name.data ? zoz_linker_internal_vector_init(&section.data, 1, nullptr, 0)
                                             : ZOZ_NO_MEMORY;
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_init(&section.relocations, sizeof(zoz_object_relocation), nullptr, 0);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_push(&object->sections, &section);
  // The push is the last step that can fail, so at this point the object does not hold the
  // section, and its name and vectors have to be freed separately.
  if (r != ZOZ_OK) {
    std::free(const_cast<char*>(section.name.data));
    zoz_linker_internal_vector_destroy(&section.data);
    zoz_linker_internal_vector_destroy(&section.relocations);
    zoz_object_file_destroy(object);
    std::free(object);
    return r;
  }
  // Set once the object is complete, so a failed attempt leaves the linker without one and a later
  // call starts afresh.
  linker->thunk_object = object;
  return ZOZ_OK;
}

static zoz_result zoz_linker_import_thunk_add_symbol(zoz_object_file* object, string_view name, u32 binding,
                                                     i32 section_number, u64 value, u32* index) {
  if (!object || name.length == 0) return ZOZ_INVALID_ARGUMENT;
  zoz_object_symbol symbol;
  std::memset(&symbol, 0, sizeof symbol);
  char* copy = zoz_linker_internal_strdup_sv(name);
  if (!copy) return ZOZ_NO_MEMORY;
  symbol.name = zoz_linker_internal_sv_make(copy, name.length);
  symbol.binding = binding;
  symbol.section_number = section_number;
  symbol.value = value;
  symbol.type = 0x20;
  symbol.storage_class = 2;
  zoz_result r = zoz_object_symbol_append(object, &symbol);
  // The name copy is freed here on failure alone; after a successful append the object's symbol
  // uses it.
  if (r != ZOZ_OK) {
    std::free(copy);
    return r;
  }
  // The new symbol was appended last, so its index is the count less one. Relocations refer to
  // symbols by this index.
  if (index) *index = static_cast<u32>(object->symbols.count - 1);
  return ZOZ_OK;
}

zoz_result zoz_linker_import_thunk_add(zoz_linker* linker, string_view name) {
  if (!linker || name.length == 0) return ZOZ_INVALID_ARGUMENT;
  if (!linker->thunk_object) {
    zoz_result r = zoz_linker_import_thunk_object_create(linker);
    if (r != ZOZ_OK) return r;
  }
  zoz_object_file* object = linker->thunk_object;
  // One stub per name: asking again returns before any code is added.
  if (zoz_object_symbol_find(object, &name)) return ZOZ_OK;
  zoz_object_section* text = zoz_object_section_at(object, 0);
  // Where this stub will begin. Stubs are 6 bytes and follow one another without gaps, so the
  // first three start at 0, 6 and 12.
  u64 offset = text->data.count;
  char* imp = static_cast<char*>(heap_alloc(name.length + 7));
  if (!imp) return ZOZ_NO_MEMORY;
  std::memcpy(imp, "__imp_", 6);
  std::memcpy(imp + 6, name.data, name.length);
  imp[name.length + 6] = '\0';
  u32 imp_index = 0;
  // Two symbols per stub: the plain name, defined at the stub, and "__imp_<name>", undefined here
  // (section 0) and bound as an import. The index of the second goes into the relocation.
  zoz_result r = zoz_linker_import_thunk_add_symbol(object, name, ZOZ_BIND_GLOBAL, 1, offset, nullptr);
  if (r == ZOZ_OK)
    r = zoz_linker_import_thunk_add_symbol(object, zoz_linker_internal_sv_make(imp, name.length + 6), ZOZ_BIND_IMPORT,
                                           0, 0, &imp_index);
  std::free(imp);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_append_bytes(&text->data, thunk_code, sizeof thunk_code);
  if (r == ZOZ_OK) {
    // The displacement follows the two opcode bytes, so the second stub, at 6, is patched at 8. It
    // is also the end of the instruction, which is the point a REL32 displacement counts from.
    zoz_object_relocation reloc{offset + 2, ZOZ_REL_REL32, imp_index, 0};
    r = zoz_linker_internal_vector_push(&text->relocations, &reloc);
  }
  // The object joins the link with its first stub, so a link that needs no stubs gets no extra
  // object. The check keeps it from being added twice.
  if (r == ZOZ_OK && !zoz_linker_has_object(linker, object)) r = zoz_linker_add_object(linker, object);
  return r;
}

zoz_result zoz_linker_add_import_thunk_object(zoz_linker* linker) {
  if (!linker) return ZOZ_INVALID_ARGUMENT;
  if (linker->imports.dlls.count == 0 || zoz_linker_has_import_thunk_object(linker)) return ZOZ_OK;

  // One pass over every symbol: which names are defined, which referenced.
  zoz_hash_map defined, referenced;
  zoz_result r = zoz_linker_internal_hashmap_init(&defined, nullptr, 64);
  if (r != ZOZ_OK) return r;
  r = zoz_linker_internal_hashmap_init(&referenced, nullptr, 64);
  for (u64 o = 0; r == ZOZ_OK && o < linker->objects.count; ++o) {
    const zoz_object_file* object = zoz_linker_object_at(linker, o);
    for (u64 i = 0; r == ZOZ_OK && i < object->symbols.count; ++i) {
      const zoz_object_symbol* symbol = zoz_object_symbol_at(object, i);
      // A local symbol is invisible to other objects, so it can neither supply nor request an
      // import.
      if (symbol->name.length == 0 || symbol->binding == ZOZ_BIND_LOCAL) continue;
      r = zoz_linker_internal_hashmap_insert(symbol->section_number != 0 ? &defined : &referenced, symbol->name, 1);
    }
  }
  for (u64 d = 0; r == ZOZ_OK && d < linker->imports.dlls.count; ++d) {
    const auto* dll = zoz_vector_at<zoz_import_dll>(&linker->imports.dlls, d);
    for (u64 e = 0; r == ZOZ_OK && e < dll->entries.count; ++e) {
      const auto* entry = zoz_vector_at<zoz_import_entry>(&dll->entries, e);
      string_view name = zoz_import_entry_local_name(entry);
      if (entry->by_ordinal || name.length == 0) continue;
      // A stub is made when some object refers to the plain name and none defines it. An object's
      // own definition wins over the import, and code that uses just "__imp_f" needs no stub for
      // f.
      if (zoz_linker_internal_hashmap_find(&defined, name) || !zoz_linker_internal_hashmap_find(&referenced, name))
        continue;
      r = zoz_linker_import_thunk_add(linker, name);
    }
  }
  zoz_linker_internal_hashmap_destroy(&defined);
  zoz_linker_internal_hashmap_destroy(&referenced);
  return r;
}

}  // namespace korvex
