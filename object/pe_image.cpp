/*
 * Builds a PE32+ image model in memory: init fills in the defaults, sections are appended and
 * their buffers filled, and finalize turns the buffer sizes into addresses, file offsets and
 * header totals. Layout depends on the data sizes and on the entry point at the moment finalize
 * runs, so both must be set before it. Dispose releases the section buffers and the list.
 */
#include "object/pe_image.h"

#include <cstring>

namespace korvex {

namespace {

// 0x80 bytes up to the signature, the signature, the file header and the
// optional header.
constexpr u32 PE_HEADERS_BEFORE_SECTIONS = 0x80 + 4 + 20 + 240;  // 392
constexpr u32 PE_SECTION_HEADER_SIZE = 40;

// Clearing the lowest set bit leaves 0 only for a power of two; 0 itself is refused separately, as
// it would pass the mask test.
bool is_power_of_two(u32 value) { return value && (value & (value - 1)) == 0; }

}  // namespace

// The mask 0 - alignment clears the low bits: 0x1234 with 0x200 gives 0x1400. A value within
// alignment - 1 of 2^32 wraps, so callers check the range first.
u32 pe_align_u32(u32 value, u32 alignment) {
  if (alignment == 0) return value;
  return (value + alignment - 1) & (0u - alignment);
}

comp_status pe_image_init(comp_status* status, pe_image* image, arena* a) {
  if (!image) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pe_image_init");
  *image = pe_image{};
  image->arena = a;
  image->dos_header.e_magic = 0x5A4D;
  image->dos_header.e_lfanew = 0x80;
  image->signature = 0x4550;
  image->image_base = 0x140000000ull;
  image->section_alignment = 0x1000;
  image->file_alignment = 0x200;
  image->subsystem = 3;
  image->characteristics = 0x22;

  image->file_header.machine = 0x8664;
  image->file_header.characteristics = static_cast<u16>(image->characteristics);
  pe_optional_header* oh = &image->optional_header;
  oh->magic = 0x20B;
  oh->image_base = image->image_base;
  oh->section_alignment = image->section_alignment;
  oh->file_alignment = image->file_alignment;
  oh->subsystem = static_cast<u16>(image->subsystem);
  oh->size_of_stack_reserve = 0x100000;
  oh->size_of_stack_commit = 0x1000;
  oh->size_of_heap_reserve = 0x100000;
  oh->size_of_heap_commit = 0x1000;
  oh->number_of_rva_and_sizes = 16;
  return vector_init(status, &image->sections, a, sizeof(pe_section), 8);
}

// The record is built locally, zeroed so that short names are padded, and then pushed; the
// returned pointer leads into the vector's storage.
pe_section* pe_image_add_section(pe_image* image, const char* name, u32 characteristics) {
  if (!image || !name) return nullptr;
  pe_section section{};
  u64 length = strnlen(name, sizeof section.name);  // longer names are cut to 8 bytes
  std::memcpy(section.name, name, length);
  section.characteristics = characteristics;
  comp_status st;
  if (!comp_status_is_ok(&(st = byte_buffer_init(&st, &section.data, image->arena, 64)))) return nullptr;
  if (!comp_status_is_ok(&(st = vector_push(&st, &image->sections, &section)))) {
    // The failed push left the buffer without an owner in the list.
    byte_buffer_dispose(&section.data);
    return nullptr;
  }
  return vector_get<pe_section>(&image->sections, image->sections.count - 1);
}

comp_status pe_image_finalize(comp_status* status, pe_image* image) {
  if (!image) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pe_image_finalize");
  const u32 section_alignment = image->section_alignment;
  const u32 file_alignment = image->file_alignment;
  if (!is_power_of_two(section_alignment) || !is_power_of_two(file_alignment)) {
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pe_image_finalize: alignment is not a power of two");
  }
  const u64 count = image->sections.count;
  // The file header counts sections in 16 bits.
  if (count > 0xFFFF) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pe_image_finalize: too many sections");

  // Lay out in 64 bits so that an image over 4 GiB is refused, not wrapped.
  auto align64 = [](u64 value, u64 alignment) { return (value + alignment - 1) & ~(alignment - 1); };
  // Two sections need 392 + 80 = 472 bytes, rounded to 0x200; four need 552, rounded to 0x400.
  u64 headers = align64(PE_HEADERS_BEFORE_SECTIONS + PE_SECTION_HEADER_SIZE * count, file_alignment);
  u64 next_address = section_alignment;
  u64 next_offset = headers;
  // This pass only checks, so a refused image keeps its fields unchanged and the 32-bit sums below
  // cannot wrap.
  for (u64 i = 0; i < count; ++i) {
    const pe_section* s = vector_get<pe_section>(&image->sections, i);
    u64 size = s->data.size;
    next_address += align64(size, section_alignment);
    next_offset += align64(size, file_alignment);
    if (next_address > UINT32_MAX || next_offset > UINT32_MAX) {
      return comp_status_fail(status, STATUS_ENCODING, "pe_image_finalize: image larger than 4 GiB");
    }
  }

  image->file_header.number_of_sections = static_cast<u16>(count);
  image->file_header.size_of_optional_header = 240;
  image->optional_header.size_of_headers = static_cast<u32>(headers);
  u32 address = section_alignment;
  u32 offset = static_cast<u32>(headers);
  // Sections of 0x1234 and 0x10 bytes land at addresses 0x1000 and 0x3000 and file offsets 0x200
  // and 0x1600, giving an image size of 0x4000. The virtual size stays unrounded; the raw size is
  // padded.
  for (u64 i = 0; i < count; ++i) {
    pe_section* s = vector_get<pe_section>(&image->sections, i);
    s->virtual_size = static_cast<u32>(s->data.size);
    s->raw_data_size = pe_align_u32(s->virtual_size, file_alignment);
    s->virtual_address = address;
    s->file_offset = offset;
    address += pe_align_u32(s->virtual_size, section_alignment);
    offset += s->raw_data_size;
  }
  image->optional_header.size_of_image = address;
  image->optional_header.address_of_entry_point = image->entry_point;
  image->optional_header.base_of_code = count ? vector_get<pe_section>(&image->sections, 0)->virtual_address : 0;
  return comp_status_ok(status);
}

void pe_image_dispose(pe_image* image) {
  if (!image) return;
  // Buffers go first, since the records that hold them live in the vector.
  for (u64 i = 0; i < image->sections.count; ++i) byte_buffer_dispose(&vector_get<pe_section>(&image->sections, i)->data);
  vector_dispose(&image->sections);
  *image = pe_image{};
}

}  // namespace korvex
