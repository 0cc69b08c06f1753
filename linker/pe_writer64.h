// The image being linked: output sections (one per role), data directories
// and header values; the layout that merges input sections into it and
// remembers where each one landed; and the PE32+ file writer.
#pragma once

#include "linker/object64.h"

namespace korvex {

struct zoz_pe_section {
  char* name;  // owned, the role's name
  u32 role;
  zoz_vector data;  // bytes; none in the uninitialised-data section
  u64 zero_size;    // length of the uninitialised-data section, whose zeros are not held
  u32 characteristics;
  u64 file_alignment;
  u64 section_alignment;
  u32 virtual_address;
  u32 pointer_to_raw_data;
};

struct zoz_data_directory {
  u32 rva;
  u32 size;
};

// Where one input section landed in the image.
struct zoz_section_placement {
  zoz_object_file* object;
  u32 input_section_number;   // 1-based in its object
  u32 output_section_number;  // 1-based in the image
  u32 offset;                 // in the output section
  u32 rva;
  u32 size;
};

struct zoz_pe_image {
  char* output_path;
  zoz_vector sections;     // zoz_pe_section, in section-table order
  zoz_vector directories;  // 16 zoz_data_directory
  u64 image_base;
  u32 entry_point;
  u32 subsystem;
  u32 image_kind;  // 1 = DLL
  u32 size_of_image;
  u32 size_of_headers;
  u64 stack_reserve;
  u64 stack_commit;
  const void* target;
  arena* allocator;
  zoz_vector placements;          // zoz_section_placement, in layout order
  zoz_vector placement_slots;     // u64 per input section: placement index + 1, or 0
  zoz_pointer_set placement_base;  // object -> index of its first slot
  // Set when the image is too large: 4 when it would reach 4 GiB, 2 when it
  // passes 2 GiB and code's 32-bit displacements cannot reach across it;
  // then the input section that makes it so, or a null object when no input
  // section does (the linker's own tables, or the sum of alignments).
  u8 oversized_gib;  // 0: within both limits
  const zoz_object_file* oversized_object;
  u32 oversized_section;  // 1-based in that object
};

// Which input roles layout leaves out because a builder replaces them.
enum : u32 {
  ZOZ_LAYOUT_REPLACE_IDATA = 1,
  ZOZ_LAYOUT_REPLACE_EDATA = 2,
};

zoz_result zoz_pe_image_init(zoz_pe_image* image, const void* target, arena* allocator);
void zoz_pe_image_destroy(zoz_pe_image* image);
void zoz_linker_pe_clear_sections(zoz_pe_image* image);

u32 zoz_linker_role_from_object_section(const zoz_object_section* section);
// Merges the sections of the objects (a vector of zoz_object_file*) into the
// image, one output section per role, and places every contribution.
zoz_result zoz_pe_layout_sections(zoz_pe_image* image, const zoz_vector* objects, u32 replace_flags);
zoz_result zoz_pe_build_headers(zoz_pe_image* image);
// Writes the image to the path (null: the image's own path). A file that
// cannot be written gives ZOZ_FILE_IO with the system's words in *reason.
zoz_result zoz_pe_write_file(zoz_pe_image* image, const char* path, const char** reason);

zoz_pe_section* zoz_linker_image_find_section(zoz_pe_image* image, u32 role);
const zoz_pe_section* zoz_linker_image_find_section_const(const zoz_pe_image* image, u32 role);
zoz_result zoz_linker_image_ensure_section(zoz_pe_image* image, u32 role, const char* name, u32 characteristics,
                                           zoz_pe_section** out);
u32 zoz_linker_image_next_section_rva(const zoz_pe_image* image);
u8* zoz_linker_image_rva_to_ptr(zoz_pe_image* image, u32 rva, u32 width);
zoz_result zoz_linker_image_set_directory(zoz_pe_image* image, u32 index, u32 rva, u32 size);
u32 zoz_linker_pe_find_base_of_code(const zoz_pe_image* image);

// The image passes 2 GiB and a 32-bit displacement cannot reach across it:
// the link fails, and the image keeps its largest input section, the one
// that makes it large, for the linker's report.
void zoz_linker_image_beyond_displacement_reach(zoz_pe_image* image);

// The placement of an input section, or null when it was not placed.
const zoz_section_placement* zoz_linker_section_placement_find(const zoz_pe_image* image,
                                                               const zoz_object_file* object,
                                                               u32 input_section_number);

// The section's length (its virtual size): its bytes or its zeros.
u64 zoz_linker_pe_section_size(const zoz_pe_section* section);
u64 zoz_linker_pe_section_header_virtual_size(const zoz_pe_section* section);
u64 zoz_linker_pe_section_virtual_span(const zoz_pe_section* section);
u64 zoz_linker_pe_section_raw_size(const zoz_pe_section* section);

inline zoz_pe_section* zoz_pe_section_at(zoz_pe_image* image, u64 index) {
  return zoz_vector_at<zoz_pe_section>(&image->sections, index);
}
inline const zoz_pe_section* zoz_pe_section_at(const zoz_pe_image* image, u64 index) {
  return zoz_vector_at<zoz_pe_section>(&image->sections, index);
}
inline const zoz_data_directory* zoz_pe_directory_at(const zoz_pe_image* image, u32 index) {
  return zoz_vector_at<zoz_data_directory>(&image->directories, index);
}

}  // namespace korvex
