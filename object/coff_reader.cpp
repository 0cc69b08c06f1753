/*
 * Parses the bytes of a COFF object file into a coff_object that keeps no reference to them. The
 * path variant loads the file and hands its bytes to the byte variant, which runs
 * coff_reader_fill: header, string table, sections with their relocations, then symbols. That
 * order matters, because long symbol names are looked up in the string table and relocations can
 * be renumbered only once the symbols' positions are known. A failure after the object has been
 * initialised disposes it.
 */
#include "object/coff_reader.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/file_system.h"

namespace korvex {

namespace {

// The file bytes with bounds-checked little-endian reads. Reading byte by
// byte makes the result independent of the host's byte order.
struct coff_input {
  const u8* data;
  u64 size;
};

// True when [offset, offset + length) lies inside the input; the sum is
// taken in 64 bits, so 32-bit file fields cannot wrap it.
bool coff_reader_in_bounds(const coff_input* in, u64 offset, u64 length) {
  // The first test keeps the subtraction from wrapping. With size 100 and offset 90, a length of
  // 10 passes and 11 fails.
  return offset <= in->size && length <= in->size - offset;
}

u16 coff_reader_u16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

u32 coff_reader_u32(const u8* p) {
  // Each byte is widened to u32 before the shift, since a top byte of 0x80 or more shifted by 24
  // would overflow a signed int.
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}

// Needs 40 readable bytes at `p`, which coff_reader_fill checks for the whole header array. A full
// eight-byte name ends up without a NUL.
void coff_reader_decode_section_header(const u8* p, coff_section_header* h) {
  std::memcpy(h->name, p, 8);
  h->virtual_size = coff_reader_u32(p + 8);
  h->virtual_address = coff_reader_u32(p + 12);
  h->size_of_raw_data = coff_reader_u32(p + 16);
  h->pointer_to_raw_data = coff_reader_u32(p + 20);
  h->pointer_to_relocations = coff_reader_u32(p + 24);
  h->pointer_to_linenumbers = coff_reader_u32(p + 28);
  h->number_of_relocations = coff_reader_u16(p + 32);
  h->number_of_linenumbers = coff_reader_u16(p + 34);
  h->characteristics = coff_reader_u32(p + 36);
}

// The name at `offset` in the object's string table, up to its NUL or the
// end of the table; empty when the offset does not point at a name (the
// first four bytes are the size field, not a name).
string_view coff_reader_string_at(const coff_string_table* table, u32 offset) {
  // The result is a view into the table's buffer and holds only until the table changes;
  // coff_object_add_symbol makes the lasting copy.
  const byte_buffer* t = &table->bytes;
  if (offset < 4 || offset >= t->size) return string_view{nullptr, 0};
  const char* start = reinterpret_cast<const char*>(t->data + offset);
  u64 limit = t->size - offset;
  const void* nul = std::memchr(start, 0, limit);
  u64 length = nul ? static_cast<u64>(static_cast<const char*>(nul) - start) : limit;
  return string_view{start, length};
}

// The section is built in a local and pushed last, so a failure leaves the object's list
// unchanged. Its relocations stay empty until coff_reader_read_relocations runs.
comp_status coff_reader_push_section(comp_status* status, coff_object* object, const coff_input* in,
                                     const u8* header_bytes) {
  coff_section section{};
  coff_reader_decode_section_header(header_bytes, &section.header);
  const coff_section_header* h = &section.header;
  // An uninitialised section keeps only its size: its bytes are zeros.
  u64 bytes = h->size_of_raw_data;
  if (coff_section_is_uninitialized(&section)) {
    section.zero_size = bytes;
    bytes = 0;
  }
  // Check the data's bounds before reserving its size, so a forged size
  // cannot ask for a huge allocation.
  if (bytes && !coff_reader_in_bounds(in, h->pointer_to_raw_data, bytes)) {
    return comp_status_fail(status, STATUS_REPORTED, "coff section data truncated");
  }
  KX_TRY(byte_buffer_init(status, &section.data, object->arena, bytes));
  comp_status st = vector_init(status, &section.relocations, object->arena, sizeof(coff_relocation), 0);
  if (comp_status_is_ok(&st) && bytes) {
    st = byte_buffer_append(status, &section.data, in->data + h->pointer_to_raw_data, h->size_of_raw_data);
  }
  if (comp_status_is_ok(&st) && !comp_status_is_ok(&(st = vector_push(status, &object->sections, &section)))) {
    st = comp_status_fail(status, STATUS_NO_MEMORY, "coff_reader_push_section");
  }
  if (!comp_status_is_ok(&st)) {
    byte_buffer_dispose(&section.data);
    vector_dispose(&section.relocations);
  }
  return st;
}

// `index` must name an existing section; coff_reader_fill calls this right after pushing it.
// Symbol indices are stored as the file gives them and renumbered later.
comp_status coff_reader_read_relocations(comp_status* status, coff_object* object, u64 index, const coff_input* in) {
  coff_section* section = coff_object_section(object, index);
  u64 count = section->header.number_of_relocations;
  if (count == 0) return comp_status_ok(status);
  u64 start = section->header.pointer_to_relocations;
  // More than 65535 relocations: the count field reads 0xFFFF and the first
  // record's VirtualAddress holds the real count, that record included.
  if ((section->header.characteristics & COFF_SCN_LNK_NRELOC_OVFL) && count == 0xFFFF) {
    if (!coff_reader_in_bounds(in, start, COFF_RELOCATION_SIZE)) {
      return comp_status_fail(status, STATUS_REPORTED, "truncated coff relocations");
    }
    u64 total = coff_reader_u32(in->data + start);
    if (total == 0) return comp_status_fail(status, STATUS_REPORTED, "truncated coff relocations");
    // A total of 70001 means 70000 relocations, starting ten bytes further on. A total of 0 was
    // refused above because this subtraction would wrap.
    count = total - 1;
    start += COFF_RELOCATION_SIZE;
  }
  if (!coff_reader_in_bounds(in, start, count * COFF_RELOCATION_SIZE)) {
    return comp_status_fail(status, STATUS_REPORTED, "truncated coff relocations");
  }
  comp_status st = vector_reserve(status, &section->relocations, count);
  for (u64 r = 0; r < count && comp_status_is_ok(&st); ++r) {
    const u8* p = in->data + start + r * COFF_RELOCATION_SIZE;
    coff_relocation rel{coff_reader_u32(p), coff_reader_u32(p + 4), coff_reader_u16(p + 8)};
    st = vector_push(status, &section->relocations, &rel);
  }
  return st;
}

// The table is copied whole, size field included, so offsets in symbol records and in "/offset"
// section names stay valid. A missing or malformed table becomes an empty one, and a symbol that
// then needs a long name fails in coff_reader_read_symbols.
comp_status coff_reader_read_string_table(comp_status* status, coff_object* object, const coff_input* in,
                                          u32 symbol_table, u32 symbol_count) {
  coff_string_table* strings = &object->strings;
  // Drops the size field that coff_object_init already wrote, which would otherwise shift the
  // offsets by four.
  byte_buffer_clear(&strings->bytes);
  if (symbol_table && symbol_count) {
    // The string table directly follows the symbol records: a symbol table at 1000 with 10 records
    // puts it at 1180.
    u64 p = static_cast<u64>(symbol_table) + static_cast<u64>(symbol_count) * COFF_SYMBOL_SIZE;
    if (coff_reader_in_bounds(in, p, 4)) {
      u32 size = coff_reader_u32(in->data + p);
      if (size >= 4 && coff_reader_in_bounds(in, p, size)) {
        return byte_buffer_append(status, &strings->bytes, in->data + p, size);
      }
    }
  }
  return byte_buffer_append_u32(status, &strings->bytes, 4);
}

// Fills `positions` with one entry per file record: the symbol's index in the object, or -1 for an
// auxiliary record. A symbol with one auxiliary record, followed by a second symbol, gives 0, -1,
// 1.
comp_status coff_reader_read_symbols(comp_status* status, coff_object* object, const coff_input* in,
                                     u32 symbol_table, u32 symbol_count, std::vector<i64>* positions) {
  positions->clear();
  if (!symbol_table || !symbol_count) return comp_status_ok(status);
  if (!coff_reader_in_bounds(in, symbol_table, static_cast<u64>(symbol_count) * COFF_SYMBOL_SIZE)) {
    return comp_status_fail(status, STATUS_REPORTED, "truncated coff symbols");
  }
  positions->assign(symbol_count, -1);
  for (u64 i = 0; i < symbol_count;) {
    const u8* p = in->data + symbol_table + i * COFF_SYMBOL_SIZE;
    coff_symbol symbol{};
    // Four zero bytes followed by a nonzero offset mean a string-table name. Eight zero bytes take
    // the other branch and give an empty short name.
    if (coff_reader_u32(p) == 0 && coff_reader_u32(p + 4) != 0) {
      symbol.long_name = coff_reader_string_at(&object->strings, coff_reader_u32(p + 4));
      if (symbol.long_name.length == 0) return comp_status_fail(status, STATUS_REPORTED, "invalid long symbol name");
    } else {
      std::memcpy(symbol.short_name, p, 8);
    }
    symbol.value = coff_reader_u32(p + 8);
    symbol.section_number = static_cast<i16>(coff_reader_u16(p + 12));
    symbol.type = coff_reader_u16(p + 14);
    symbol.storage_class = p[16];
    symbol.aux_count = p[17];
    // The auxiliary records must also lie inside the table: with 3 records, a symbol at index 2
    // may have none and one at index 1 at most one.
    if (i + symbol.aux_count >= symbol_count) {
      return comp_status_fail(status, STATUS_REPORTED, "coff symbol aux count exceeds table");
    }
    i32 position = coff_object_add_symbol(object, &symbol);
    if (position < 0) {
      return comp_status_fail(status, STATUS_NO_MEMORY, "coff symbol push failed");
    }
    (*positions)[i] = position;
    i += static_cast<u64>(symbol.aux_count) + 1;
  }
  return comp_status_ok(status);
}

// The header checks come before coff_object_init, so their early returns have nothing to free.
// From there on, errors travel in `st` to the single cleanup at the end.
comp_status coff_reader_fill(comp_status* status, coff_reader* reader, const coff_input* in, coff_object* out) {
  if (in->size < COFF_FILE_HEADER_SIZE) return comp_status_fail(status, STATUS_REPORTED, "truncated coff header");
  const u8* f = in->data;
  u16 machine = coff_reader_u16(f);
  u16 section_count = coff_reader_u16(f + 2);
  u32 time_date_stamp = coff_reader_u32(f + 4);
  u32 symbol_table = coff_reader_u32(f + 8);
  u32 symbol_count = coff_reader_u32(f + 12);
  // This field is the optional header's size; with it 0, the section headers start right after the
  // 20-byte file header.
  if (coff_reader_u16(f + 16) != 0) return comp_status_fail(status, STATUS_REPORTED, "object file has optional header");
  if (!coff_reader_in_bounds(in, COFF_FILE_HEADER_SIZE, static_cast<u64>(section_count) * COFF_SECTION_HEADER_SIZE)) {
    return comp_status_fail(status, STATUS_REPORTED, "truncated coff sections");
  }
  comp_status st = coff_object_init(status, out, reader->arena, machine);
  if (comp_status_is_ok(&st)) {
    out->time_date_stamp = time_date_stamp;
    st = coff_reader_read_string_table(status, out, in, symbol_table, symbol_count);
  }
  for (u64 i = 0; i < section_count && comp_status_is_ok(&st); ++i) {
    st = coff_reader_push_section(status, out, in, f + COFF_FILE_HEADER_SIZE + i * COFF_SECTION_HEADER_SIZE);
    if (comp_status_is_ok(&st)) st = coff_reader_read_relocations(status, out, i, in);
  }
  std::vector<i64> positions;
  if (comp_status_is_ok(&st)) st = coff_reader_read_symbols(status, out, in, symbol_table, symbol_count, &positions);
  // Relocations name symbols by their index in the file, which counts
  // auxiliary records; the object keeps only primary records, so each index
  // is moved to its symbol's position in the object. An index that names an
  // auxiliary record or lies past the table is malformed.
  for (u64 i = 0; i < out->sections.count && comp_status_is_ok(&st); ++i) {
    coff_section* section = vector_get<coff_section>(&out->sections, i);
    for (u64 r = 0; r < section->relocations.count; ++r) {
      coff_relocation* rel = vector_get<coff_relocation>(&section->relocations, r);
      if (rel->symbol_index >= positions.size() || positions[rel->symbol_index] < 0) {
        st = comp_status_fail(status, STATUS_REPORTED, "coff relocation symbol index out of range");
        break;
      }
      // In the 0, -1, 1 example, file index 2 becomes 1, while index 1 was refused above.
      rel->symbol_index = static_cast<u32>(positions[rel->symbol_index]);
    }
  }
  if (!comp_status_is_ok(&st)) coff_object_dispose(out);
  return st;
}

}  // namespace

comp_status coff_reader_init(comp_status* status, coff_reader* reader, arena* a) {
  if (!reader) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "coff_reader_init");
  reader->arena = a;
  return comp_status_ok(status);
}

// Forgets the arena without freeing it; objects already read hold their own pointer to it.
void coff_reader_dispose(coff_reader* reader) {
  if (reader) reader->arena = nullptr;
}

// `out` is overwritten without being disposed, so it must own nothing on entry. Null data with
// size 0 passes the argument check and fails as a truncated header.
comp_status coff_reader_read_object_from_bytes(comp_status* status, coff_reader* reader, const u8* data, u64 size,
                                               coff_object* out) {
  if (!reader || !out || (!data && size)) {
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "coff_reader_read_object");
  }
  *out = coff_object{};
  coff_input in{data, size};
  return coff_reader_fill(status, reader, &in, out);
}

comp_status coff_reader_read_object(comp_status* status, coff_reader* reader, const string_view* path,
                                    coff_object* out) {
  if (!reader || !out || !path || !path->data) {
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "coff_reader_read_object");
  }
  // The file layer wants a NUL-terminated path; the caller's view may not be.
  char* terminated = coff_dup_sv(path);
  if (!terminated) return comp_status_fail(status, STATUS_NO_MEMORY, "coff_reader_read_object");
  string_view file_path{terminated, path->length};
  file_data file{};
  comp_status st = file_system_read_all(status, &file_path, nullptr, &file);
  std::free(terminated);
  if (!comp_status_is_ok(&st)) return st;
  st = coff_reader_read_object_from_bytes(status, reader, file.data, file.size, out);
  // The object holds copies of what it needs, so the file's bytes can go whether or not parsing
  // succeeded.
  file_data_dispose(&file);
  return st;
}

}  // namespace korvex
