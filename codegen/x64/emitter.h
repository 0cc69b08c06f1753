// Machine-code emitter: encodes the machine IR of each function, after
// register allocation and frame layout, into one code buffer (the future
// ".text" section), recording a rel32 fixup for every symbol reference that
// only the linker can resolve. The jump tables of table jumps go to a buffer
// of their own (placed in ".rdata"), each entry a target's offset from its
// table, which the linker fills from a rel32 against the function.
//
// A function is encoded in one pass, each jump to a block with a rel32 field
// and each loop header padded to a whole line; then every such jump whose
// displacement fits a signed byte takes its two-byte form, each loop header
// keeps the padding it needs (see MACHINE_LOOP_LINE), the code moves back,
// and the displacements are filled in. A memory operand's displacement
// takes no byte, one or four, as it needs.
//
// Operand widths the emitter reads:
// - `load` and `store` access memory with the width of their memory operand:
//   1..8 bits a byte, 9..16 a word, 17..32 a doubleword, 0 or more than 32 a
//   quadword. A narrower `load` zero-extends into the 64-bit register, or
//   sign-extends when bit 0 of the instruction's cond is set
//   (EMITTER_LOAD_SIGN_EXTEND). A `store` writes exactly that width, from a
//   register or from an immediate (slot and base-plus-displacement memory).
// - `mov` with a memory operand is always a 64-bit access.
// - Integer arithmetic is 64-bit; an immediate must fit in a sign-extended
//   32-bit field (a wider one is refused, not truncated).
// - A float instruction is single precision when either operand has width 32;
//   a precision change between two XMM registers follows its source.
#pragma once

#include "codegen/x64/machine_ir.h"
#include "support/byte_buffer.h"

namespace korvex {

enum emitter_fixup_kind : u32 {
  EMITTER_FIXUP_REL32 = 0,     // symbol address minus the address just after the field
  EMITTER_FIXUP_ADDR32NB = 1,  // defined for the object builder's mapping; not made here
  EMITTER_FIXUP_SECTION = 2,
  EMITTER_FIXUP_SECREL = 3,
};

// Bit 0 of a `load`'s cond: sign-extend a narrower value instead of
// zero-extending it.
constexpr u32 EMITTER_LOAD_SIGN_EXTEND = 1;

// One 4-byte field that the linker must fill. In the code the field is
// always the last field of its instruction, so a rel32 with addend 0 gives
// the RIP-relative displacement. In a jump table the addend is also written
// into the field, where the object's relocation keeps it.
struct emitter_fixup {
  emitter_fixup_kind kind;  // the emitter makes only rel32
  u64 offset;          // of the field from the start of its buffer
  string_view symbol;  // NUL-terminated heap copy owned by the fixup
  i64 addend;          // 0 in the code
};

// A jump table's local symbol: its name (a heap copy owned by the record)
// and its offset in the table buffer.
struct emitter_table_symbol {
  string_view name;
  u64 offset;
};

// The per-function working lists of the emitter (emitter.cpp).
struct emitter_scratch;

struct x64_emitter {
  byte_buffer code;     // every function emitted so far, back to back
  vector fixups;        // emitter_fixup, in increasing offset order
  byte_buffer tables;   // the jump tables of those functions, 4-byte aligned
  vector table_fixups;  // emitter_fixup in `tables`: one per entry, against its function
  vector table_symbols; // emitter_table_symbol, one per table
  korvex::arena* allocator;
  // Kept from function to function so their storage is reused; freed by
  // x64_emitter_dispose.
  emitter_scratch* scratch;
};

comp_status x64_emitter_init(comp_status* status, x64_emitter* emitter, arena* allocator);

// Appends the function's code. On failure the status is 9 with a message
// naming the unsupported form (or 1 on allocation failure); the bytes of the
// instructions before the failing one may stay in the buffer, and the caller
// stops the compile.
comp_status x64_emitter_emit_function(comp_status* status, x64_emitter* emitter, const machine_function* function);

// Checks its argument; adds nothing.
comp_status x64_emitter_finalize_section(comp_status* status, x64_emitter* emitter);

void x64_emitter_dispose(x64_emitter* emitter);

// Bits that a `load` or `store` accesses for a memory operand of `width`
// bits: 8, 16, 32 or 64 (0 and anything above 32 read as 64).
u32 emitter_access_width(u32 width);

// Encoded size of one instruction of `function`, or 0 for a form that cannot
// be encoded. Exposed for the peephole passes and tests.
u32 emitter_instruction_size(const machine_function* function, const machine_instruction* instr);

}  // namespace korvex
