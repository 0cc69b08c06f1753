// Whole-program encoding pass: encodes every statement of a program into one
// flat buffer, resolves references to the program's own labels in place and
// keeps the fixups of every other symbol.
#pragma once

#include "assembler/asm_parser.h"
#include "assembler/fixup.h"

namespace korvex {

// The context that the instruction encoder receives.
struct assembler_encoder {
  korvex::arena* arena;
  diagnostic_sink* sink;  // may be null: errors are then only returned as status
};

struct asm_encoded_program {
  byte_buffer code;
  fixup_table fixups;  // after a successful pass: only fixups of non-label symbols
};

comp_status assembler_encoder_init(comp_status* status, assembler_encoder* encoder, arena* a, diagnostic_sink* sink);
comp_status assembler_encode_program(comp_status* status, assembler_encoder* encoder, const asm_program* program,
                                     asm_encoded_program* out);
void assembler_encoder_dispose(assembler_encoder* encoder);

// The largest alignment a section can ask of the linker.
inline constexpr i64 assembler_max_alignment = 8192;

// What is wrong with the count of an .align directive, or null: the count
// is a power of two from 1 to assembler_max_alignment. A fault of the
// count's value itself (no power of two) says so with `names_count` set,
// and its message then goes with the count as written.
const char* assembler_alignment_fault(const asm_operand* count, bool* names_count);

// Width in bits of a data directive kind (byte 8, word 16, dword 32, qword 64).
u32 assembler_data_width(u32 directive_kind);
// The value can be stored in `width` bits (signed or unsigned reading).
bool assembler_data_value_fits(i64 value, u32 width);

// True when a section of this name holds code (".text" or "text", case ignored);
// alignment padding there is NOP bytes instead of zeros.
bool assembler_section_is_code(string_view name);
// True for ".bss" or "bss" (case ignored): an uninitialised section, which
// can hold only zeros (the linker keeps its size, not its bytes).
bool assembler_section_is_uninitialized(string_view name);

}  // namespace korvex
