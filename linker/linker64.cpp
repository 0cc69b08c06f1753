#include "linker/linker64.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "linker/directives64.h"
#include "linker/export_directives64.h"
#include "support/file_system.h"

namespace korvex {

namespace {

string_view view_of(const char* text) { return zoz_linker_internal_sv_from_cstr(text); }

bool options_image_is_dll(const zoz_linker* linker) { return linker->options.image_kind == 1; }

}  // namespace

static const char* zoz_linker_object_label(const zoz_object_file* object);

// ---- Lifecycle ----

static zoz_result zoz_linker_copy_output_path(zoz_linker* linker) {
  std::free(linker->image.output_path);
  linker->image.output_path = nullptr;
  string_view path = linker->options.output_path;
  char* copy = path.data && path.length ? zoz_linker_internal_strdup_sv(path) : zoz_linker_internal_strdup_cstr("MELDAN.exe");
  if (!copy) {
    linker->image.output_path = zoz_linker_internal_strdup_cstr("");
    return ZOZ_NO_MEMORY;
  }
  linker->image.output_path = copy;
  return ZOZ_OK;
}

zoz_result zoz_linker_init(zoz_linker* linker, const void* target_description, const zoz_linker_options* options,
                           arena* allocator, diagnostic_sink* diagnostics) {
  if (!linker || !options) return ZOZ_INVALID_ARGUMENT;
  std::memset(linker, 0, sizeof *linker);
  linker->target = target_description;
  linker->options = *options;
  linker->allocator = allocator;
  linker->diagnostics = diagnostics;
  zoz_result r = zoz_linker_internal_vector_init(&linker->objects, sizeof(zoz_object_file*), allocator, 0);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_init(&linker->archives, sizeof(zoz_archive*), allocator, 0);
  if (r == ZOZ_OK) r = zoz_link_symbols_init(&linker->symbols, allocator);
  if (r == ZOZ_OK) r = zoz_relocation_context_init(&linker->relocations, allocator, diagnostics);
  if (r == ZOZ_OK) r = zoz_import_table_init(&linker->imports, allocator);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_init(&linker->exports, sizeof(zoz_export), allocator, 0);
  if (r == ZOZ_OK) r = zoz_pe_image_init(&linker->image, target_description, allocator);
  if (r != ZOZ_OK) {
    zoz_linker_destroy(linker);
    return r;
  }
  return zoz_linker_copy_output_path(linker);
}

void zoz_linker_destroy(zoz_linker* linker) {
  if (!linker) return;
  zoz_pe_image_destroy(&linker->image);
  zoz_linker_clear_exports(linker);
  zoz_linker_internal_vector_destroy(&linker->exports);
  zoz_import_table_destroy(&linker->imports);
  zoz_relocation_context_destroy(&linker->relocations);
  zoz_link_symbols_destroy(&linker->symbols);
  zoz_linker_internal_vector_destroy(&linker->objects);
  zoz_linker_internal_vector_destroy(&linker->archives);
  zoz_linker_internal_pointer_set_destroy(&linker->object_set);
  if (linker->thunk_object) {
    zoz_object_file_destroy(linker->thunk_object);
    std::free(linker->thunk_object);
  }
  std::memset(linker, 0, sizeof *linker);
}

bool zoz_linker_has_object(const zoz_linker* linker, const zoz_object_file* object) {
  return linker && zoz_linker_internal_pointer_set_contains(&linker->object_set, object);
}

zoz_result zoz_linker_add_object(zoz_linker* linker, zoz_object_file* object) {
  if (!linker || !object) return ZOZ_INVALID_ARGUMENT;
  if (zoz_linker_has_object(linker, object)) return ZOZ_OK;
  zoz_result r = zoz_linker_internal_vector_reserve(&linker->objects, linker->objects.count + 1);
  if (r == ZOZ_OK) r = zoz_linker_internal_pointer_set_add(&linker->object_set, object, 0, nullptr);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_push(&linker->objects, &object);
  return r;
}

zoz_result zoz_linker_add_library(zoz_linker* linker, zoz_archive* archive) {
  if (!linker || !archive) return ZOZ_INVALID_ARGUMENT;
  for (u64 i = 0; i < linker->archives.count; ++i)
    if (*zoz_vector_at<zoz_archive*>(&linker->archives, i) == archive) return ZOZ_OK;
  return zoz_linker_internal_vector_push(&linker->archives, &archive);
}

// ---- Exports ----

zoz_result zoz_linker_add_export(zoz_linker* linker, const string_view* symbol, const string_view* export_name,
                                 u32 ordinal, u8 has_ordinal) {
  if (!linker || !symbol || !export_name || symbol->length == 0 || export_name->length == 0 || !symbol->data ||
      !export_name->data)
    return ZOZ_INVALID_ARGUMENT;
  zoz_export record;
  record.symbol = zoz_linker_internal_strdup_sv(*symbol);
  record.export_name = record.symbol ? zoz_linker_internal_strdup_sv(*export_name) : nullptr;
  record.ordinal = ordinal;
  record.has_ordinal = has_ordinal;
  record.from_directive = 0;
  record.directive_object = nullptr;
  zoz_result r = record.export_name ? zoz_linker_internal_vector_push(&linker->exports, &record) : ZOZ_NO_MEMORY;
  if (r != ZOZ_OK) {
    std::free(record.symbol);
    std::free(record.export_name);
  }
  return r;
}

zoz_result zoz_linker_clear_exports(zoz_linker* linker) {
  if (!linker) return ZOZ_INVALID_ARGUMENT;
  for (u64 i = 0; i < linker->exports.count; ++i) {
    auto* record = zoz_vector_at<zoz_export>(&linker->exports, i);
    std::free(record->symbol);
    std::free(record->export_name);
  }
  linker->exports.count = 0;
  return ZOZ_OK;
}

string_view zoz_linker_output_basename(const char* image_path) {
  if (!image_path || !*image_path) return view_of("MELDAN.dll");
  const char* start = image_path;
  for (const char* p = image_path; *p; ++p)
    if (*p == '/' || *p == '\\') start = p + 1;
  return view_of(start);
}

zoz_result zoz_linker_append_export_table(zoz_linker* linker) {
  if (!linker) return ZOZ_INVALID_ARGUMENT;
  zoz_pe_image* image = &linker->image;
  u64 n = linker->exports.count;
  if (!options_image_is_dll(linker) || n == 0) return zoz_linker_image_set_directory(image, 0, 0, 0);

  // Ordinals: an export's own (0 counts as 1), else its position plus one,
  // moved up past every ordinal already taken, so that no two names share
  // one. Two exports that ask for one ordinal are an error.
  std::vector<u32> ordinals(n, 0);
  std::vector<u64> owner(0x10000, n);  // ordinal -> export that has it, n when free
  for (u64 i = 0; i < n; ++i) {
    const auto* record = zoz_vector_at<zoz_export>(&linker->exports, i);
    if (!record->has_ordinal) continue;
    u64 ordinal = record->ordinal ? record->ordinal : 1;
    if (ordinal > 0xFFFF) {
      zoz_linker_report("export '%s' has ordinal %llu, above 65535", record->export_name,
                        static_cast<unsigned long long>(ordinal));
      return ZOZ_LINK_ERROR;
    }
    if (owner[ordinal] != n) {
      zoz_linker_report("exports '%s' and '%s' both have ordinal %llu",
                        zoz_vector_at<zoz_export>(&linker->exports, owner[ordinal])->export_name, record->export_name,
                        static_cast<unsigned long long>(ordinal));
      return ZOZ_LINK_ERROR;
    }
    owner[ordinal] = i;
    ordinals[i] = static_cast<u32>(ordinal);
  }
  u64 next = 1;
  for (u64 i = 0; i < n; ++i) {
    if (ordinals[i]) continue;
    u64 ordinal = std::max<u64>(next, i + 1);
    while (ordinal <= 0xFFFF && owner[ordinal] != n) ++ordinal;
    if (ordinal > 0xFFFF) {
      zoz_linker_report("more than 65535 exports");
      return ZOZ_LINK_ERROR;
    }
    owner[ordinal] = i;
    ordinals[i] = static_cast<u32>(ordinal);
    next = ordinal + 1;
  }
  u32 lowest = *std::min_element(ordinals.begin(), ordinals.end());
  u32 highest = *std::max_element(ordinals.begin(), ordinals.end());
  u64 count = highest - lowest + 1;

  u32 next_rva = zoz_linker_image_next_section_rva(image);
  zoz_pe_section* section = nullptr;
  zoz_result r = zoz_linker_image_ensure_section(image, ZOZ_ROLE_EDATA, ".edata",
                                                 zoz_linker_internal_section_characteristics_for_role(ZOZ_ROLE_EDATA),
                                                 &section);
  if (r != ZOZ_OK) return r;
  if (!section) return ZOZ_LINK_ERROR;
  section->characteristics = zoz_linker_internal_section_characteristics_for_role(ZOZ_ROLE_EDATA);
  section->data.count = 0;
  section->zero_size = 0;
  if (section->virtual_address == 0) {
    section->virtual_address = next_rva;
    section->file_alignment = 512;
    section->section_alignment = 4096;
  }
  u64 va = section->virtual_address;
  zoz_vector* data = &section->data;
  u64 eat = 40, names = eat + count * 4, ordinal_table = names + n * 4, dll_name = ordinal_table + n * 2;
  string_view base_name = zoz_linker_output_basename(image->output_path);
  r = zoz_linker_internal_vector_append_zeroes(data, dll_name);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_append_bytes(data, base_name.data, base_name.length);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_append_zeroes(data, 1);
  if (r != ZOZ_OK) return r;

  // (name offset, ordinal index) per export, sorted by name afterwards.
  std::vector<std::pair<u64, u16>> name_rows(n);
  for (u64 i = 0; i < n; ++i) {
    const auto* record = zoz_vector_at<zoz_export>(&linker->exports, i);
    const zoz_link_symbol* symbol = zoz_link_symbols_lookup(&linker->symbols, view_of(record->symbol));
    if (!symbol || symbol->state != ZOZ_SYMBOL_DEFINED || symbol->address == 0) {
      if (record->directive_object)
        zoz_linker_report("exported symbol %s is not defined (the export directive of '%s' asks for it)",
                          record->symbol, zoz_linker_object_label(record->directive_object));
      else
        zoz_linker_report("exported symbol %s is not defined", record->symbol);
      return ZOZ_LINK_ERROR;
    }
    zoz_linker_internal_write_u32(zoz_vector_bytes(data) + eat + 4 * (ordinals[i] - lowest),
                                  static_cast<u32>(symbol->address));
    u64 offset = data->count;
    r = zoz_linker_internal_vector_append_bytes(data, record->export_name, std::strlen(record->export_name) + 1);
    if (r != ZOZ_OK) return r;
    name_rows[i] = {offset, static_cast<u16>(ordinals[i] - lowest)};
  }
  const u8* bytes = zoz_vector_bytes(data);
  std::stable_sort(name_rows.begin(), name_rows.end(), [bytes](const auto& a, const auto& b) {
    return std::strcmp(reinterpret_cast<const char*>(bytes + a.first), reinterpret_cast<const char*>(bytes + b.first)) < 0;
  });
  u8* out = zoz_vector_bytes(data);
  for (u64 i = 0; i < n; ++i) {
    zoz_linker_internal_write_u32(out + names + 4 * i, static_cast<u32>(va + name_rows[i].first));
    zoz_linker_internal_write_u16(out + ordinal_table + 2 * i, name_rows[i].second);
  }
  zoz_linker_internal_write_u32(out + 12, static_cast<u32>(va + dll_name));
  zoz_linker_internal_write_u32(out + 16, lowest);
  zoz_linker_internal_write_u32(out + 20, static_cast<u32>(count));
  zoz_linker_internal_write_u32(out + 24, static_cast<u32>(n));
  zoz_linker_internal_write_u32(out + 28, static_cast<u32>(va + eat));
  zoz_linker_internal_write_u32(out + 32, static_cast<u32>(va + names));
  zoz_linker_internal_write_u32(out + 36, static_cast<u32>(va + ordinal_table));
  r = zoz_linker_image_set_directory(image, 0, static_cast<u32>(va), static_cast<u32>(data->count));
  if (r != ZOZ_OK) return r;
  return zoz_pe_build_headers(image);
}

// ---- Map ----

void zoz_linker_build_map_path(const char* image_path, char* buffer, u64 buffer_size) {
  if (!buffer || buffer_size == 0) return;
  if (!image_path) image_path = "";
  // The extension is the last '.' of the file name; a '.' in a directory
  // name ("out.d/prog") is not one.
  const char* name = image_path;
  for (const char* p = image_path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  const char* dot = std::strrchr(name, '.');
  if (dot)
    std::snprintf(buffer, buffer_size, "%.*s.map", static_cast<int>(dot - image_path), image_path);
  else
    std::snprintf(buffer, buffer_size, "%s.map", image_path);
}

zoz_result zoz_linker_write_map_file(const zoz_linker* linker, const char* map_path) {
  if (!linker || !map_path) return ZOZ_INVALID_ARGUMENT;
  output_file map;
  comp_status status;
  string_view path = view_of(map_path);
  if (!comp_status_is_ok(&(status = output_file_open(&status, &map, &path, false)))) {
    zoz_linker_report("cannot write map file '%s'", map_path);
    return ZOZ_FILE_IO;
  }
  FILE* file = map.stream;
  std::fprintf(file, "MELDAN Linker Map\n");
  std::fprintf(file, "Output: %s\n\n", linker->image.output_path ? linker->image.output_path : "");
  std::fprintf(file, "Address      State      Symbol\n");
  std::fprintf(file, "-----------  ---------  ------------------------------\n");
  for (u64 i = 0; i < linker->symbols.records.count; ++i) {
    const zoz_link_symbol* record = zoz_link_symbols_record_at(&linker->symbols, i);
    const char* state = record->state == ZOZ_SYMBOL_UNRESOLVED ? "unresolved"
                        : record->state == ZOZ_SYMBOL_DEFINED  ? "defined"
                        : record->state == ZOZ_SYMBOL_IMPORTED ? "imported"
                                                               : "multiple";
    std::fprintf(file, "%08llX  %-9s  %.*s\n", static_cast<unsigned long long>(record->address), state,
                 static_cast<int>(record->name.length), record->name.data ? record->name.data : "");
  }
  if (!comp_status_is_ok(&(status = output_file_commit(&status, &map, "zoz_linker_write_map_file")))) {
    zoz_linker_report("cannot write map file '%s'", map_path);
    return ZOZ_FILE_IO;
  }
  return ZOZ_OK;
}

// ---- Link steps ----

static zoz_result zoz_linker_reset_transient_state(zoz_linker* linker) {
  zoz_link_symbols_destroy(&linker->symbols);
  zoz_relocation_context_destroy(&linker->relocations);
  zoz_pe_image_destroy(&linker->image);
  zoz_linker_import_addresses_reset(&linker->imports);
  zoz_result r = zoz_link_symbols_init(&linker->symbols, linker->allocator);
  if (r == ZOZ_OK) r = zoz_relocation_context_init(&linker->relocations, linker->allocator, linker->diagnostics);
  if (r == ZOZ_OK) r = zoz_pe_image_init(&linker->image, linker->target, linker->allocator);
  return r;
}

// "__imp_X" names that the import table will bind: X is registered.
static bool zoz_linker_name_is_registered_import(const zoz_linker* linker, string_view name) {
  if (!zoz_linker_internal_sv_starts_with(name, "__imp_") || name.length <= 6) return false;
  return zoz_import_table_has_symbol(&linker->imports, zoz_linker_internal_sv_make(name.data + 6, name.length - 6));
}

// Text of a NUL-terminated string inside a section's bytes, bounds-checked.
static bool zoz_linker_section_string(const zoz_object_section* section, u64 offset, string_view* out) {
  if (!section || offset >= section->data.count) return false;
  const char* text = reinterpret_cast<const char*>(zoz_vector_bytes(&section->data)) + offset;
  const void* nul = std::memchr(text, 0, section->data.count - offset);
  if (!nul) return false;
  *out = zoz_linker_internal_sv_make(text, static_cast<u64>(static_cast<const char*>(nul) - text));
  return out->length != 0;
}

// The relocation of a section at exactly that offset, or null.
static const zoz_object_relocation* zoz_linker_relocation_at(const zoz_object_section* section, u64 offset) {
  for (u64 i = 0; section && i < section->relocations.count; ++i) {
    const auto* reloc = zoz_vector_at<zoz_object_relocation>(&section->relocations, i);
    if (reloc->offset == offset) return reloc;
  }
  return nullptr;
}

// A long-form import member names its DLL through the head member it
// refers to ("_head_<lib>"), whose import descriptor points at the
// "<lib>_iname" string in the tail member.
static bool zoz_linker_long_import_dll(const zoz_archive* archive, const zoz_object_file* object, string_view* dll) {
  for (u64 i = 0; i < object->symbols.count; ++i) {
    const zoz_object_symbol* symbol = zoz_object_symbol_at(object, i);
    if (symbol->section_number != 0 || !zoz_linker_internal_sv_starts_with(symbol->name, "_head_")) continue;
    const zoz_archive_member* head = zoz_archive_member_find_symbol(archive, symbol->name);
    if (!head) continue;
    const zoz_object_symbol* head_symbol = zoz_object_symbol_find(&head->object, &symbol->name);
    if (!head_symbol || head_symbol->section_number <= 0) continue;
    const zoz_object_section* descriptor = zoz_object_section_at(&head->object, head_symbol->section_number - 1);
    const zoz_object_relocation* name_reloc = zoz_linker_relocation_at(descriptor, head_symbol->value + 12);
    if (!name_reloc) continue;
    const zoz_object_symbol* iname = zoz_object_symbol_at(&head->object, name_reloc->symbol_index);
    if (!iname || iname->name.length == 0) continue;
    const zoz_archive_member* tail = zoz_archive_member_find_symbol(archive, iname->name);
    if (!tail) continue;
    const zoz_object_symbol* tail_symbol = zoz_object_symbol_find(&tail->object, &iname->name);
    if (!tail_symbol || tail_symbol->section_number <= 0) continue;
    if (zoz_linker_section_string(zoz_object_section_at(&tail->object, tail_symbol->section_number - 1),
                                  tail_symbol->value, dll))
      return true;
  }
  return false;
}

// A pulled-in archive member that defines "__imp_X" in its import address
// table (".idata$5") is a long-form import member: its import slot would be
// replaced with the rest of the input import data, so the import is
// registered in the import table instead, which then owns "__imp_X". The
// tail member's "__<lib>_iname" (the DLL name, in ".idata$7") is no slot,
// even when the library's name makes it begin with "__imp_" (imp_d.lib).
static zoz_result zoz_linker_register_long_import_member(zoz_linker* linker, const zoz_archive* archive,
                                                         const zoz_object_file* object) {
  for (u64 i = 0; i < object->symbols.count; ++i) {
    const zoz_object_symbol* symbol = zoz_object_symbol_at(object, i);
    if (symbol->binding == ZOZ_BIND_LOCAL || symbol->section_number <= 0 ||
        !zoz_linker_internal_sv_starts_with(symbol->name, "__imp_") || symbol->name.length <= 6)
      continue;
    const zoz_object_section* slot_section = zoz_object_section_at(object, symbol->section_number - 1);
    if (!zoz_linker_internal_sv_equals_cstr(slot_section->name, ".idata$5")) continue;

    string_view dll;
    if (!zoz_linker_long_import_dll(archive, object, &dll)) {
      zoz_linker_report("%s: import member defines %s but its DLL name cannot be found", object->name.data,
                        symbol->name.data);
      return ZOZ_LINK_ERROR;
    }
    string_view name = zoz_linker_internal_sv_make(symbol->name.data + 6, symbol->name.length - 6);
    const zoz_object_relocation* slot_reloc = zoz_linker_relocation_at(slot_section, symbol->value);
    zoz_result r;
    if (slot_reloc) {
      // The slot points at a hint/name record: u16 hint, then the name.
      const zoz_object_symbol* target = zoz_object_symbol_at(object, slot_reloc->symbol_index);
      string_view import_name;
      u64 prior = symbol->value + 4 <= slot_section->data.count
                      ? zoz_linker_internal_read_u32(zoz_vector_bytes(&slot_section->data) + symbol->value)
                      : 0;
      if (!target || target->section_number <= 0 ||
          !zoz_linker_section_string(zoz_object_section_at(object, target->section_number - 1),
                                     target->value + prior + 2, &import_name)) {
        zoz_linker_report("%s: import member for %s has no readable import name", object->name.data,
                          symbol->name.data);
        return ZOZ_MALFORMED;
      }
      // The DLL may export the function under another name than the
      // program uses ("__imp_vsnprintf" bound to "_vsnprintf").
      r = zoz_import_table_add_symbol_as(&linker->imports, &dll, &import_name, &name, 0, 0);
    } else {
      // No hint/name record: an import by ordinal (top bit of the slot set).
      u64 value = symbol->value + 8 <= slot_section->data.count
                      ? zoz_linker_internal_read_u64(zoz_vector_bytes(&slot_section->data) + symbol->value)
                      : 0;
      if (!(value >> 63)) {
        zoz_linker_report("%s: import member for %s has neither an import name nor an ordinal", object->name.data,
                          symbol->name.data);
        return ZOZ_MALFORMED;
      }
      r = zoz_import_table_add_symbol(&linker->imports, &dll, &name, static_cast<u16>(value), 1);
    }
    if (r != ZOZ_OK) return r;
  }
  return ZOZ_OK;
}

// Binds a name through a short import record of some archive: the import is
// registered, and a plain code name also gets a jump thunk.
static zoz_result zoz_linker_bind_short_import(zoz_linker* linker, string_view name, bool* bound) {
  *bound = false;
  for (u64 a = 0; a < linker->archives.count; ++a) {
    const zoz_archive* archive = *zoz_vector_at<zoz_archive*>(&linker->archives, a);
    const zoz_archive_import* import = zoz_archive_import_find(archive, name);
    if (!import) continue;
    zoz_result r = import->by_ordinal
                       ? zoz_import_table_add_symbol(&linker->imports, &import->dll, &import->symbol,
                                                     import->hint_or_ordinal, 1)
                       : zoz_import_table_add_symbol_as(&linker->imports, &import->dll, &import->import_name,
                                                        &import->symbol, import->hint_or_ordinal, 0);
    if (r == ZOZ_OK && zoz_linker_internal_sv_equals(name, import->symbol)) r = zoz_linker_import_thunk_add(linker, name);
    if (r != ZOZ_OK) return r;
    *bound = true;
    return ZOZ_OK;
  }
  return ZOZ_OK;
}

// Binds a name that nothing defines to the DLL the options' default list
// gives it: the import is registered, and a plain code name also gets a
// jump thunk ("__imp_X" is bound by the import table itself).
static zoz_result zoz_linker_bind_default_import(zoz_linker* linker, string_view name, bool* bound) {
  *bound = false;
  const zoz_linker_options& options = linker->options;
  if (!options.default_import_dll) return ZOZ_OK;
  const bool slot = zoz_linker_internal_sv_starts_with(name, "__imp_") && name.length > 6;
  string_view plain = slot ? zoz_linker_internal_sv_make(name.data + 6, name.length - 6) : name;
  const char* dll = options.default_import_dll(options.default_import_context, plain);
  if (!dll) return ZOZ_OK;
  string_view dll_name = zoz_linker_internal_sv_from_cstr(dll);
  zoz_result r = zoz_import_table_add_symbol(&linker->imports, &dll_name, &plain, 0, 0);
  if (r == ZOZ_OK && !slot) r = zoz_linker_import_thunk_add(linker, plain);
  if (r == ZOZ_OK) *bound = true;
  return r;
}

// How far archive resolution has got: the objects whose symbols are in the
// table, the symbols of the import-thunk object that are (it gains one for
// each import bound), the records looked at, and the imported names there
// were when the names found nowhere were last looked at.
struct zoz_resolution_progress {
  u64 objects;
  u64 thunk_symbols;
  u64 records;
  u64 imports;
  std::vector<zoz_link_symbol*> waiting;  // unresolved names that no member or import binds yet
};

// Enters the symbols that joined the link since the last call: those of
// the objects added (archive members pulled in) and the thunks made.
static zoz_result zoz_linker_enter_new_symbols(zoz_linker* linker, zoz_resolution_progress* progress) {
  for (; progress->objects < linker->objects.count; ++progress->objects) {
    zoz_object_file* object = zoz_linker_object_at(linker, progress->objects);
    if (object == linker->thunk_object) continue;
    zoz_result r = zoz_link_symbols_enter(&linker->symbols, object, 0);
    if (r != ZOZ_OK) return r;
  }
  zoz_object_file* thunks = linker->thunk_object;
  if (!thunks || !zoz_linker_has_object(linker, thunks)) return ZOZ_OK;
  zoz_result r = zoz_link_symbols_enter(&linker->symbols, thunks, progress->thunk_symbols);
  progress->thunk_symbols = thunks->symbols.count;
  return r;
}

// Looks for what binds one unresolved name: the first archive member that
// defines it (pulled in), a short import record, an import registered by
// a pulled-in member, the options' default imports. `found` is false when
// nothing does, for now.
static zoz_result zoz_linker_bind_unresolved(zoz_linker* linker, zoz_link_symbol* record, bool* changed, bool* found) {
  *found = true;
  // Registered imports are bound by the import table, not by members.
  if (zoz_linker_name_is_registered_import(linker, record->name)) return ZOZ_OK;
  for (u64 a = 0; a < linker->archives.count; ++a) {
    const zoz_archive* archive = *zoz_vector_at<zoz_archive*>(&linker->archives, a);
    zoz_archive_member* member = zoz_archive_member_find_symbol(archive, record->name);
    if (!member) continue;
    // A member already pulled in for another name defines this one once
    // its symbols are entered: nothing else may bind it meanwhile.
    if (zoz_linker_has_object(linker, &member->object)) return ZOZ_OK;
    zoz_result r = zoz_linker_add_object(linker, &member->object);
    if (r == ZOZ_OK) r = zoz_linker_register_long_import_member(linker, archive, &member->object);
    if (r == ZOZ_OK) r = zoz_linker_register_directive_imports(linker, &member->object);
    *changed = true;
    return r;
  }
  bool handled = false;
  zoz_result r = zoz_linker_bind_short_import(linker, record->name, &handled);
  if (r != ZOZ_OK || handled) {
    *changed |= handled;
    return r;
  }
  // A registered by-name import that only a pulled-in member calls.
  if (zoz_import_table_has_symbol(&linker->imports, record->name)) {
    *changed = true;
    return zoz_linker_import_thunk_add(linker, record->name);
  }
  r = zoz_linker_bind_default_import(linker, record->name, &handled);
  *changed |= handled;
  *found = handled;
  return r;
}

// Binds one name if it is still unresolved; one that nothing binds waits
// for the import table to grow.
static zoz_result zoz_linker_look_at(zoz_linker* linker, zoz_resolution_progress* progress, zoz_link_symbol* record,
                                     bool* changed) {
  if (record->state != ZOZ_SYMBOL_UNRESOLVED) return ZOZ_OK;
  bool found = false;
  zoz_result r = zoz_linker_bind_unresolved(linker, record, changed, &found);
  if (r != ZOZ_OK || found) return r;
  try {
    progress->waiting.push_back(record);
  } catch (const std::bad_alloc&) {
    return ZOZ_NO_MEMORY;
  }
  return ZOZ_OK;
}

// Pulls archive members in until no unresolved name finds a new one; a
// name that no member defines may then bind to an import. Each name is
// looked at once when it appears, and again only when the names imported
// grew since it found nothing, so a chain of members that each need the
// next takes time in proportion to the chain.
static zoz_result zoz_linker_resolve_archives(zoz_linker* linker) {
  zoz_resolution_progress progress{};
  zoz_result r = ZOZ_OK;
  for (bool changed = true; r == ZOZ_OK && changed;) {
    r = zoz_linker_enter_new_symbols(linker, &progress);
    if (r != ZOZ_OK) break;
    changed = false;
    // The names that found nothing, once more imports are registered.
    const u64 imports = linker->imports.symbol_map.count;
    if (imports != progress.imports) {
      std::vector<zoz_link_symbol*> waiting;
      waiting.swap(progress.waiting);
      for (u64 i = 0; i < waiting.size() && r == ZOZ_OK; ++i) r = zoz_linker_look_at(linker, &progress, waiting[i], &changed);
    }
    progress.imports = imports;
    // The names that appeared since the last pass; records made meanwhile
    // are looked at in the next.
    const u64 records = linker->symbols.records.count;
    for (; progress.records < records && r == ZOZ_OK; ++progress.records)
      r = zoz_linker_look_at(linker, &progress, zoz_link_symbols_record_at(&linker->symbols, progress.records),
                             &changed);
  }
  return r;
}

// A weak external that nothing defines takes its default definition, the
// symbol its auxiliary record names (as "__attribute__((weak))" definitions
// from gcc and clang are written).
static zoz_result zoz_linker_resolve_weak_defaults(zoz_linker* linker) {
  for (u64 o = 0; o < linker->objects.count; ++o) {
    zoz_object_file* object = zoz_linker_object_at(linker, o);
    for (u64 i = 0; i + 1 < object->symbols.count; ++i) {
      const zoz_object_symbol* symbol = zoz_object_symbol_at(object, i);
      if (symbol->storage_class != 105 || symbol->section_number != 0 || symbol->name.length == 0) continue;
      zoz_link_symbol* record = zoz_link_symbols_lookup(&linker->symbols, symbol->name);
      if (!record || record->state != ZOZ_SYMBOL_UNRESOLVED) continue;
      const zoz_object_symbol* aux = zoz_object_symbol_at(object, i + 1);
      if (aux->name.data || aux->section_number != -2) continue;  // no auxiliary record
      u64 default_index = aux->value;
      const zoz_object_symbol* fallback = zoz_object_symbol_at(object, default_index);
      if (!fallback || fallback->section_number == 0 || fallback->name.data == nullptr) continue;
      record->state = ZOZ_SYMBOL_DEFINED;
      record->object = object;
      record->symbol_index = static_cast<u32>(default_index);
      record->address = 0;
    }
  }
  return ZOZ_OK;
}

static void zoz_linker_assign_symbol_addresses(zoz_linker* linker) {
  for (u64 i = 0; i < linker->symbols.records.count; ++i) {
    zoz_link_symbol* record = zoz_link_symbols_record_at(&linker->symbols, i);
    record->address = 0;
    if (record->state != ZOZ_SYMBOL_DEFINED || !record->object) continue;
    const zoz_object_symbol* symbol = zoz_object_symbol_at(record->object, record->symbol_index);
    if (!symbol || symbol->section_number <= 0) continue;
    const zoz_section_placement* placement =
        zoz_linker_section_placement_find(&linker->image, record->object, static_cast<u32>(symbol->section_number));
    if (placement) record->address = placement->rva + symbol->value;
  }
}

static void zoz_linker_update_imported_symbols(zoz_linker* linker) {
  for (u64 i = 0; i < linker->symbols.records.count; ++i) {
    zoz_link_symbol* record = zoz_link_symbols_record_at(&linker->symbols, i);
    u32 slot = 0;
    if (zoz_linker_import_address_lookup(&linker->imports, record->name, &slot)) {
      record->state = ZOZ_SYMBOL_IMPORTED;
      record->address = slot;
    }
  }
}

static bool zoz_linker_entry_defined(const zoz_linker* linker, string_view name, u32* address) {
  if (!name.data || name.length == 0) return false;
  const zoz_link_symbol* record = zoz_link_symbols_lookup(&linker->symbols, name);
  if (!record || record->state != ZOZ_SYMBOL_DEFINED || record->address == 0) return false;
  *address = static_cast<u32>(record->address);
  return true;
}

// Why a defined entry name is no routine of the program, or null when it
// is one. A DLL's routine is reached through a thunk that jumps through
// its import slot ("__imp_" + name): the linker's own thunk, or one that
// an object defines beside the slot (an import library's member, the run
// time's thunks to KERNEL32).
static const char* zoz_linker_entry_outside_program(const zoz_linker* linker, string_view name) {
  const zoz_link_symbol* record = zoz_link_symbols_lookup(&linker->symbols, name);
  if (!record) return nullptr;
  const std::string slot = "__imp_" + std::string(name.data, name.length);
  const string_view slot_name{slot.data(), slot.size()};
  const zoz_object_symbol* beside = record->object ? zoz_object_symbol_find(record->object, &slot_name) : nullptr;
  if (record->object == linker->thunk_object || (beside && beside->section_number > 0))
    return "it is imported from a DLL";
  // The image starts by running code: a name of data or an absolute value
  // would start it where nothing executes.
  const zoz_object_symbol* symbol = record->object ? zoz_object_symbol_at(record->object, record->symbol_index) : nullptr;
  if (symbol && symbol->section_number < 0) return "it is an absolute value, not code";
  const zoz_object_section* section =
      symbol && symbol->section_number > 0 ? zoz_object_section_at(record->object, symbol->section_number - 1) : nullptr;
  if (section && zoz_linker_role_from_object_section(section) != ZOZ_ROLE_TEXT) return "it is data, not code";
  const auto outside = linker->options.entry_outside_program;
  return outside ? outside(linker->options.report_context, record->object) : nullptr;
}

// The name of an object in a message.
static const char* zoz_linker_object_label(const zoz_object_file* object) {
  return object && object->name.data && object->name.length ? object->name.data : "an unnamed object";
}

// A fault that ends the link goes to the caller's reporter, or else is
// printed in the linker's own words.
static void zoz_linker_fault(const zoz_linker* linker, const zoz_link_fault& fault) {
  if (linker->options.report_fault) return linker->options.report_fault(linker->options.report_context, &fault);
  const int length = static_cast<int>(fault.symbol.length);
  const char* name = fault.symbol.data ? fault.symbol.data : "";
  switch (fault.kind) {
    case ZOZ_FAULT_UNRESOLVED:
      // The name, then the object that needs it.
      if (fault.object)
        zoz_linker_report("unresolved symbol %.*s referenced by '%s'", length, name, zoz_linker_object_label(fault.object));
      else
        zoz_linker_report("unresolved symbol %.*s", length, name);
      return;
    case ZOZ_FAULT_DUPLICATE:
      zoz_linker_report("multiple-defined symbol %.*s in '%s' and '%s'", length, name,
                        zoz_linker_object_label(fault.object), zoz_linker_object_label(fault.other));
      return;
    case ZOZ_FAULT_NO_ENTRY:
      if (length && fault.reason)
        zoz_linker_report("entry symbol %.*s is no routine of the program: %s", length, name, fault.reason);
      else if (length)
        zoz_linker_report("entry symbol %.*s is not defined", length, name);
      else
        zoz_linker_report("no entry symbol: none of main, _start and start is defined");
      return;
    case ZOZ_FAULT_WRITE:
      zoz_linker_report("cannot write image '%s': %s", fault.path ? fault.path : "", fault.reason ? fault.reason : "");
      return;
    case ZOZ_FAULT_TOO_LARGE:
      if (fault.object)
        zoz_linker_report("image would be 4 GiB or larger with section %.*s of '%s'", length, name,
                          zoz_linker_object_label(fault.object));
      else
        zoz_linker_report("image would be 4 GiB or larger");
      return;
    case ZOZ_FAULT_BEYOND_REACH:
      if (fault.object)
        zoz_linker_report("image would be 2 GiB or larger, past what 32-bit displacements reach, with section %.*s of "
                          "'%s'",
                          length, name, zoz_linker_object_label(fault.object));
      else
        zoz_linker_report("image would be 2 GiB or larger, past what 32-bit displacements reach");
      return;
    case ZOZ_FAULT_STARTUP_ROUTINES:
      zoz_linker_report("'%s' lists routines to run before or after main in section %.*s, which nothing calls",
                        zoz_linker_object_label(fault.object), length, name);
      return;
  }
}

// An executable starts at the entry symbol asked for, or, when none was
// asked for, at main, _start or start; a missing one fails the link rather
// than starting the program at whatever code comes first. A DLL takes the
// first of all four that is defined, else entry point 0: the loader then
// calls nothing.
static zoz_result zoz_linker_select_entry(zoz_linker* linker) {
  const string_view named = linker->options.entry_symbol;
  const bool dll = options_image_is_dll(linker);
  u32 address = 0;
  if (zoz_linker_entry_defined(linker, named, &address)) {
    // A routine reached through an import slot (the thunk of a DLL's
    // routine) or one of the link step's own is no routine of the program:
    // the image would run it in place of the program.
    const char* foreign = zoz_linker_entry_outside_program(linker, named);
    if (foreign) {
      zoz_linker_fault(linker, zoz_link_fault{ZOZ_FAULT_NO_ENTRY, named, nullptr, nullptr, nullptr, foreign});
      return ZOZ_LINK_ERROR;
    }
    linker->image.entry_point = address;
    return ZOZ_OK;
  }
  if (!dll && named.data && named.length) {
    zoz_linker_fault(linker, zoz_link_fault{ZOZ_FAULT_NO_ENTRY, named, nullptr, nullptr, nullptr, nullptr});
    return ZOZ_LINK_ERROR;
  }
  for (const char* fallback : {"main", "_start", "start"}) {
    if (zoz_linker_entry_defined(linker, view_of(fallback), &address)) {
      linker->image.entry_point = address;
      return ZOZ_OK;
    }
  }
  if (!dll) {
    zoz_linker_fault(linker, zoz_link_fault{ZOZ_FAULT_NO_ENTRY, string_view{"", 0}, nullptr, nullptr, nullptr, nullptr});
    return ZOZ_LINK_ERROR;
  }
  linker->image.entry_point = 0;
  return ZOZ_OK;
}

static zoz_result zoz_linker_validate_final_symbols(const zoz_linker* linker) {
  size_t errors = 0;
  const string_view flag = linker->options.flag_symbol;
  for (u64 i = 0; i < linker->symbols.records.count; ++i) {
    const zoz_link_symbol* record = zoz_link_symbols_record_at(&linker->symbols, i);
    if (record->state != ZOZ_SYMBOL_UNRESOLVED && record->state != ZOZ_SYMBOL_MULTIPLE) continue;
    const string_view name{record->name.data ? record->name.data : "", record->name.length};
    if (record->state == ZOZ_SYMBOL_UNRESOLVED) {
      zoz_linker_fault(linker, zoz_link_fault{ZOZ_FAULT_UNRESOLVED, name, record->referrer, nullptr, nullptr, nullptr});
    } else {
      if (flag.length && sv_equal(record->name, flag)) continue;
      zoz_linker_fault(linker, zoz_link_fault{ZOZ_FAULT_DUPLICATE, name, record->object, record->clash, nullptr, nullptr});
    }
    ++errors;
  }
  if (errors == 0) return ZOZ_OK;
  // A reporter says each fault in full; the count adds nothing to it.
  if (!linker->options.report_fault) zoz_linker_report("%zu final symbol error(s)", errors);
  return ZOZ_LINK_ERROR;
}

static zoz_result zoz_linker_link_image(zoz_linker* linker);

// The sections in which compilers for this platform list routines for a
// program's start and end to call: gcc's .ctors and .dtors, with a priority
// after a '.' (.ctors.65435), and .init_array and .fini_array; and the
// grouped sections of the Windows C run time, with any group letters after
// the name (.CRT$XCU): C initializers (XI), constructors (XC), thread-local
// callbacks (XL), pre-terminators (XP) and terminators (XT), where clang's
// constructor attribute and gcc's section attribute put them. Nothing in
// an image korvex links calls them (its start code none, and it has no TLS
// directory), so a linked object whose list holds entries is refused
// instead of losing them; one of null pointers alone lists nothing.
struct zoz_startup_list {
  const char* name;
  bool grouped;      // any letters may follow the name; else only ".priority"
  const char* what;  // what the list holds, in a refusal
};

constexpr const char* kConstructors = "constructors or destructors (korvex's start code calls none)";
constexpr zoz_startup_list kStartupLists[] = {
    {".ctors", false, kConstructors},
    {".dtors", false, kConstructors},
    {".init_array", false, kConstructors},
    {".fini_array", false, kConstructors},
    {".CRT$XI", true, kConstructors},
    {".CRT$XC", true, kConstructors},
    {".CRT$XL", true, "thread-local callbacks (a korvex image has no TLS directory to call them)"},
    {".CRT$XP", true, kConstructors},
    {".CRT$XT", true, kConstructors},
};

// Whether the section holds a non-null pointer: a byte that is not zero,
// or an address a relocation puts there. The first and last entries of a
// table that start-up code walks are null sentinels (mingw's own start-up
// objects carry them), and a section of them alone lists nothing to call.
static bool zoz_linker_section_holds_entries(const zoz_object_section& section) {
  if (section.relocations.count) return true;
  const auto* bytes = static_cast<const u8*>(section.data.data);
  for (u64 i = 0; i < section.data.count; ++i)
    if (bytes[i]) return true;
  return false;
}

// The list `section` is when it holds entries, else null.
static const zoz_startup_list* zoz_linker_startup_list_of(const zoz_object_section& section) {
  if (!zoz_linker_section_holds_entries(section)) return nullptr;
  for (const zoz_startup_list& list : kStartupLists) {
    const u64 length = std::strlen(list.name);
    if (zoz_linker_internal_sv_starts_with(section.name, list.name) &&
        (list.grouped || section.name.length == length || section.name.data[length] == '.'))
      return &list;
  }
  return nullptr;
}

static zoz_result zoz_linker_refuse_startup_routines(const zoz_linker* linker) {
  for (u64 i = 0; i < linker->objects.count; ++i) {
    const zoz_object_file* object = zoz_linker_object_at(linker, i);
    for (u64 k = 0; k < object->sections.count; ++k) {
      const zoz_object_section& section = *zoz_object_section_at(object, k);
      const zoz_startup_list* list = zoz_linker_startup_list_of(section);
      if (!list) continue;
      zoz_linker_fault(linker, zoz_link_fault{ZOZ_FAULT_STARTUP_ROUTINES, section.name, object, nullptr, nullptr,
                                              list->what});
      return ZOZ_LINK_ERROR;
    }
  }
  return ZOZ_OK;
}

zoz_result zoz_linker_link_executable(zoz_linker* linker) {
  if (!linker) return ZOZ_INVALID_ARGUMENT;
  const zoz_result r = zoz_linker_link_image(linker);
  const zoz_pe_image& image = linker->image;
  if (r == ZOZ_LINK_ERROR && image.oversized_gib) {
    const zoz_object_section* section =
        image.oversized_object ? zoz_object_section_at(image.oversized_object, image.oversized_section - 1) : nullptr;
    const zoz_link_fault_kind kind = image.oversized_gib == 2 ? ZOZ_FAULT_BEYOND_REACH : ZOZ_FAULT_TOO_LARGE;
    zoz_linker_fault(linker, zoz_link_fault{kind, section ? section->name : string_view{"", 0},
                                            section ? image.oversized_object : nullptr, nullptr, nullptr, nullptr});
  }
  return r;
}

// The steps of a link, from the added objects to the image on disk.
static zoz_result zoz_linker_link_image(zoz_linker* linker) {
  zoz_result r = zoz_linker_reset_transient_state(linker);
  if (r == ZOZ_OK) r = zoz_linker_copy_output_path(linker);
  if (r != ZOZ_OK) return r;
  zoz_pe_image* image = &linker->image;
  image->image_base = linker->options.image_base ? linker->options.image_base : 0x140000000ull;
  image->subsystem = linker->options.subsystem ? linker->options.subsystem : 3;
  image->image_kind = linker->options.image_kind;
  if (linker->options.stack_reserve) image->stack_reserve = linker->options.stack_reserve;

  r = zoz_linker_add_import_thunk_object(linker);
  if (r == ZOZ_OK) r = zoz_linker_resolve_archives(linker);
  if (r == ZOZ_OK) r = zoz_linker_resolve_weak_defaults(linker);
  if (r == ZOZ_OK) r = zoz_linker_refuse_startup_routines(linker);
  if (r == ZOZ_OK) r = zoz_linker_take_export_directives(linker);
  if (r != ZOZ_OK) return r;
  u32 replace = 0;
  if (linker->imports.dlls.count) replace |= ZOZ_LAYOUT_REPLACE_IDATA;
  if (options_image_is_dll(linker) && linker->exports.count) replace |= ZOZ_LAYOUT_REPLACE_EDATA;
  r = zoz_pe_layout_sections(image, &linker->objects, replace);
  if (r != ZOZ_OK) return r;
  zoz_linker_assign_symbol_addresses(linker);
  r = zoz_linker_collect_relocations(linker);
  if (r == ZOZ_OK) r = zoz_import_table_build(&linker->imports, image);
  if (r != ZOZ_OK) return r;
  zoz_linker_update_imported_symbols(linker);
  r = zoz_linker_validate_final_symbols(linker);
  if (r == ZOZ_OK) r = zoz_linker_append_export_table(linker);
  if (r == ZOZ_OK) r = zoz_linker_select_entry(linker);
  if (r == ZOZ_OK) r = zoz_relocation_apply_all(&linker->relocations, image, &linker->symbols, &linker->imports);
  if (r == ZOZ_OK) r = zoz_pe_build_headers(image);
  if (r == ZOZ_OK) {
    const char* reason = nullptr;
    r = zoz_pe_write_file(image, nullptr, &reason);
    if (r == ZOZ_FILE_IO)
      zoz_linker_fault(linker, zoz_link_fault{ZOZ_FAULT_WRITE, string_view{"", 0}, nullptr, nullptr, image->output_path,
                                              reason ? reason : "write failed"});
  }
  if (r != ZOZ_OK || !linker->options.emit_map) return r;
  char map_path[1024];
  zoz_linker_build_map_path(image->output_path, map_path, sizeof map_path);
  return zoz_linker_write_map_file(linker, map_path);
}

}  // namespace korvex
