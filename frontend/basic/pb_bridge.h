// Declaration header of an IR module's writable globals: one extern line per
// global, for C code that shares them with a compiled BASIC program.
#pragma once

#include <cstdio>

#include "ir/ir.h"

namespace korvex {

// Extra globals to declare after the module's own: rows {name, IR type}.
struct pb_bridge_extra {
  vector rows;  // pb_bridge_row
};

struct pb_bridge_row {
  string_view name;
  ir_type type;
};

// Writes "<dir>/<module base name>_bridges.h" and returns its path (module
// arena copy) through *path.
comp_status pb_bridge_generate(comp_status* status, ir_module* module, const pb_bridge_extra* extra,
                               string_view output_directory, string_view* path);

// The part of a path after its last '/' or '\'.
const char* pb_bridge_basename(const char* path, u64 length);
u64 pb_bridge_basename_len(const char* path, u64 length);
// The length of a name without its last ".ext"; the whole length when there
// is no '.'.
u64 pb_bridge_strip_ext(const char* name, u64 length);
void pb_bridge_write_extern(FILE* file, string_view name, ir_type type);

}  // namespace korvex
