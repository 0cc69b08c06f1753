/*
 * Merges the sections of parsed object files into the output sections of a 64-bit PE image, gives
 * them addresses, and writes the result as one file. All state sits in the image record: layout
 * fills its sections, and for every input section kept a placement saying where it went, which the
 * look-ups then serve. Layout ends by computing the header sizes and file positions, and writing
 * computes them again. Layout discards earlier sections, placements and directories, so whatever
 * is added to the image by hand has to come after it.
 */
#include "linker/pe_writer64.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/heap.h"

namespace korvex {

namespace {

// Raw data in the file starts and ends on multiples of this.
constexpr u64 kFileAlignment = 0x200;
// Also the address of the first section, since the headers occupy the image from RVA 0.
constexpr u64 kSectionAlignment = 0x1000;
// DOS header with e_lfanew 0x80, "PE\0\0", file header and optional header.
constexpr u64 kHeadersBeforeSectionTable = 392;
constexpr u64 kSectionHeaderSize = 40;
// SizeOfImage and every RVA are 32 bits. A reference that cannot reach its
// target fails the link where the relocation is applied.
constexpr u64 kMaxImageSize = 0x100000000ull;

}  // namespace

// The held bytes come first and the zeros follow them, so this sum is also the offset at which the
// next input section may start.
u64 zoz_linker_pe_section_size(const zoz_pe_section* section) { return section->data.count + section->zero_size; }

// An empty section reports 1, so that it still takes up address space and no two sections share an
// RVA.
u64 zoz_linker_pe_section_header_virtual_size(const zoz_pe_section* section) {
  u64 size = zoz_linker_pe_section_size(section);
  return size ? size : 1;
}

// Address space the section takes: 0x1001 bytes span 0x2000 at the default alignment, and an empty
// section spans 0x1000. An alignment of 0 means the default.
u64 zoz_linker_pe_section_virtual_span(const zoz_pe_section* section) {
  u64 alignment = section->section_alignment ? section->section_alignment : kSectionAlignment;
  return zoz_linker_internal_align_up(zoz_linker_pe_section_header_virtual_size(section), alignment);
}

// Only held bytes count, so trailing zeros cost no file space: 0x201 bytes give 0x400, while a
// section of nothing but zeros gives 0.
u64 zoz_linker_pe_section_raw_size(const zoz_pe_section* section) {
  if (section->role == ZOZ_ROLE_BSS) return 0;
  u64 alignment = section->file_alignment ? section->file_alignment : kFileAlignment;
  return zoz_linker_internal_align_up(section->data.count, alignment);
}

// Frees what a section owns, not the record itself, which lies in the sections vector or on the
// caller's stack.
static void zoz_pe_section_release(zoz_pe_section* section) {
  std::free(section->name);
  zoz_linker_internal_vector_destroy(&section->data);
}

zoz_result zoz_pe_image_init(zoz_pe_image* image, const void* target, arena* allocator) {
  if (!image) return ZOZ_INVALID_ARGUMENT;
  // Zeroed before anything can fail, so that the destroy call below meets empty fields for
  // whatever was not yet set up.
  std::memset(image, 0, sizeof *image);
  image->target = target;
  image->allocator = allocator;
  // The usual preferred base of a 64-bit Windows executable.
  image->image_base = 0x140000000ull;
  // 3 is the Windows console subsystem.
  image->subsystem = 3;
  image->stack_reserve = 0x100000;
  image->stack_commit = 0x1000;
  image->output_path = zoz_linker_internal_strdup_cstr("");
  if (!image->output_path) return ZOZ_NO_MEMORY;
  zoz_result r = zoz_linker_internal_vector_init(&image->sections, sizeof(zoz_pe_section), allocator, 0);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_init(&image->directories, sizeof(zoz_data_directory), allocator, 16);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_resize(&image->directories, 16);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_init(&image->placements, sizeof(zoz_section_placement), allocator, 0);
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_init(&image->placement_slots, sizeof(u64), allocator, 0);
  if (r != ZOZ_OK) zoz_pe_image_destroy(image);
  return r;
}

// Resets the count but keeps the vector itself for reuse. Placements still refer to the old
// sections by number afterwards, so a caller that goes on using the image must reset them too, as
// layout does.
void zoz_linker_pe_clear_sections(zoz_pe_image* image) {
  if (!image) return;
  for (u64 i = 0; i < image->sections.count; ++i) zoz_pe_section_release(zoz_pe_section_at(image, i));
  image->sections.count = 0;
}

// The sections are cleared first because each owns a name and bytes that destroying the vector of
// records would not free. The image record belongs to the caller and is left zeroed.
void zoz_pe_image_destroy(zoz_pe_image* image) {
  if (!image) return;
  zoz_linker_pe_clear_sections(image);
  std::free(image->output_path);
  zoz_linker_internal_vector_destroy(&image->sections);
  zoz_linker_internal_vector_destroy(&image->directories);
  zoz_linker_internal_vector_destroy(&image->placements);
  zoz_linker_internal_vector_destroy(&image->placement_slots);
  zoz_linker_internal_pointer_set_destroy(&image->placement_base);
  std::memset(image, 0, sizeof *image);
}

// The first section of the role wins; the ensure function keeps it to one per role. The result
// points into the sections vector, so it must not be kept across a call that may add a section.
zoz_pe_section* zoz_linker_image_find_section(zoz_pe_image* image, u32 role) {
  if (!image) return nullptr;
  for (u64 i = 0; i < image->sections.count; ++i)
    if (zoz_pe_section_at(image, i)->role == role) return zoz_pe_section_at(image, i);
  return nullptr;
}

// The cast is sound because the search only reads the image.
const zoz_pe_section* zoz_linker_image_find_section_const(const zoz_pe_image* image, u32 role) {
  return zoz_linker_image_find_section(const_cast<zoz_pe_image*>(image), role);
}

// Returns the section of this role, creating an empty one at the end of the list if there is none.
// For an existing section the name and characteristics passed in are ignored. `out` may be null,
// and it is null after a failure. A new section has virtual address 0 until someone assigns one.
zoz_result zoz_linker_image_ensure_section(zoz_pe_image* image, u32 role, const char* name, u32 characteristics,
                                           zoz_pe_section** out) {
  if (out) *out = nullptr;
  if (!image || !name) return ZOZ_INVALID_ARGUMENT;
  zoz_pe_section* existing = zoz_linker_image_find_section(image, role);
  if (existing) {
    if (out) *out = existing;
    return ZOZ_OK;
  }
  zoz_pe_section section;
  std::memset(&section, 0, sizeof section);
  section.name = zoz_linker_internal_strdup_cstr(name);
  section.role = role;
  section.characteristics = characteristics;
  section.file_alignment = kFileAlignment;
  section.section_alignment = kSectionAlignment;
  zoz_result r = section.name ? zoz_linker_internal_vector_init(&section.data, 1, image->allocator, 0) : ZOZ_NO_MEMORY;
  // The push copies the record, so from here the vector's copy owns the name and the bytes. The
  // local one is released only when this fails.
  if (r == ZOZ_OK) r = zoz_linker_internal_vector_push(&image->sections, &section);
  if (r != ZOZ_OK) {
    zoz_pe_section_release(&section);
    return r;
  }
  if (out) *out = zoz_pe_section_at(image, image->sections.count - 1);
  return ZOZ_OK;
}

// First free page after the sections that have an address: one at 0x1000 holding 0x1234 bytes
// spans 0x2000, so the answer is 0x3000. Address 0 means not placed yet and is skipped. With no
// placed section, or a null image, the result is 0x1000.
u32 zoz_linker_image_next_section_rva(const zoz_pe_image* image) {
  u64 end = kSectionAlignment;
  for (u64 i = 0; image && i < image->sections.count; ++i) {
    const zoz_pe_section* section = zoz_pe_section_at(image, i);
    if (section->virtual_address == 0) continue;
    u64 section_end = section->virtual_address + zoz_linker_pe_section_virtual_span(section);
    if (section_end > end) end = section_end;
  }
  return static_cast<u32>(zoz_linker_internal_align_up(end, kSectionAlignment));
}

// Finds the held bytes behind an RVA, for patching. All `width` bytes must lie in one section's
// data: with 0x10 bytes at 0x2000, width 4 works at 0x200C but gives null at 0x200D. Trailing
// zeros give null too, as no memory backs them. The pointer goes stale once the section's data
// grows.
u8* zoz_linker_image_rva_to_ptr(zoz_pe_image* image, u32 rva, u32 width) {
  if (!image) return nullptr;
  for (u64 i = 0; i < image->sections.count; ++i) {
    zoz_pe_section* section = zoz_pe_section_at(image, i);
    u64 start = section->virtual_address;
    // The sum is taken in 64 bits so that an RVA near 4 GiB cannot wrap round and match a low
    // section.
    if (start <= rva && static_cast<u64>(rva) + width <= start + section->data.count)
      return zoz_vector_bytes(&section->data) + (rva - start);
  }
  return nullptr;
}

// Overwrites one of the 16 data directories. Layout zeroes them all, so entries have to be set
// after it.
zoz_result zoz_linker_image_set_directory(zoz_pe_image* image, u32 index, u32 rva, u32 size) {
  if (!image || index >= 16) return ZOZ_INVALID_ARGUMENT;
  if (image->directories.count < 16) {
    zoz_result r = zoz_linker_internal_vector_resize(&image->directories, 16);
    if (r != ZOZ_OK) return r;
  }
  auto* entry = zoz_vector_at<zoz_data_directory>(&image->directories, index);
  entry->rva = rva;
  entry->size = size;
  return ZOZ_OK;
}

// Address of the code section, or of the first section when the image has no code, or 0 when it
// has no sections.
u32 zoz_linker_pe_find_base_of_code(const zoz_pe_image* image) {
  if (!image || image->sections.count == 0) return 0;
  const zoz_pe_section* code = zoz_linker_image_find_section_const(image, ZOZ_ROLE_TEXT);
  return code ? code->virtual_address : zoz_pe_section_at(image, 0)->virtual_address;
}

// Tells where an input section went, without a search through the placements. The object maps to
// the index of its first slot, and the slot holds 1 + the placement's index. With base 5, section
// 3 uses slot 7, and a 4 found there means placement 3. Null means the section was dropped or the
// object was not laid out.
const zoz_section_placement* zoz_linker_section_placement_find(const zoz_pe_image* image,
                                                               const zoz_object_file* object,
                                                               u32 input_section_number) {
  // A number beyond the object's own sections would otherwise read a slot of the next object.
  if (!image || !object || input_section_number == 0 || input_section_number > object->sections.count) return nullptr;
  u64 base = zoz_linker_internal_pointer_set_value(&image->placement_base, object, ~0ull);
  if (base == ~0ull) return nullptr;
  const u64* slot = zoz_vector_at<u64>(&image->placement_slots, base + input_section_number - 1);
  if (!slot || *slot == 0) return nullptr;
  return zoz_vector_at<zoz_section_placement>(&image->placements, *slot - 1);
}

// ---- Layout ----

u32 zoz_linker_role_from_object_section(const zoz_object_section* section) {
  if (!section) return ZOZ_ROLE_DROPPED;
  switch (section->kind) {
    case ZOZ_KIND_CODE: return ZOZ_ROLE_TEXT;
    case ZOZ_KIND_DATA: return ZOZ_ROLE_DATA;
    case ZOZ_KIND_RDATA: return ZOZ_ROLE_RDATA;
    case ZOZ_KIND_BSS: return ZOZ_ROLE_BSS;
    case ZOZ_KIND_DISCARDED: return ZOZ_ROLE_DROPPED;
    case ZOZ_KIND_IMPORT: return ZOZ_ROLE_IDATA;
    case ZOZ_KIND_RELOC: return ZOZ_ROLE_RELOC;
    default: break;
  }
  // Kinds without a role of their own are sorted by name, then by flags.
  if (zoz_linker_internal_sv_starts_with(section->name, ".edata")) return ZOZ_ROLE_EDATA;
  // Executable is tested before writable, so a section with both flags counts as code. Of the
  // rest, 0xC0000040 (writable) becomes data and 0x40000040 read-only data.
  if (section->characteristics & 0x20000000) return ZOZ_ROLE_TEXT;
  return (section->characteristics & 0x80000000) ? ZOZ_ROLE_DATA : ZOZ_ROLE_RDATA;
}

// Input sections that never reach the image: debug and directive sections,
// sections flagged for removal (such as ".llvm_addrsig"), input base
// relocations (the linker writes its own), and import or export data that a
// builder replaces.
static bool zoz_linker_section_is_dropped(const zoz_object_section* section, u32 replace_flags) {
  if (section->kind == ZOZ_KIND_DISCARDED || (section->characteristics & ZOZ_SCN_LNK_REMOVE)) return true;
  u32 role = zoz_linker_role_from_object_section(section);
  if (role == ZOZ_ROLE_DROPPED || role == ZOZ_ROLE_RELOC) return true;
  // Without its replace flag, the input's own import or export data is kept and gets an output
  // section.
  if (role == ZOZ_ROLE_IDATA && (replace_flags & ZOZ_LAYOUT_REPLACE_IDATA)) return true;
  if (role == ZOZ_ROLE_EDATA && (replace_flags & ZOZ_LAYOUT_REPLACE_EDATA)) return true;
  return false;
}

// The image is too large (`gib`: 4 or 2, as oversized_gib): the link
// fails, and the image keeps the input that makes it so for the linker's
// report: the largest input section of the output section at `index` (of
// them all when `index` is past the last), the one being placed
// (`object`'s section `number`, `length` bytes) included.
static zoz_result zoz_linker_image_over_limit(zoz_pe_image* image, u8 gib, u64 index, const zoz_object_file* object,
                                              u32 number, u64 length) {
  for (u64 i = 0; i < image->placements.count; ++i) {
    const auto* placement = zoz_vector_at<zoz_section_placement>(&image->placements, i);
    if (index < image->sections.count && placement->output_section_number - 1 != index) continue;
    // On a tie the section found first stays. With no object to start from, the first candidate is
    // taken whatever its size.
    if (object && placement->size <= length) continue;
    object = placement->object;
    number = placement->input_section_number;
    length = placement->size;
  }
  image->oversized_gib = gib;
  // Only the pointer is kept, so the object must outlive the report.
  image->oversized_object = object;
  image->oversized_section = number;
  return ZOZ_LINK_ERROR;
}

static zoz_result zoz_linker_image_too_large(zoz_pe_image* image, u64 index, const zoz_object_file* object,
                                             u32 number, u64 length) {
  return zoz_linker_image_over_limit(image, 4, index, object, number, length);
}

// Passing the section count as the index makes every placement a candidate. The error result is
// dropped here, so the caller has to fail the link itself.
void zoz_linker_image_beyond_displacement_reach(zoz_pe_image* image) {
  zoz_linker_image_over_limit(image, 2, image->sections.count, nullptr, 0, 0);
}

// Appends input section `index` of the object to its output section and
// records its placement in the slot.
static zoz_result zoz_linker_place_section(zoz_pe_image* image, zoz_object_file* object, u64 index, u64 slot) {
  // The layout calls this for sections with bytes and for empty ones first, and for sections of
  // zeros last; the zero handling below depends on that order.
  const zoz_object_section* section = zoz_object_section_at(object, index);
  u32 role = zoz_linker_role_from_object_section(section);
  zoz_pe_section* output = nullptr;
  // Import and export sections are created here on first use; the roles up to BSS already exist by
  // now.
  zoz_result r = zoz_linker_image_ensure_section(image, role, zoz_linker_internal_role_name(role),
                                                 zoz_linker_internal_section_characteristics_for_role(role), &output);
  if (r != ZOZ_OK) return r;
  if (!output) return ZOZ_LINK_ERROR;
  const u64 length = zoz_object_section_size(section);
  // Aligned relative to the output section, which starts on a 0x1000 boundary, so alignments up to
  // that hold in the image too. After 0x13 bytes, an alignment of 16 gives offset 0x20.
  u64 offset = zoz_linker_internal_align_up(zoz_linker_pe_section_size(output),
                                            section->alignment ? section->alignment : 1);
  // Tested before the output section changes, and it guarantees that offset and length fit the
  // 32-bit fields of the placement.
  if (offset + length >= kMaxImageSize)
    return zoz_linker_image_too_large(image, static_cast<u64>(output - zoz_pe_section_at(image, 0)), object,
                                      static_cast<u32>(index + 1), length);
  // Padding between runs of zeros is counted in: after 0x100 bytes, 0x30 zeros make zero_size
  // 0x30, and 8 more aligned to 0x20 start at 0x140 and make it 0x48.
  if (role == ZOZ_ROLE_BSS || section->zero_size != 0) {
    // Zeros: only the length grows. In a section with bytes this comes
    // after all of them (see the layout), so nothing is filled in. An
    // empty section takes the other path, padding included, so the zeros
    // always stay last.
    output->zero_size = offset + length - output->data.count;
  } else {
    // Pads up to the offset first, so that the appended bytes land exactly on it.
    r = zoz_linker_internal_vector_append_zeroes(&output->data, offset - output->data.count);
    if (r == ZOZ_OK) r = zoz_linker_internal_vector_append_bytes(&output->data, section->data.data, section->data.count);
    if (r != ZOZ_OK) return r;
  }
  zoz_section_placement placement;
  placement.object = object;
  placement.input_section_number = static_cast<u32>(index + 1);
  placement.output_section_number = static_cast<u32>(output - zoz_pe_section_at(image, 0) + 1);
  placement.offset = static_cast<u32>(offset);
  // Not known until every output section has its final size; layout fills it in at the end.
  placement.rva = 0;
  placement.size = static_cast<u32>(length);
  // After the push, the count is the new placement's index plus 1, just the form a slot holds,
  // with 0 left to mean not placed.
  r = zoz_linker_internal_vector_push(&image->placements, &placement);
  if (r != ZOZ_OK) return r;
  *zoz_vector_at<u64>(&image->placement_slots, slot) = image->placements.count;
  return ZOZ_OK;
}

// Can be run again on the same image, since it first drops the earlier result. After a failure the
// image is only partly laid out, though the oversized fields stay readable for the report.
zoz_result zoz_pe_layout_sections(zoz_pe_image* image, const zoz_vector* objects, u32 replace_flags) {
  if (!image || !objects) return ZOZ_INVALID_ARGUMENT;
  zoz_linker_pe_clear_sections(image);
  image->oversized_gib = 0;
  image->oversized_object = nullptr;
  image->oversized_section = 0;
  image->placements.count = 0;
  image->placement_slots.count = 0;
  zoz_linker_internal_pointer_set_destroy(&image->placement_base);
  zoz_result r = zoz_linker_internal_vector_resize(&image->directories, 16);
  if (r != ZOZ_OK) return r;
  // Old entries would point at addresses of the previous layout.
  std::memset(image->directories.data, 0, 16 * sizeof(zoz_data_directory));

  // A first pass only notes which roles occur, so that these output sections are created in role
  // order, whichever object brings them first. Import and export sections follow later, in order
  // of first use.
  bool noted[4] = {false, false, false, false};
  for (u64 o = 0; o < objects->count; ++o) {
    const zoz_object_file* object = *zoz_vector_at<zoz_object_file*>(objects, o);
    for (u64 s = 0; s < object->sections.count; ++s) {
      const zoz_object_section* section = zoz_object_section_at(object, s);
      u32 role = zoz_linker_role_from_object_section(section);
      // The role test also keeps the index within the four entries.
      if (!zoz_linker_section_is_dropped(section, replace_flags) && role <= ZOZ_ROLE_BSS) noted[role] = true;
    }
  }
  for (u32 role = 0; role <= ZOZ_ROLE_BSS; ++role) {
    if (!noted[role]) continue;
    r = zoz_linker_image_ensure_section(image, role, zoz_linker_internal_role_name(role),
                                        zoz_linker_internal_section_characteristics_for_role(role), nullptr);
    if (r != ZOZ_OK) return r;
  }

  // Sections of zeros without file data go after every section with bytes
  // in their output section, so the zeros stay a length in the header and
  // are never held or written.
  struct deferred_section {
    zoz_object_file* object;
    u64 slot;
    u64 index;
  };
  std::vector<deferred_section> zeros_only;
  for (u64 o = 0; o < objects->count; ++o) {
    zoz_object_file* object = *zoz_vector_at<zoz_object_file*>(objects, o);
    bool added = false;
    // The object's first slot is the current end of the slot list, so this has to come before the
    // resize. Objects with 3 and 2 sections get bases 0 and 3.
    r = zoz_linker_internal_pointer_set_add(&image->placement_base, object, image->placement_slots.count, &added);
    if (r != ZOZ_OK) return r;
    if (!added) continue;  // an object listed twice is laid out once
    r = zoz_linker_internal_vector_resize(&image->placement_slots, image->placement_slots.count + object->sections.count);
    if (r != ZOZ_OK) return r;
    u64 base = image->placement_slots.count - object->sections.count;
    for (u64 s = 0; s < object->sections.count; ++s) {
      const zoz_object_section* section = zoz_object_section_at(object, s);
      if (zoz_linker_section_is_dropped(section, replace_flags)) continue;
      // An entirely empty section is not deferred: it has no zeros that need to stay last.
      if (section->data.count == 0 && section->zero_size != 0) {
        // The slot is kept along with the section, since the base of its object is out of reach by
        // the time the list is worked off.
        zeros_only.push_back({object, base + s, s});
        continue;
      }
      r = zoz_linker_place_section(image, object, s, base + s);
      if (r != ZOZ_OK) return r;
    }
  }
  for (const deferred_section& d : zeros_only) {
    r = zoz_linker_place_section(image, d.object, d.index, d.slot);
    if (r != ZOZ_OK) return r;
  }

  // Each section starts on the page after the one before: sizes 0x1800 and 0x10 give addresses
  // 0x1000 and 0x3000, and leave the cursor at 0x4000.
  u64 cursor = kSectionAlignment;
  for (u64 i = 0; i < image->sections.count; ++i) {
    zoz_pe_section* section = zoz_pe_section_at(image, i);
    section->file_alignment = kFileAlignment;
    section->section_alignment = kSectionAlignment;
    cursor = zoz_linker_internal_align_up(cursor, kSectionAlignment);
    section->virtual_address = static_cast<u32>(cursor);
    cursor += zoz_linker_pe_section_virtual_span(section);
    // The section that crosses the limit is passed on, so the report names the largest input
    // within it.
    if (cursor >= kMaxImageSize) return zoz_linker_image_too_large(image, i, nullptr, 0, 0);
  }
  for (u64 i = 0; i < image->placements.count; ++i) {
    auto* placement = zoz_vector_at<zoz_section_placement>(&image->placements, i);
    // A placement at offset 0x20 of a section at 0x3000 gets RVA 0x3020.
    placement->rva = zoz_pe_section_at(image, placement->output_section_number - 1)->virtual_address + placement->offset;
  }
  return zoz_pe_build_headers(image);
}

// ---- Headers and writing ----

zoz_result zoz_pe_build_headers(zoz_pe_image* image) {
  // Assigns file positions in list order but leaves virtual addresses alone, so a section added
  // after layout must be given its address before this runs. Repeating it is harmless, as
  // everything is computed afresh.
  if (!image) return ZOZ_INVALID_ARGUMENT;
  // Three sections need 392 + 120 = 512 bytes and just fit 0x200; a fourth takes the headers to
  // 0x400.
  u64 headers = zoz_linker_internal_align_up(kHeadersBeforeSectionTable + kSectionHeaderSize * image->sections.count,
                                             kFileAlignment);
  u64 file_cursor = headers;
  u64 image_end = 0;
  for (u64 i = 0; i < image->sections.count; ++i) {
    zoz_pe_section* section = zoz_pe_section_at(image, i);
    section->file_alignment = kFileAlignment;
    section->section_alignment = kSectionAlignment;
    u64 raw = zoz_linker_pe_section_raw_size(section);
    // A section without raw data gets position 0 and takes no room in the file.
    section->pointer_to_raw_data = raw ? static_cast<u32>(file_cursor) : 0;
    file_cursor += raw;
    u64 end = section->virtual_address + zoz_linker_pe_section_virtual_span(section);
    // The highest end is kept rather than the last one, so the list need not be in address order.
    if (end > image_end) image_end = end;
  }
  // No single section is to blame here, so the report picks from all placements.
  if (file_cursor >= kMaxImageSize || image_end >= kMaxImageSize)
    return zoz_linker_image_too_large(image, image->sections.count, nullptr, 0, 0);
  image->size_of_headers = static_cast<u32>(headers);
  // With no sections the image is just its headers, rounded up to a page.
  if (image->sections.count == 0) {
    image->size_of_image = static_cast<u32>(zoz_linker_internal_align_up(headers, kSectionAlignment));
  } else {
    if (image_end < kSectionAlignment) image_end = kSectionAlignment;
    image->size_of_image = static_cast<u32>(zoz_linker_internal_align_up(image_end, kSectionAlignment));
  }
  return ZOZ_OK;
}

// Builds the whole file in memory and writes it in one go. A null path means the image's own
// output path. `reason` may be null and is set only for a file I/O error.
zoz_result zoz_pe_write_file(zoz_pe_image* image, const char* path, const char** reason) {
  if (!image) return ZOZ_INVALID_ARGUMENT;
  if (!path) path = image->output_path;
  if (!path || !*path) return ZOZ_INVALID_ARGUMENT;
  // Sections may have grown or been added since layout, which moves the file positions. Any
  // failure here is reported as a link error.
  if (zoz_pe_build_headers(image) != ZOZ_OK) return ZOZ_LINK_ERROR;

  u64 file_size = image->size_of_headers;
  u32 size_of_code = 0, size_of_initialized = 0, size_of_uninitialized = 0;
  for (u64 i = 0; i < image->sections.count; ++i) {
    const zoz_pe_section* section = zoz_pe_section_at(image, i);
    u64 raw = zoz_linker_pe_section_raw_size(section);
    if (raw && section->pointer_to_raw_data + raw > file_size) file_size = section->pointer_to_raw_data + raw;
    if (section->characteristics & 0x20) size_of_code += static_cast<u32>(raw);
    else if (section->characteristics & 0x80) size_of_uninitialized += static_cast<u32>(zoz_linker_pe_section_size(section));
    else size_of_initialized += static_cast<u32>(raw);
  }
  // Zero-filled, so header fields not set below and the padding after each section's data need no
  // writing.
  u8* file = static_cast<u8*>(heap_calloc(file_size ? file_size : 1, 1));
  if (!file) return ZOZ_NO_MEMORY;

  file[0] = 'M';
  file[1] = 'Z';
  // The DOS header's pointer to the PE signature. The file header follows at 0x84 and the optional
  // header at 0x98.
  zoz_linker_internal_write_u32(file + 0x3C, 0x80);
  std::memcpy(file + 0x80, "PE\0\0", 4);
  zoz_linker_internal_write_u16(file + 0x84, 0x8664);
  zoz_linker_internal_write_u16(file + 0x86, static_cast<u16>(image->sections.count));
  // Size of the optional header: 112 fixed bytes plus 16 directories of 8. 0x98 + 240 = 392 is
  // where the section table begins.
  zoz_linker_internal_write_u16(file + 0x94, 240);
  // The two values differ only in 0x2000, the flag that marks a DLL.
  zoz_linker_internal_write_u16(file + 0x96, image->image_kind == 1 ? 0x202E : 0x002E);
  // Marks the PE32+ format, in which the image base and the stack and heap sizes are 64 bits wide.
  zoz_linker_internal_write_u16(file + 0x98, 0x20B);
  file[0x9A] = 0;
  file[0x9B] = 1;
  zoz_linker_internal_write_u32(file + 0x9C, size_of_code);
  zoz_linker_internal_write_u32(file + 0xA0, size_of_initialized);
  zoz_linker_internal_write_u32(file + 0xA4, size_of_uninitialized);
  zoz_linker_internal_write_u32(file + 0xA8, image->entry_point);
  zoz_linker_internal_write_u32(file + 0xAC, zoz_linker_pe_find_base_of_code(image));
  zoz_linker_internal_write_u64(file + 0xB0, image->image_base);
  zoz_linker_internal_write_u32(file + 0xB8, static_cast<u32>(kSectionAlignment));
  zoz_linker_internal_write_u32(file + 0xBC, static_cast<u32>(kFileAlignment));
  zoz_linker_internal_write_u16(file + 0xC0, 6);
  zoz_linker_internal_write_u16(file + 0xC8, 6);
  zoz_linker_internal_write_u32(file + 0xD0, image->size_of_image);
  zoz_linker_internal_write_u32(file + 0xD4, image->size_of_headers);
  zoz_linker_internal_write_u16(file + 0xDC, static_cast<u16>(image->subsystem ? image->subsystem : 3));
  zoz_linker_internal_write_u64(file + 0xE0, image->stack_reserve);
  zoz_linker_internal_write_u64(file + 0xE8, image->stack_commit);
  // Heap reserve and commit are fixed, unlike the stack sizes above, which come from the image.
  zoz_linker_internal_write_u64(file + 0xF0, 0x100000);
  zoz_linker_internal_write_u64(file + 0xF8, 0x1000);
  zoz_linker_internal_write_u32(file + 0x104, 16);
  for (u32 d = 0; d < 16; ++d) {
    const zoz_data_directory* entry = zoz_pe_directory_at(image, d);
    if (!entry) continue;
    zoz_linker_internal_write_u32(file + 0x108 + 8 * d, entry->rva);
    zoz_linker_internal_write_u32(file + 0x10C + 8 * d, entry->size);
  }
  for (u64 i = 0; i < image->sections.count; ++i) {
    const zoz_pe_section* section = zoz_pe_section_at(image, i);
    u8* h = file + kHeadersBeforeSectionTable + kSectionHeaderSize * i;
    // A name of eight characters fills the field without a terminator, as the format allows; a
    // longer one is cut and a shorter one padded with zeros.
    std::strncpy(reinterpret_cast<char*>(h), section->name, 8);
    u64 raw = zoz_linker_pe_section_raw_size(section);
    // Includes the trailing zeros, which the raw size leaves out, and the loader fills the
    // difference: 0x100 bytes and 0x2000 zeros give a virtual size of 0x2100 and a raw size of
    // 0x200.
    zoz_linker_internal_write_u32(h + 8, static_cast<u32>(zoz_linker_pe_section_header_virtual_size(section)));
    zoz_linker_internal_write_u32(h + 12, section->virtual_address);
    zoz_linker_internal_write_u32(h + 16, static_cast<u32>(raw));
    zoz_linker_internal_write_u32(h + 20, section->pointer_to_raw_data);
    zoz_linker_internal_write_u32(h + 36, section->characteristics);
    if (raw && section->data.count) std::memcpy(file + section->pointer_to_raw_data, section->data.data, section->data.count);
  }
  // A default text, in case the writer fails without setting a reason.
  const char* why = "write failed";
  zoz_result r = zoz_linker_internal_write_file_binary(path, file, file_size, true, &why);
  std::free(file);
  if (r == ZOZ_FILE_IO && reason) *reason = why;
  return r;
}

}  // namespace korvex
