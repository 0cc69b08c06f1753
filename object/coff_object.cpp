/*
 * Builds a relocatable COFF object in memory and frees it again. Sections and symbols are appended
 * by value to two vectors, and their positions there serve as indices. Section names over eight
 * bytes go into the string table and leave "/offset" in the header, whereas long symbol names
 * become heap copies owned by the object. coff_object_init must run before anything is added;
 * coff_object_dispose releases the lists, the buffers and those copies.
 */
#include "object/coff_object.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/heap.h"

namespace korvex {

// A fresh table is just a size field of 4, which counts itself, so the first name added lands at
// offset 4.
comp_status coff_string_table_init(comp_status* status, coff_string_table* table, arena* a) {
  if (!table) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "coff_string_table_init");
  *table = coff_string_table{};
  KX_TRY(byte_buffer_init(status, &table->bytes, a, 32));
  return byte_buffer_append_u32(status, &table->bytes, 4);
}

// Stores the size least significant byte first whatever the host's order: 300 becomes 2C 01 00 00.
// The table must already hold its four size bytes.
static void string_table_write_size(coff_string_table* table) {
  u32 size = static_cast<u32>(table->bytes.size);
  for (int i = 0; i < 4; ++i) table->bytes.data[i] = static_cast<u8>(size >> (8 * i));
}

// The offset is the table's size before the append: adding the 11 bytes of ".debug_info" to a
// fresh table returns 4 and grows it to 16. Equal names are not merged.
u32 coff_string_table_add(coff_string_table* table, const string_view* name) {
  if (!table) return 0;
  comp_status st;
  // A table that was never initialised starts with its size field.
  if (table->bytes.size < 4) {
    table->bytes.size = 0;
    if (!comp_status_is_ok(&(st = byte_buffer_append_u32(&st, &table->bytes, 4)))) return 0;
  }
  u64 offset = table->bytes.size;
  u64 length = (name && name->data) ? name->length : 0;
  // The size field is 32 bits wide, so a table that would outgrow it is refused. Zero can mean
  // failure because the size field occupies that offset.
  if (offset + length + 1 > UINT32_MAX) return 0;
  if (length && !comp_status_is_ok(&(st = byte_buffer_append(&st, &table->bytes, name->data, length)))) {
    table->bytes.size = offset;
    return 0;
  }
  if (!comp_status_is_ok(&(st = byte_buffer_append_u8(&st, &table->bytes, 0)))) {
    table->bytes.size = offset;
    return 0;
  }
  string_table_write_size(table);
  return static_cast<u32>(offset);
}

char* coff_dup_sv(const string_view* text) {
  u64 length = (text && text->data) ? text->length : 0;
  char* copy = static_cast<char*>(heap_alloc(length + 1));
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, text->data, length);
  copy[length] = '\0';
  return copy;
}

comp_status coff_object_init(comp_status* status, coff_object* object, arena* a, u32 machine) {
  if (!object) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "coff_object_init");
  *object = coff_object{};
  object->arena = a;
  object->machine = machine;
  KX_TRY(vector_init(status, &object->sections, a, sizeof(coff_section), 8));
  KX_TRY(vector_init(status, &object->symbols, a, sizeof(coff_symbol), 16));
  return coff_string_table_init(status, &object->strings, a);
}

// Writes "/<offset>" into a section header name. The field needs no NUL, so
// offsets of up to seven digits fit; larger ones are refused.
static bool write_long_section_name(u8 name[8], u32 offset) {
  char text[16];
  int length = std::snprintf(text, sizeof text, "/%u", offset);
  if (length < 0 || length > 8) return false;
  std::memset(name, 0, 8);
  std::memcpy(name, text, static_cast<u64>(length));
  return true;
}

coff_section* coff_object_add_section(coff_object* object, const char* name, u32 characteristics) {
  if (!object || !name) return nullptr;
  coff_section section{};
  section.header.characteristics = characteristics;
  comp_status st;
  if (!comp_status_is_ok(&(st = byte_buffer_init(&st, &section.data, object->arena, 64)))) return nullptr;
  if (!comp_status_is_ok(&(st = vector_init(&st, &section.relocations, object->arena, sizeof(coff_relocation), 8)))) {
    byte_buffer_dispose(&section.data);
    return nullptr;
  }
  u64 length = std::strlen(name);
  bool named = true;
  // Exactly eight bytes still fit, as the header field needs no NUL. Longer names go to the string
  // table, where the first one in a fresh object yields "/4".
  if (length > 8) {
    string_view view{name, length};
    u64 mark = object->strings.bytes.size;
    u32 offset = coff_string_table_add(&object->strings, &view);
    named = offset != 0 && write_long_section_name(section.header.name, offset);
    if (!named && offset != 0) {
      // Take the name back out so nothing is left half-added.
      object->strings.bytes.size = mark;
      string_table_write_size(&object->strings);
    }
  } else {
    std::memcpy(section.header.name, name, length);
  }
  if (named && comp_status_is_ok(&(st = vector_push(&st, &object->sections, &section)))) {
    // The stored section now owns the buffer and relocation list, so the local's are not disposed
    // on this path.
    return vector_get<coff_section>(&object->sections, object->sections.count - 1);
  }
  byte_buffer_dispose(&section.data);
  vector_dispose(&section.relocations);
  return nullptr;
}

i32 coff_object_add_symbol(coff_object* object, coff_symbol* symbol) {
  if (!object || !symbol) return -1;
  // Keeps the returned index within i32, where a negative value means failure.
  if (object->symbols.count >= static_cast<u64>(INT32_MAX)) return -1;
  char* copy = nullptr;
  coff_symbol stored = *symbol;
  if (symbol->long_name.length && symbol->long_name.data) {
    copy = coff_dup_sv(&symbol->long_name);
    if (!copy) return -1;
    stored.long_name = string_view{copy, std::strlen(copy)};
    std::memset(stored.short_name, 0, sizeof stored.short_name);
  } else {
    // A view with a length but null data would otherwise hide the short name in coff_symbol_name.
    stored.long_name = string_view{nullptr, 0};
  }
  comp_status st;
  // The caller's record is updated only after this push succeeds, so a failure leaves it as it
  // was.
  if (!comp_status_is_ok(&(st = vector_push(&st, &object->symbols, &stored)))) {
    std::free(copy);
    return -1;
  }
  *symbol = stored;
  return static_cast<i32>(object->symbols.count - 1);
}

comp_status coff_object_set_symbol_name(comp_status* status, coff_object* object, u64 symbol_index,
                                        const string_view* name) {
  coff_symbol* symbol = object ? coff_object_symbol(object, symbol_index) : nullptr;
  if (!symbol || !name) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "coff_object_set_symbol_name");
  u64 length = name->data ? name->length : 0;
  char* copy = nullptr;
  // The copy is made before the old name is touched, so running out of memory leaves the symbol
  // unchanged.
  if (length > 8) {
    copy = coff_dup_sv(name);
    if (!copy) return comp_status_fail(status, STATUS_NO_MEMORY, "coff_object_set_symbol_name");
  }
  // The new bytes go through a local because `name` may be a view of this symbol's own name, which
  // the lines below free and overwrite.
  u8 short_name[8] = {};
  if (!copy && length) std::memcpy(short_name, name->data, length);
  if (symbol->long_name.length) std::free(const_cast<char*>(symbol->long_name.data));
  std::memcpy(symbol->short_name, short_name, 8);
  symbol->long_name = copy ? string_view{copy, std::strlen(copy)} : string_view{nullptr, 0};
  return comp_status_ok(status);
}

comp_status coff_object_add_relocation(comp_status* status, coff_object* object, u64 section_index,
                                       const coff_relocation* relocation) {
  if (!object || !relocation || section_index >= object->sections.count) {
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "coff_object_add_relocation");
  }
  coff_section* section = vector_get<coff_section>(&object->sections, section_index);
  return vector_push(status, &section->relocations, relocation);
}

coff_section* coff_object_section(coff_object* object, u64 index) {
  return object ? vector_get<coff_section>(&object->sections, index) : nullptr;
}

coff_symbol* coff_object_symbol(coff_object* object, u64 index) {
  return object ? vector_get<coff_symbol>(&object->symbols, index) : nullptr;
}

// The view borrows from the symbol: a short name points into the record itself, which may move
// when the symbol list grows. An eight-byte name has no NUL, hence the fixed bound.
string_view coff_symbol_name(const coff_symbol* symbol) {
  if (!symbol) return string_view{nullptr, 0};
  if (symbol->long_name.length) return symbol->long_name;
  u64 length = 0;
  while (length < 8 && symbol->short_name[length]) ++length;
  return string_view{reinterpret_cast<const char*>(symbol->short_name), length};
}

void coff_object_dispose(coff_object* object) {
  if (!object) return;
  for (u64 i = 0; i < object->sections.count; ++i) {
    coff_section* section = vector_get<coff_section>(&object->sections, i);
    byte_buffer_dispose(&section->data);
    vector_dispose(&section->relocations);
  }
  for (u64 i = 0; i < object->symbols.count; ++i) {
    coff_symbol* symbol = vector_get<coff_symbol>(&object->symbols, i);
    // These copies come from the heap even when the object uses an arena, so they are freed one by
    // one before the symbol list goes.
    if (symbol->long_name.length) std::free(const_cast<char*>(symbol->long_name.data));
  }
  vector_dispose(&object->sections);
  vector_dispose(&object->symbols);
  byte_buffer_dispose(&object->strings.bytes);
  *object = coff_object{};
}

}  // namespace korvex
