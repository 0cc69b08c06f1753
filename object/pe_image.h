// A minimal in-memory model of a PE32+ image: DOS header, PE signature, COFF
// file header and PE32+ optional header as fields, a list of sections with
// their bytes, and a layout step that places the sections and completes the
// header sizes. It has no writer; the linker lays out and writes its images
// with its own model.
#pragma once

#include "support/byte_buffer.h"
#include "support/vector.h"

namespace korvex {

struct pe_dos_header {
  u16 e_magic;  // 0x5A4D, "MZ"
  u16 fields[29];  // e_cblp .. e_res2: all zero
  u32 e_lfanew;  // 0x80
};
static_assert(sizeof(pe_dos_header) == 64, "DOS header keeps its file size");

struct pe_file_header {
  u16 machine;
  u16 number_of_sections;
  u32 time_date_stamp;
  u32 pointer_to_symbol_table;
  u32 number_of_symbols;
  u16 size_of_optional_header;
  u16 characteristics;
};

struct pe_data_directory {
  u32 virtual_address;
  u32 size;
};

struct pe_optional_header {
  u16 magic;  // 0x20B
  u8 major_linker_version;
  u8 minor_linker_version;
  u32 size_of_code;
  u32 size_of_initialized_data;
  u32 size_of_uninitialized_data;
  u32 address_of_entry_point;
  u32 base_of_code;
  u64 image_base;
  u32 section_alignment;
  u32 file_alignment;
  u16 major_operating_system_version;
  u16 minor_operating_system_version;
  u16 major_image_version;
  u16 minor_image_version;
  u16 major_subsystem_version;
  u16 minor_subsystem_version;
  u32 win32_version_value;
  u32 size_of_image;
  u32 size_of_headers;
  u32 check_sum;
  u16 subsystem;
  u16 dll_characteristics;
  u64 size_of_stack_reserve;
  u64 size_of_stack_commit;
  u64 size_of_heap_reserve;
  u64 size_of_heap_commit;
  u32 loader_flags;
  u32 number_of_rva_and_sizes;  // 16
  pe_data_directory data_directories[16];
};
static_assert(sizeof(pe_optional_header) == 240, "PE32+ optional header keeps its file size");

struct pe_section {
  u8 name[8];  // zero-padded, no terminator when all 8 are used
  u32 virtual_address;
  u32 virtual_size;
  u32 file_offset;
  u32 raw_data_size;
  u32 characteristics;
  byte_buffer data;
};

struct pe_image {
  korvex::arena* arena;  // section vector and section data
  pe_dos_header dos_header;
  u32 signature;  // 0x4550, "PE\0\0"
  pe_file_header file_header;
  pe_optional_header optional_header;
  u64 image_base;          // 0x140000000
  u32 section_alignment;   // 0x1000
  u32 file_alignment;      // 0x200
  u32 subsystem;           // 3, console
  u32 characteristics;     // 0x22: executable, large-address aware
  vector sections;         // pe_section
  u32 entry_point;         // relative to the image base; 0 until set
};

comp_status pe_image_init(comp_status* status, pe_image* image, arena* a);
// Appends a section named by the first 8 bytes of `name`; null on a null
// argument or allocation failure. Valid until the next section is added.
pe_section* pe_image_add_section(pe_image* image, const char* name, u32 characteristics);
// Assigns virtual addresses and file offsets and completes the headers.
comp_status pe_image_finalize(comp_status* status, pe_image* image);
void pe_image_dispose(pe_image* image);

// Rounds up to a multiple of a power-of-two alignment in 32 bits; an
// alignment of 0 leaves the value. pe_align_u32(0x10, 0x200) is 0x200.
u32 pe_align_u32(u32 value, u32 alignment);

}  // namespace korvex
