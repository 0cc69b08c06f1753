// The debug manifest: source units, procedures with their address ranges
// and the sequence points mapping code addresses to source lines, collected
// in memory and written as one JSON file for a debugger.
#pragma once

#include <cstdio>

#include "support/vector.h"

namespace korvex {

struct debug_source_unit {
  u32 id;  // position in the list plus one
  string_view path;      // not copied
  string_view language;  // not copied
};

struct debug_sequence_point {
  u32 id;  // 1-based within its procedure
  u32 source_unit;
  u32 line;
  u32 col;
  u64 rva;
};

struct debug_local_variable {
  string_view name;
  i32 frame_offset;
};

struct debug_procedure {
  string_view name;  // not copied
  u64 start_rva;
  u64 end_rva;
  u32 frame_size;
  vector locals;           // debug_local_variable; written as an empty list
  vector sequence_points;  // debug_sequence_point
};

struct debug_global_variable {
  string_view name;
  u64 rva;
};

struct debug_manifest {
  korvex::arena* arena;
  u32 version;  // always 1
  vector source_units;  // debug_source_unit
  vector procedures;    // debug_procedure
  vector globals;       // debug_global_variable; written as an empty list
};

comp_status debug_manifest_init(comp_status* status, debug_manifest* manifest, arena* a);
// The new record stays valid until the next source unit is added.
debug_source_unit* debug_manifest_add_source(debug_manifest* manifest, string_view path, string_view language);
// The new record stays valid until the next procedure is added.
debug_procedure* debug_manifest_add_procedure(debug_manifest* manifest, string_view name);
comp_status debug_manifest_add_sequence_point(comp_status* status, debug_procedure* procedure, u32 source_unit,
                                              u32 line, u32 col, u64 rva);
comp_status debug_manifest_write(comp_status* status, const debug_manifest* manifest, string_view path);
void debug_manifest_dispose(debug_manifest* manifest);

// A JSON string: quotes and backslashes escaped, a newline as \n, every
// other byte as it is.
void debug_write_string_escaped(std::FILE* file, string_view text);

}  // namespace korvex
