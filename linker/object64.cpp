/*
 * Turns the bytes of an x64 COFF object into sections, symbols and relocations that own their
 * memory, and provides lookups over the result. Loading from a path reads the file and hands the
 * buffer to the memory loader, which empties the object, parses into it and empties it again on
 * failure. The parse locates the string table first because names need it, then reads sections,
 * then symbols, which are checked against those sections, and tests relocations last, once both
 * lists are complete. Symbols keep their file indexes, auxiliary records included, since
 * relocations refer to them by number. A name index beside the symbol list serves lookups by name.
 */
#include "linker/object64.h"

#include <cstdlib>
#include <cstring>

#include "object/coff_object.h"

namespace korvex {

namespace {

// Sizes of the records as they lie in the file. Symbols and relocations are packed: a C++ struct
// with the same fields would be padded to 20 and 12 bytes, so records are read field by field at
// byte offsets instead of through a struct.
constexpr u64 kFileHeaderSize = 20;
constexpr u64 kSectionHeaderSize = 40;
constexpr u64 kRelocationSize = 10;
constexpr u64 kSymbolSize = 18;
constexpr u32 kScnCntCode = 0x20;
constexpr u32 kScnCntUninitialized = 0x80;
constexpr u32 kScnRelocOverflow = 0x01000000;
constexpr u32 kScnComdat = 0x1000;

// The parse of one input: its bytes and where its string table lies.
struct coff_input {
  // Borrowed, like the bytes; used only in messages, so it has to stay valid until the parse has
  // returned.
  const char* name;
  const u8* bytes;
  u64 size;
  const u8* strings;  // string table including its 4-byte size, or null
  u64 strings_size;
};

// Reports and returns the result code in one step, so that a check can end with "return
// malformed(...)" or assign it to its running result.
zoz_result malformed(const coff_input& in, const char* what) {
  zoz_linker_report("malformed object '%s': %s", in.name, what);
  return ZOZ_MALFORMED;
}

// True when length bytes from offset fit in size. Testing the offset first keeps the subtraction
// from wrapping, and no sum is formed that could overflow. With size 100, offset 90 and length 20,
// 20 <= 10 fails; offset 100 with length 0 passes.
bool range_inside(u64 offset, u64 length, u64 size) { return offset <= size && length <= size - offset; }

}  // namespace

// The order of the tests decides. The code flag wins over every name, so a ".data" section flagged
// as code is code. The uninitialised flag is looked at only after the .rdata, .xdata, .pdata and
// .data names, so it does not turn those into BSS, but it does override the names tested below it.
// Names match by prefix, so ".rdata$zz" counts as ".rdata".
u32 zoz_linker_internal_section_kind_from_name(string_view name, u32 characteristics) {
  if (zoz_linker_internal_sv_starts_with(name, ".text") || (characteristics & kScnCntCode)) return ZOZ_KIND_CODE;
  if (zoz_linker_internal_sv_starts_with(name, ".rdata") || zoz_linker_internal_sv_starts_with(name, ".xdata") ||
      zoz_linker_internal_sv_starts_with(name, ".pdata"))
    return ZOZ_KIND_RDATA;
  if (zoz_linker_internal_sv_starts_with(name, ".data")) return ZOZ_KIND_DATA;
  if (zoz_linker_internal_sv_starts_with(name, ".bss")) return ZOZ_KIND_BSS;
  if (characteristics & kScnCntUninitialized) return ZOZ_KIND_BSS;
  if (zoz_linker_internal_sv_starts_with(name, ".edata")) return ZOZ_KIND_OTHER;
  if (zoz_linker_internal_sv_starts_with(name, ".idata")) return ZOZ_KIND_IMPORT;
  if (zoz_linker_internal_sv_starts_with(name, ".reloc")) return ZOZ_KIND_RELOC;
  if (zoz_linker_internal_sv_starts_with(name, ".debug") || zoz_linker_internal_sv_starts_with(name, ".drectve"))
    return ZOZ_KIND_DISCARDED;
  return ZOZ_KIND_OTHER;
}

// Gives a string literal, which the caller must not free. Types not listed share the UNKNOWN text,
// including some that have a width in zoz_coff_reloc_width.
const char* zoz_coff_reloc_type_name(u32 type) {
  switch (type) {
    case 0: return "IMAGE_REL_AMD64_ABSOLUTE";
    case 1: return "IMAGE_REL_AMD64_ADDR64";
    case 2: return "IMAGE_REL_AMD64_ADDR32";
    case 3: return "IMAGE_REL_AMD64_ADDR32NB";
    case 4: return "IMAGE_REL_AMD64_REL32";
    case 10: return "IMAGE_REL_AMD64_SECTION";
    case 11: return "IMAGE_REL_AMD64_SECREL";
    default: return "IMAGE_REL_AMD64_UNKNOWN";
  }
}

// Number of bytes a relocation patches. Type 0 and unlisted types give 0; the bounds check on
// relocations then only requires that their offset is not beyond the section's end.
u32 zoz_coff_reloc_width(u32 type) {
  switch (type) {
    case 1: return 8;
    case 10: return 2;
    case 12: return 1;  // SECREL7
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 11:
    case 13: case 14: case 15: case 16: return 4;
    default: return 0;
  }
}

// Clears the object without releasing anything, so an object that already holds data must go
// through zoz_object_file_destroy first. The clearing also leaves the name index as an empty map
// and owns_names off.
zoz_result zoz_object_file_init(zoz_object_file* object, arena* allocator) {
  if (!object) return ZOZ_INVALID_ARGUMENT;
  std::memset(object, 0, sizeof *object);
  object->allocator = allocator;
  zoz_result r = zoz_linker_internal_vector_init(&object->sections, sizeof(zoz_object_section), allocator, 0);
  if (r != ZOZ_OK) return r;
  r = zoz_linker_internal_vector_init(&object->symbols, sizeof(zoz_object_symbol), allocator, 0);
  // The caller gets either both vectors or none.
  if (r != ZOZ_OK) zoz_linker_internal_vector_destroy(&object->sections);
  return r;
}

// Frees what a section record points to, not the record itself, which lives in the object's vector
// or on the loader's stack.
static void zoz_object_section_release(zoz_object_section* section, bool owns_names) {
  if (owns_names) std::free(const_cast<char*>(section->name.data));
  zoz_linker_internal_vector_destroy(&section->data);
  zoz_linker_internal_vector_destroy(&section->relocations);
}

// Names are freed only when the object owns them, which the loader switches on; otherwise they
// belong to whoever supplied them.
void zoz_object_file_destroy(zoz_object_file* object) {
  if (!object) return;
  bool owns = object->owns_names != 0;
  for (u64 i = 0; i < object->sections.count; ++i)
    zoz_object_section_release(zoz_object_section_at(object, i), owns);
  // The symbol names are reached through the symbol records, so this has to run before the vectors
  // are destroyed.
  if (owns) {
    std::free(const_cast<char*>(object->name.data));
    for (u64 i = 0; i < object->symbols.count; ++i)
      std::free(const_cast<char*>(zoz_object_symbol_at(object, i)->name.data));
  }
  zoz_linker_internal_vector_destroy(&object->sections);
  zoz_linker_internal_vector_destroy(&object->symbols);
  zoz_linker_internal_hashmap_destroy(&object->symbol_index);
  // Zeroed counts and pointers leave nothing to free twice, and the loader relies on being able to
  // destroy an object that is already empty.
  std::memset(object, 0, sizeof *object);
}

// ---- Names ----

static string_view zoz_linker_object_owned(char* copy) {
  return copy ? zoz_linker_internal_sv_from_cstr(copy) : zoz_linker_internal_sv_make(nullptr, 0);
}

// The bytes of an 8-byte name field up to its first NUL, as a heap copy.
static char* zoz_linker_object_copy_short_name(const u8* field) {
  // A name of exactly 8 characters fills the field and has no NUL, hence the length limit beside
  // the NUL test.
  u64 length = 0;
  while (length < 8 && field[length]) ++length;
  return zoz_linker_internal_strdup_sv(zoz_linker_internal_sv_make(reinterpret_cast<const char*>(field), length));
}

// String-table text at the offset up to a NUL or the table's end. Sets
// `inside` to false when the offset does not lie in the table.
static char* zoz_linker_object_copy_string_table_name(const u8* table, u64 table_size, u64 offset, bool* inside) {
  *inside = table && offset >= 4 && offset < table_size;
  // Still a heap string, so that a null return means only that memory ran out and the caller can
  // free the result in either case.
  if (!*inside) return zoz_linker_internal_strdup_cstr("");
  const char* text = reinterpret_cast<const char*>(table + offset);
  u64 length = 0;
  while (offset + length < table_size && text[length]) ++length;
  return zoz_linker_internal_strdup_sv(zoz_linker_internal_sv_make(text, length));
}

// A name longer than the field is written as a slash and a decimal string-table offset: "/4" is
// the first string, just after the table's 4-byte size. On a malformed result `out` still holds a
// heap string, which the caller must free.
static zoz_result zoz_linker_object_copy_section_name(const coff_input& in, const u8* field, char** out) {
  *out = nullptr;
  if (field[0] != '/') {
    *out = zoz_linker_object_copy_short_name(field);
    return *out ? ZOZ_OK : ZOZ_NO_MEMORY;
  }
  u64 offset = 0;
  // At most seven digits follow the slash, so the offset cannot exceed 9999999 or overflow. No
  // digits gives 0, which falls within the size field and so counts as outside the table.
  for (int i = 1; i < 8 && field[i] >= '0' && field[i] <= '9'; ++i) offset = offset * 10 + (field[i] - '0');
  bool inside = false;
  *out = zoz_linker_object_copy_string_table_name(in.strings, in.strings_size, offset, &inside);
  if (!*out) return ZOZ_NO_MEMORY;
  // Without a string table (an object without symbols) a long name reads as
  // empty; with one, an offset outside it is a corrupt header.
  if (!inside && in.strings) return malformed(in, "section name offset outside the string table");
  return ZOZ_OK;
}

static zoz_result zoz_linker_object_copy_symbol_name(const coff_input& in, const u8* record, char** out) {
  *out = nullptr;
  // Four zero bytes mark a long name, whose string-table offset is in the next four bytes.
  // Anything else is the start of a name stored in the record itself.
  if (zoz_linker_internal_read_u32(record) != 0) {
    *out = zoz_linker_object_copy_short_name(record);
    return *out ? ZOZ_OK : ZOZ_NO_MEMORY;
  }
  bool inside = false;
  *out = zoz_linker_object_copy_string_table_name(in.strings, in.strings_size, zoz_linker_internal_read_u32(record + 4),
                                                  &inside);
  if (!*out) return ZOZ_NO_MEMORY;
  // Stricter than for sections: a missing string table is an error here too. The heap string in
  // `out` stays with the caller.
  if (!inside) return malformed(in, "symbol name offset outside the string table");
  return ZOZ_OK;
}

// The import test must precede the storage class 2 test, or an undefined "__imp_" symbol of that
// class would come out as global. The weak class is tested before both and so wins even over that
// prefix.
static u32 zoz_linker_object_binding_from_storage_class(string_view name, i32 section_number, u32 storage_class) {
  if (storage_class == 105) return ZOZ_BIND_WEAK;
  if (section_number == 0 && zoz_linker_internal_sv_starts_with(name, "__imp_")) return ZOZ_BIND_IMPORT;
  if (storage_class == 2) return ZOZ_BIND_GLOBAL;
  return ZOZ_BIND_LOCAL;
}

// ---- Loading ----

static zoz_result zoz_linker_object_load_section(zoz_object_file* object, const coff_input& in, u64 header_offset,
                                                 u32 number) {
  const u8* h = in.bytes + header_offset;
  u32 virtual_size = zoz_linker_internal_read_u32(h + 8);
  u32 raw_size = zoz_linker_internal_read_u32(h + 16);
  u32 raw_pointer = zoz_linker_internal_read_u32(h + 20);
  u32 reloc_pointer = zoz_linker_internal_read_u32(h + 24);
  u64 reloc_count = zoz_linker_internal_read_u16(h + 32);
  u32 characteristics = zoz_linker_internal_read_u32(h + 36);

  zoz_object_section section;
  // The cleanup may run before the vectors have been initialised, so they must start out as zeros.
  std::memset(&section, 0, sizeof section);
  char* name = nullptr;
  zoz_result r = zoz_linker_object_copy_section_name(in, h, &name);
  section.name = zoz_linker_object_owned(name);
  section.characteristics = characteristics;
  section.kind = zoz_linker_internal_section_kind_from_name(section.name, characteristics);
  section.alignment = zoz_linker_internal_characteristics_alignment(characteristics);
  section.number = number;
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_init(&section.relocations, sizeof(zoz_object_relocation),
                                                       object->allocator, 0);

  // Section bytes: the raw data when the file holds it. Uninitialised data,
  // and raw data without a file position, are zeros: only their size is
  // kept, so a header claiming a huge size costs nothing here.
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_init(&section.data, 1, object->allocator, 0);
  if (r == ZOZ_OK) {
    // Both fields are needed: a size without a position describes zeros, and a position without a
    // size describes nothing.
    bool file_data = raw_size != 0 && raw_pointer != 0;
    // Tested before the kind, so even a BSS section is rejected if it claims file bytes that are
    // not there.
    if (file_data && !range_inside(raw_pointer, raw_size, in.size)) {
      r = malformed(in, "section data lies outside the file");
    } else if (section.kind == ZOZ_KIND_BSS) {
      // The raw size is preferred and the virtual size is the fallback: raw 64 and virtual 0 gives
      // 64, raw 0 and virtual 32 gives 32.
      section.zero_size = raw_size != 0 ? raw_size : virtual_size;
    } else if (!file_data) {
      section.zero_size = raw_size;
    } else {
      r = zoz_linker_internal_vector_append_bytes(&section.data, in.bytes + raw_pointer, raw_size);
    }
  }

  // Relocation records; a section flagged with relocation overflow keeps
  // the real count in the first record.
  if (r == ZOZ_OK && reloc_count != 0) {
    // Index of the first real relocation; it becomes 1 when record 0 holds the count.
    u64 first = 0;
    if (reloc_pointer == 0) {
      r = malformed(in, "section has relocations but no relocation table");
    } else if ((characteristics & kScnRelocOverflow) && reloc_count == 0xFFFF) {
      if (!range_inside(reloc_pointer, kRelocationSize, in.size)) {
        r = malformed(in, "relocation table lies outside the file");
      } else {
        reloc_count = zoz_linker_internal_read_u32(in.bytes + reloc_pointer);
        first = 1;
      }
    }
    // A stored count of 0 has to be refused here, because the subtraction in the reserve below
    // would wrap. The product cannot overflow: a 32-bit count times 10 fits in 64 bits. The range
    // check also ties the reservation to the real size of the file.
    if (r == ZOZ_OK && (reloc_count == 0 || !range_inside(reloc_pointer, reloc_count * kRelocationSize, in.size)))
      r = malformed(in, "relocation table lies outside the file");
    if (r == ZOZ_OK) r = zoz_linker_internal_vector_reserve(&section.relocations, reloc_count - first);
    for (u64 i = first; r == ZOZ_OK && i < reloc_count; ++i) {
      const u8* rec = in.bytes + reloc_pointer + i * kRelocationSize;
      zoz_object_relocation reloc;
      reloc.offset = zoz_linker_internal_read_u32(rec);
      reloc.symbol_index = zoz_linker_internal_read_u32(rec + 4);
      reloc.type = zoz_linker_internal_read_u16(rec + 8);
      // The records of this format have no addend field.
      reloc.addend = 0;
      r = zoz_linker_internal_vector_push(&section.relocations, &reloc);
    }
  }

  // A successful push hands the name and both buffers to the object, so the local record is
  // released only on failure.
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_push(&object->sections, &section);
  if (r != ZOZ_OK) zoz_object_section_release(&section, true);
  return r;
}

// Fills one vector entry for each 18-byte table record, so that a symbol's position in the vector
// equals its index in the file. The sections must already be loaded. Symbols appended before a
// failure remain in the object, for the caller to destroy.
static zoz_result zoz_linker_object_load_symbols(zoz_object_file* object, const coff_input& in, u64 table_offset,
                                                 u64 symbol_count, u64 section_count) {
  zoz_result r = zoz_linker_internal_vector_reserve(&object->symbols, symbol_count);
  if (r != ZOZ_OK) return r;
  u64 index = 0;
  while (index < symbol_count) {
    const u8* rec = in.bytes + table_offset + index * kSymbolSize;
    zoz_object_symbol symbol;
    std::memset(&symbol, 0, sizeof symbol);
    symbol.section_number = zoz_linker_internal_read_s16(rec + 12);
    symbol.type = zoz_linker_internal_read_u16(rec + 14);
    symbol.storage_class = rec[16];
    u64 aux_count = rec[17];
    symbol.value = zoz_linker_internal_read_u32(rec + 8);
    char* name = nullptr;
    r = zoz_linker_object_copy_symbol_name(in, rec, &name);
    symbol.name = zoz_linker_object_owned(name);
    // The last auxiliary record is at index + aux_count and must lie within the table. In a table
    // of 10, a symbol at 8 may have one but not two. The reads from the following record further
    // down depend on this check.
    if (r == ZOZ_OK && index + aux_count >= symbol_count)
      r = malformed(in, "auxiliary symbol records run past the symbol table");
    // Positive numbers count sections from 1; 0 is an undefined symbol, -1 an absolute one and -2
    // a debugging one.
    if (r == ZOZ_OK && (symbol.section_number < -2 || symbol.section_number > static_cast<i64>(section_count)))
      r = malformed(in, "symbol names a section that does not exist");
    if (r == ZOZ_OK && symbol.section_number > 0) {
      const zoz_object_section* section = zoz_object_section_at(object, symbol.section_number - 1);
      // A value equal to the size is accepted, so a label may mark the end of a section.
      if (symbol.value > zoz_object_section_size(section))
        r = malformed(in, "symbol value lies past the end of its section");
    }
    if (r == ZOZ_OK) {
      symbol.binding =
          zoz_linker_object_binding_from_storage_class(symbol.name, symbol.section_number, symbol.storage_class);
      r = zoz_object_symbol_append(object, &symbol);
    }
    if (r != ZOZ_OK) {
      // The name still belongs to this function here: a failed append leaves no entry for the
      // symbol in the object. After a successful append the object owns it, which is why the later
      // returns free nothing.
      std::free(name);
      return r;
    }
    // A COMDAT section's symbol carries the section's selection rule.
    if (symbol.storage_class == 3 && symbol.section_number > 0 && aux_count > 0) {
      zoz_object_section* section = zoz_object_section_at(object, symbol.section_number - 1);
      // Only the first nonzero selection counts; later symbols of the same section do not replace
      // it.
      if ((section->characteristics & kScnComdat) && section->comdat_selection == 0)
        section->comdat_selection = rec[kSymbolSize + 14];
    }
    zoz_object_symbol placeholder;
    std::memset(&placeholder, 0, sizeof placeholder);
    // Placeholders have no name, so they take up an index but never enter the name index.
    placeholder.section_number = -2;
    for (u64 a = 0; a < aux_count; ++a) {
      // A weak external's first auxiliary record names its default
      // definition; the placeholder keeps that symbol index as its value.
      placeholder.value = 0;
      if (a == 0 && symbol.storage_class == 105) {
        placeholder.value = zoz_linker_internal_read_u32(rec + kSymbolSize);
        if (placeholder.value >= symbol_count) return malformed(in, "weak external names a missing default symbol");
      }
      r = zoz_object_symbol_append(object, &placeholder);
      if (r != ZOZ_OK) return r;
    }
    // Steps over the symbol and its auxiliary records: a symbol at 5 with two of them is followed
    // by the one at 8.
    index += aux_count + 1;
  }
  return ZOZ_OK;
}

// Every relocation must patch bytes inside its own section and name a
// symbol of the object.
static zoz_result zoz_linker_object_check_relocations(zoz_object_file* object, const coff_input& in) {
  for (u64 s = 0; s < object->sections.count; ++s) {
    const zoz_object_section* section = zoz_object_section_at(object, s);
    for (u64 i = 0; i < section->relocations.count; ++i) {
      const auto* reloc = zoz_vector_at<zoz_object_relocation>(&section->relocations, i);
      if (reloc->symbol_index >= object->symbols.count)
        return malformed(in, "relocation names a symbol that does not exist");
      if (section->zero_size) return malformed(in, "section without data in the file has relocations");
      // The whole patched field has to fit, not just its first byte: 4 bytes at offset 13 of a
      // 16-byte section fail, at offset 12 they pass.
      if (!range_inside(reloc->offset, zoz_coff_reloc_width(reloc->type), section->data.count)) {
        zoz_linker_report("malformed object '%s': relocation at offset 0x%llx lies outside section '%s' (%llu bytes)",
                          in.name, static_cast<unsigned long long>(reloc->offset), section->name.data,
                          static_cast<unsigned long long>(section->data.count));
        return ZOZ_MALFORMED;
      }
    }
  }
  return ZOZ_OK;
}

// Needs at least the 20-byte file header, which the caller has checked. Fills in the string table
// of `in`, and leaves it null when there is none. On failure the object may be partly filled, and
// the caller destroys it.
static zoz_result zoz_linker_object_parse(zoz_object_file* object, coff_input& in) {
  u32 machine = zoz_linker_internal_read_u16(in.bytes);
  u64 section_count = zoz_linker_internal_read_u16(in.bytes + 2);
  object->machine = machine;
  object->time_date_stamp = zoz_linker_internal_read_u32(in.bytes + 4);
  u64 symbol_pointer = zoz_linker_internal_read_u32(in.bytes + 8);
  u64 symbol_count = zoz_linker_internal_read_u32(in.bytes + 12);
  u64 optional_size = zoz_linker_internal_read_u16(in.bytes + 16);
  // Another machine type gets its own result code and no message, which sets it apart from a
  // damaged file.
  if (machine != 0x8664) return ZOZ_LINK_ERROR;
  // A symbol numbers its section in 16 signed bits: sections past them
  // could hold nothing a symbol names.
  if (section_count > COFF_MAX_SECTIONS) {
    zoz_linker_report("object '%s' has %llu sections, more than the 32767 a symbol's section number reaches", in.name,
                      static_cast<unsigned long long>(section_count));
    return ZOZ_MALFORMED;
  }
  // The section headers follow the optional header, whose contents are skipped.
  u64 headers = kFileHeaderSize + optional_size;
  if (!range_inside(headers, kSectionHeaderSize * section_count, in.size))
    return malformed(in, "section headers run past the end of the file");

  if (symbol_count != 0) {
    if (symbol_pointer == 0 || !range_inside(symbol_pointer, symbol_count * kSymbolSize, in.size))
      return malformed(in, "symbol table lies outside the file");
    // The string table has no pointer of its own; it starts right after the last symbol record.
    u64 table = symbol_pointer + symbol_count * kSymbolSize;
    if (range_inside(table, 4, in.size)) {
      u64 table_size = zoz_linker_internal_read_u32(in.bytes + table);
      // The stored size counts its own 4 bytes, so a smaller value is treated as no table at all.
      if (table_size >= 4) {
        if (!range_inside(table, table_size, in.size)) return malformed(in, "string table runs past the end of the file");
        in.strings = in.bytes + table;
        in.strings_size = table_size;
      }
    }
  }

  for (u64 i = 0; i < section_count; ++i) {
    // Section numbers start at 1, as symbols refer to them; the vector index is one less.
    zoz_result r = zoz_linker_object_load_section(object, in, headers + i * kSectionHeaderSize, static_cast<u32>(i + 1));
    if (r != ZOZ_OK) return r;
  }
  if (symbol_count != 0) {
    zoz_result r = zoz_linker_object_load_symbols(object, in, symbol_pointer, symbol_count, section_count);
    if (r != ZOZ_OK) return r;
  }
  return zoz_linker_object_check_relocations(object, in);
}

// The object must be zeroed or initialised beforehand, because its old contents are destroyed
// first. For the same reason name and bytes must not point into that object. An invalid argument
// leaves the object untouched; a later failure leaves it empty. The bytes are needed only during
// the call.
zoz_result zoz_linker_object_load_from_memory(zoz_object_file* object, const char* name, const u8* bytes, u64 size,
                                              arena* allocator) {
  if (!object || !bytes || size < kFileHeaderSize) return ZOZ_INVALID_ARGUMENT;
  zoz_object_file_destroy(object);
  zoz_result r = zoz_object_file_init(object, allocator);
  if (r != ZOZ_OK) return r;
  // Set before the first name is stored, so that each failure path below frees the names.
  object->owns_names = 1;
  char* copy = zoz_linker_internal_strdup_cstr(name);
  if (!copy) {
    zoz_object_file_destroy(object);
    return ZOZ_NO_MEMORY;
  }
  object->name = zoz_linker_internal_sv_from_cstr(copy);
  coff_input in{copy, bytes, size, nullptr, 0};
  r = zoz_linker_object_parse(object, in);
  if (r != ZOZ_OK) zoz_object_file_destroy(object);
  return r;
}

zoz_result zoz_object_file_load(zoz_object_file* object, const char* path, arena* allocator) {
  if (!object || !path) return ZOZ_INVALID_ARGUMENT;
  u8* bytes = nullptr;
  u64 size = 0;
  zoz_result r = zoz_linker_internal_read_file_binary(path, &bytes, &size);
  if (r != ZOZ_OK) return r;
  r = zoz_linker_object_load_from_memory(object, path, bytes, size, allocator);
  // Freed whatever the result, since names and section data have been copied out.
  std::free(bytes);
  // The memory loader's code for an input under 20 bytes would blame the caller; for a file it
  // means bad contents, so it is reported and converted.
  if (r == ZOZ_INVALID_ARGUMENT) {
    zoz_linker_report("malformed object '%s': file of %llu bytes is too short for a COFF header", path,
                      static_cast<unsigned long long>(size));
    r = ZOZ_MALFORMED;
  }
  return r;
}

// Copies the record but not the name text, which the name index also borrows as its key, so the
// text must outlive the object's use of it. On failure the caller still owns the name.
zoz_result zoz_object_symbol_append(zoz_object_file* object, const zoz_object_symbol* symbol) {
  if (!object || !symbol) return ZOZ_INVALID_ARGUMENT;
  // The map stores index + 1, because its lookup returns 0 for an absent name: the symbol at index
  // 0 is stored as 1.
  const u64 index = object->symbols.count;
  zoz_result r = zoz_linker_internal_vector_push(&object->symbols, symbol);
  // The first symbol of a name keeps it: a later one (a second static of
  // that name) is found only by its index.
  if (r == ZOZ_OK && symbol->name.data && symbol->name.length &&
      !zoz_linker_internal_hashmap_find(&object->symbol_index, symbol->name))
    r = zoz_linker_internal_hashmap_insert(&object->symbol_index, symbol->name, index + 1);
  // If the push worked but the map insert failed, the new entry is dropped again, so a failed call
  // leaves the count as it was.
  if (r != ZOZ_OK && object->symbols.count > index) object->symbols.count = index;
  return r;
}

// Finds the first symbol of that name whatever its binding. The result points into the symbol
// vector, so a later append may invalidate it.
const zoz_object_symbol* zoz_object_symbol_find(const zoz_object_file* object, const string_view* name) {
  if (!object || !name || !name->data || name->length == 0) return nullptr;
  const u64 place = zoz_linker_internal_hashmap_find(&object->symbol_index, *name);
  return place ? zoz_object_symbol_at(object, place - 1) : nullptr;
}

// Scans in file order and returns the first match; further sections of the same name can be
// reached only by index.
const zoz_object_section* zoz_object_section_find(const zoz_object_file* object, const string_view* name) {
  if (!object || !name || !name->data) return nullptr;
  for (u64 i = 0; i < object->sections.count; ++i) {
    const zoz_object_section* section = zoz_object_section_at(object, i);
    if (zoz_linker_internal_sv_equals(section->name, *name)) return section;
  }
  return nullptr;
}

}  // namespace korvex
