// Turns a parsed assembly program into an in-memory AMD64 COFF object:
// sections, section and named symbols, and relocations for every symbolic
// reference (their addends stand in the section bytes).
#pragma once

#include "assembler/encoder.h"
#include "object/coff_object.h"

namespace korvex {

struct object_builder {
  korvex::arena* arena;
};

comp_status object_builder_init(comp_status* status, object_builder* builder, arena* a);
// `encoded` (the whole-program pass's result) is accepted and not read; it may be null.
comp_status object_builder_build_coff(comp_status* status, object_builder* builder, const asm_program* program,
                                      const asm_encoded_program* encoded, coff_object* out);
void object_builder_dispose(object_builder* builder);

}  // namespace korvex
