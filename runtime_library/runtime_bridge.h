// Bridge globals: a COFF object whose ".data" section holds zero-filled
// storage for a list of named BASIC globals, each exported under its name,
// so that separately compiled code binds to them.
#pragma once

#include "ir/ir.h"
#include "object/coff_object.h"

namespace korvex {

struct runtime_bridge_global {
  string_view name;
  ir_type type;  // kind and bit width decide the storage size
};

// Storage of one global: f32 4 bytes, f64 and ptr 8, any other kind its bit
// width / 8 and at least 1 (bool 1, i16 2).
u32 pb_bridge_global_byte_size(const ir_type* type);

// `source` points at a record whose first field is the arena to build on
// (a pipeline, an IR module, a run-time library record). `globals` holds
// runtime_bridge_global elements; those without a name are passed over.
// An empty list clears `out` and builds nothing. Globals are laid out back
// to back in list order. On failure `out` is disposed.
comp_status runtime_build_bridge_globals(comp_status* status, arena* const* source, coff_object* out,
                                         const vector* globals);

}  // namespace korvex
