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
// The refusal of a value that does not fit a data directive of `width`
// bits, saying which values it takes.
const char* assembler_data_value_fault(u32 width);

// The characteristics of the section a section directive names (its
// arguments: the name, then its flags in quotes, if any). The flags are
// read as GNU as reads them: x code that executes, d data, b uninitialized
// data, r read-only, w writable (code and a section marked r are
// read-only unless marked w, any other section is writable). Without
// flags the name decides (".text" or "text" code, ".rdata" read-only data,
// ".bss" uninitialized data, any other name writable data). `fault` gets
// the refusal of flags that are none of those letters, or of a further
// argument, with `faulty` the argument it concerns; null when none.
u32 assembler_section_characteristics(const vector* directive_args, const char** fault, const asm_operand** faulty);
// The refusal of a section named again with flags that give it other
// characteristics than its first mention did.
inline constexpr const char* assembler_section_flags_changed =
    "section flags differ from those the section was first given";
// A directive argument as a message names it: a name or a quoted text by
// its characters, anything else as written.
inline string_view assembler_argument_text(const asm_operand* argument) {
  return argument->kind == ASM_OPERAND_SYMBOL ? argument->name : argument->written;
}
// Code sections pad alignment with NOP bytes instead of zeros; an
// uninitialized section can hold only zeros (the linker keeps its size,
// not its bytes).
bool assembler_section_is_code(u32 characteristics);
bool assembler_section_is_uninitialized(u32 characteristics);

}  // namespace korvex
