#include "object/coff_writer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/file_system.h"

namespace korvex {

comp_status coff_writer_init(comp_status* status, coff_writer* writer, arena* a) {
  if (!writer) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "coff_writer_init");
  writer->arena = a;
  return comp_status_ok(status);
}

void coff_writer_dispose(coff_writer* writer) {
  if (writer) writer->arena = nullptr;
}

// Rounds `value` up to a multiple of `alignment`; cw_align_u32(5, 4) is 8 and
// an alignment of 0 leaves the value.
static u64 cw_align_u32(u64 value, u32 alignment) {
  if (alignment == 0) return value;
  return (value + alignment - 1) / alignment * alignment;
}

static comp_status cw_append_padding(comp_status* status, byte_buffer* out, u64 count) {
  static const u8 zeros[8] = {};
  comp_status st = comp_status_ok(status);
  while (count && comp_status_is_ok(&st)) {
    u64 chunk = count < sizeof zeros ? count : sizeof zeros;
    st = byte_buffer_append(status, out, zeros, chunk);
    count -= chunk;
  }
  return st;
}

// Appends `name` and a NUL to the table, rewrites the size field and reports
// where the name starts.
static comp_status cw_string_append(comp_status* status, byte_buffer* table, const string_view* name, u32* offset) {
  u64 start = table->size;
  if (start + name->length + 1 > UINT32_MAX) {
    return comp_status_fail(status, STATUS_ENCODING, "coff_writer: string table too large");
  }
  KX_TRY(byte_buffer_append(status, table, name->data, name->length));
  KX_TRY(byte_buffer_append_u8(status, table, 0));
  u32 size = static_cast<u32>(table->size);
  for (int i = 0; i < 4; ++i) table->data[i] = static_cast<u8>(size >> (8 * i));
  *offset = static_cast<u32>(start);
  return comp_status_ok(status);
}

static comp_status cw_emit_relocation(comp_status* status, byte_buffer* out, const coff_relocation* r) {
  comp_status st = byte_buffer_append_u32(status, out, r->virtual_address);
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u32(status, out, r->symbol_index);
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u16(status, out, r->type);
  return st;
}

static comp_status cw_emit_symbol(comp_status* status, byte_buffer* out, const coff_symbol* s, u32 string_offset) {
  comp_status st;
  if (s->long_name.length) {
    st = byte_buffer_append_u32(status, out, 0);
    if (comp_status_is_ok(&st)) st = byte_buffer_append_u32(status, out, string_offset);
  } else {
    st = byte_buffer_append(status, out, s->short_name, 8);
  }
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u32(status, out, s->value);
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u16(status, out, static_cast<u16>(s->section_number));
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u16(status, out, s->type);
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u8(status, out, s->storage_class);
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u8(status, out, s->aux_count);
  return st;
}

static comp_status cw_emit_section_header(comp_status* status, byte_buffer* out, const coff_section_header* h) {
  comp_status st = byte_buffer_append(status, out, h->name, 8);
  const u32 fields[] = {h->virtual_size, h->virtual_address, h->size_of_raw_data, h->pointer_to_raw_data,
                        h->pointer_to_relocations, h->pointer_to_linenumbers};
  for (u32 field : fields) {
    if (comp_status_is_ok(&st)) st = byte_buffer_append_u32(status, out, field);
  }
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u16(status, out, h->number_of_relocations);
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u16(status, out, h->number_of_linenumbers);
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u32(status, out, h->characteristics);
  return st;
}

// Where a section's bytes go in the file: the section's position in the
// object and the offset its bytes start at.
namespace {
struct cw_data_place {
  u64 section;
  u64 at;
};
}  // namespace

// With `data_at`, the sections' bytes are left out and the place of each
// (in section order, sections without file bytes skipped) is noted there
// instead, for a writer that sends them to the file from where they are.
static comp_status cw_emit_all(comp_status* status, const coff_object* object, byte_buffer* out,
                               const std::vector<coff_section_header>& headers, u64 symbol_table_offset,
                               const std::vector<u32>& string_offsets, const byte_buffer* strings,
                               std::vector<cw_data_place>* data_at) {
  const u64 section_count = object->sections.count;
  const u64 symbol_count = object->symbols.count;
  comp_status st = byte_buffer_append_u16(status, out, static_cast<u16>(object->machine));
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u16(status, out, static_cast<u16>(section_count));
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u32(status, out, object->time_date_stamp);
  if (comp_status_is_ok(&st)) {
    st = byte_buffer_append_u32(status, out, symbol_count ? static_cast<u32>(symbol_table_offset) : 0);
  }
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u32(status, out, static_cast<u32>(symbol_count));
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u16(status, out, 0);
  if (comp_status_is_ok(&st)) st = byte_buffer_append_u16(status, out, 0);
  for (u64 i = 0; i < section_count && comp_status_is_ok(&st); ++i) {
    st = cw_emit_section_header(status, out, &headers[i]);
  }
  for (u64 i = 0; i < section_count && comp_status_is_ok(&st); ++i) {
    const coff_section* section = vector_get<coff_section>(&object->sections, i);
    if (coff_section_is_uninitialized(section)) continue;
    if (data_at) data_at->push_back(cw_data_place{i, out->size});
    else st = byte_buffer_append(status, out, section->data.data, section->data.size);
    if (comp_status_is_ok(&st)) st = cw_append_padding(status, out, cw_align_u32(section->data.size, 4) - section->data.size);
  }
  for (u64 i = 0; i < section_count && comp_status_is_ok(&st); ++i) {
    const coff_section* section = vector_get<coff_section>(&object->sections, i);
    const u64 count = section->relocations.count;
    u64 records = count;
    if (count >= 0xFFFF) {  // the extended count's first record
      records = count + 1;
      coff_relocation first{static_cast<u32>(records), 0, 0};
      st = cw_emit_relocation(status, out, &first);
    }
    for (u64 r = 0; r < count && comp_status_is_ok(&st); ++r) {
      st = cw_emit_relocation(status, out, vector_get<coff_relocation>(&section->relocations, r));
    }
    if (comp_status_is_ok(&st)) st = cw_append_padding(status, out, cw_align_u32(records * 10, 4) - records * 10);
  }
  for (u64 i = 0; i < symbol_count && comp_status_is_ok(&st); ++i) {
    st = cw_emit_symbol(status, out, vector_get<coff_symbol>(&object->symbols, i), string_offsets[i]);
  }
  if (comp_status_is_ok(&st)) st = byte_buffer_append(status, out, strings->data, strings->size);
  return st;
}

static comp_status cw_build(comp_status* status, coff_writer* writer, const coff_object* object, byte_buffer* out,
                            std::vector<cw_data_place>* data_at) {
  if (!object || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "coff_writer_build_object_bytes");
  const u64 section_count = object->sections.count;
  const u64 symbol_count = object->symbols.count;
  if (section_count > COFF_MAX_SECTIONS || symbol_count > UINT32_MAX) {
    return comp_status_fail(status, STATUS_ENCODING, "coff_writer: too many sections or symbols");
  }

  // Temporary string table: the object's own bytes (so "/<offset>" section
  // names stay valid), then the long symbol names.
  byte_buffer strings{};
  const byte_buffer* own = &object->strings.bytes;
  comp_status st = byte_buffer_init(status, &strings, nullptr, own->size + 64);
  if (comp_status_is_ok(&st)) {
    st = own->size >= 4 ? byte_buffer_append(status, &strings, own->data, own->size)
                        : byte_buffer_append_u32(status, &strings, 4);
  }
  if (comp_status_is_ok(&st)) st = byte_buffer_init(status, out, writer ? writer->arena : nullptr, 512);
  else *out = byte_buffer{};

  std::vector<coff_section_header> headers;
  std::vector<u32> string_offsets;
  u64 data_bytes = 0;  // the sections' bytes left out of `out`
  if (comp_status_is_ok(&st)) {
    try {
      headers.resize(section_count, coff_section_header{});
      string_offsets.resize(symbol_count, 0);
      if (data_at) data_at->reserve(section_count);
    } catch (...) {
      st = comp_status_fail(status, STATUS_NO_MEMORY, "coff_writer_write_object");
    }
  }
  for (u64 i = 0; i < symbol_count && comp_status_is_ok(&st); ++i) {
    const coff_symbol* symbol = vector_get<coff_symbol>(&object->symbols, i);
    if (symbol->long_name.length) st = cw_string_append(status, &strings, &symbol->long_name, &string_offsets[i]);
  }

  // Layout: data blocks, then relocation blocks, then the symbol table.
  u64 offset = COFF_FILE_HEADER_SIZE + COFF_SECTION_HEADER_SIZE * section_count;
  for (u64 i = 0; i < section_count && comp_status_is_ok(&st); ++i) {
    const coff_section* section = vector_get<coff_section>(&object->sections, i);
    coff_section_header* h = &headers[i];
    std::memcpy(h->name, section->header.name, 8);
    u64 size = coff_section_size(section);
    if (size > UINT32_MAX || (section->zero_size && !coff_section_is_uninitialized(section))) {
      st = comp_status_fail(status, STATUS_ENCODING, "coff_writer: section size does not fit its header");
      break;
    }
    h->size_of_raw_data = static_cast<u32>(size);
    h->characteristics = section->header.characteristics;
    if (coff_section_is_uninitialized(section)) continue;  // no bytes in the file
    h->pointer_to_raw_data = section->data.size ? static_cast<u32>(offset) : 0;
    offset += cw_align_u32(section->data.size, 4);
    if (data_at) data_bytes += section->data.size;
  }
  for (u64 i = 0; i < section_count && comp_status_is_ok(&st); ++i) {
    const coff_section* section = vector_get<coff_section>(&object->sections, i);
    coff_section_header* h = &headers[i];
    u64 count = section->relocations.count;
    // The count field has 16 bits. From 65535 relocations on, the section
    // is flagged with relocation overflow, the field reads 0xFFFF and one
    // extra first record holds the real count, that record included.
    const bool extended = count >= 0xFFFF;
    if (extended && count + 1 > UINT32_MAX) {
      st = comp_status_fail(status, STATUS_ENCODING, "coff_writer: too many relocations in a section");
      break;
    }
    // A relocation must name a symbol of this object; otherwise the file
    // would point the linker at a record that is not there.
    for (u64 r = 0; r < count && comp_status_is_ok(&st); ++r) {
      if (vector_get<coff_relocation>(&section->relocations, r)->symbol_index >= symbol_count) {
        st = comp_status_fail(status, STATUS_ENCODING, "coff_writer: relocation names a missing symbol");
      }
    }
    if (!comp_status_is_ok(&st)) break;
    const u64 records = extended ? count + 1 : count;
    h->number_of_relocations = static_cast<u16>(extended ? 0xFFFF : count);
    if (extended) h->characteristics |= COFF_SCN_LNK_NRELOC_OVFL;
    h->pointer_to_relocations = count ? static_cast<u32>(offset) : 0;
    offset += cw_align_u32(records * COFF_RELOCATION_SIZE, 4);
  }
  // Every file offset must fit the 32-bit fields.
  if (comp_status_is_ok(&st) && offset + symbol_count * COFF_SYMBOL_SIZE + strings.size > UINT32_MAX) {
    st = comp_status_fail(status, STATUS_ENCODING, "coff_writer: object larger than 4 GiB");
  }
  // The file's size is known now: one buffer of exactly that size, so no
  // byte is copied again as the buffer grows.
  if (comp_status_is_ok(&st))
    st = byte_buffer_reserve(status, out, offset + symbol_count * COFF_SYMBOL_SIZE + strings.size - data_bytes);
  if (comp_status_is_ok(&st)) {
    try {
      st = cw_emit_all(status, object, out, headers, offset, string_offsets, &strings, data_at);
    } catch (...) {
      st = comp_status_fail(status, STATUS_NO_MEMORY, "coff_writer_write_object");
    }
  }

  byte_buffer_dispose(&strings);
  if (!comp_status_is_ok(&st)) byte_buffer_dispose(out);
  return st;
}

comp_status coff_writer_build_object_bytes(comp_status* status, coff_writer* writer, const coff_object* object,
                                           byte_buffer* out) {
  return cw_build(status, writer, object, out, nullptr);
}

comp_status coff_writer_write_object_to_buffer(comp_status* status, coff_writer* writer, const coff_object* object,
                                               byte_buffer* out) {
  return coff_writer_build_object_bytes(status, writer, object, out);
}

comp_status coff_writer_write_object(comp_status* status, coff_writer* writer, const coff_object* object,
                                     const string_view* path) {
  if (!path || !path->data) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "coff_writer_write_object");
  // The file layer wants a NUL-terminated path; the caller's view may not be.
  char* terminated = coff_dup_sv(path);
  if (!terminated) return comp_status_fail(status, STATUS_NO_MEMORY, "coff_writer_write_object");
  string_view file_path{terminated, path->length};
  // Everything but the sections' bytes is built in one buffer; the
  // sections' bytes go to the file from where they are, between its pieces.
  byte_buffer frame{};
  std::vector<cw_data_place> data_at;
  comp_status st = cw_build(status, writer, object, &frame, &data_at);
  if (comp_status_is_ok(&st)) {
    std::vector<file_piece> pieces;
    u64 from = 0;
    try {
      pieces.reserve(2 * data_at.size() + 1);
      for (const cw_data_place& place : data_at) {
        const coff_section* section = vector_get<coff_section>(&object->sections, place.section);
        pieces.push_back(file_piece{frame.data + from, place.at - from});
        pieces.push_back(file_piece{section->data.data, section->data.size});
        from = place.at;
      }
      pieces.push_back(file_piece{frame.data + from, frame.size - from});
      st = file_system_write_pieces(status, &file_path, pieces.data(), pieces.size());
    } catch (...) {
      st = comp_status_fail(status, STATUS_NO_MEMORY, "coff_writer_write_object");
    }
  }
  byte_buffer_dispose(&frame);
  std::free(terminated);
  return st;
}

}  // namespace korvex
