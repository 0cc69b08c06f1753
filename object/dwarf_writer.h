// DWARF 4 debugging information for one compiled source, added to a
// coff_object as four sections: ".debug_str", ".debug_abbrev", ".debug_line"
// and ".debug_info" (one compilation unit with its functions, their
// parameters and one 64-bit signed base type). Addresses are code offsets,
// unrelocated; references between the sections are section offsets.
#pragma once

#include "object/coff_object.h"

namespace korvex {

struct dwarf_line_row {
  u32 code_offset;  // from the start of the code section
  u32 line;         // 1-based source line
};

struct dwarf_param_info {
  string_view name;
  i32 frame_offset;  // of the parameter's slot from the frame base
};

struct dwarf_function_info {
  string_view name;
  u32 start_offset;
  u32 end_offset;
  vector params;  // dwarf_param_info, in declaration order
};

// Builds the four sections and appends them to the object. Rows must come in
// code order (a row whose offset goes backwards is refused with status 2, as
// is a function that ends before it starts).
comp_status dwarf_emit_debug_sections(comp_status* status, coff_object* object, const string_view* source_name,
                                      u32 code_size, const dwarf_line_row* rows, u64 row_count,
                                      const dwarf_function_info* functions, u64 function_count);

// LEB128 encodings: at most 10 bytes, written to `out`, the count returned.
u32 dwarf_uleb128_size(u64 value);
u32 dwarf_write_uleb128(u8* out, u64 value);
u32 dwarf_write_sleb128(u8* out, i64 value);

comp_status dwarf_append_uleb128(comp_status* status, byte_buffer* buffer, u64 value);
comp_status dwarf_append_sleb128(comp_status* status, byte_buffer* buffer, i64 value);
// Appends the text and its terminating NUL.
comp_status dwarf_append_string(comp_status* status, byte_buffer* buffer, const string_view* text);
comp_status dwarf_append_u16(comp_status* status, byte_buffer* buffer, u16 value);
comp_status dwarf_append_u32(comp_status* status, byte_buffer* buffer, u32 value);
comp_status dwarf_append_u64(comp_status* status, byte_buffer* buffer, u64 value);

// An exprloc: its ULEB128 length, then DW_OP_fbreg and the SLEB128 offset.
comp_status dwarf_write_fbreg_location(comp_status* status, byte_buffer* buffer, i32 offset);

}  // namespace korvex
