// The instruction set: turns one instruction statement into machine code and
// the fixups of its symbolic operands.
#pragma once

#include <vector>

#include "assembler/encoder_emit.h"

namespace korvex {

// Empties `code` and `fixups`, then appends the encoding of exactly one
// instruction; fixup offsets are relative to the start of `code`.
comp_status assembler_encode_instruction(comp_status* status, const assembler_encoder* encoder,
                                         const asm_statement* statement, byte_buffer* code, fixup_table* fixups);

// Second opcode byte (after 0F) of a conditional jump or setcc name.
bool enc_jcc_opcode(string_view mnemonic, u8* opcode);
bool enc_setcc_opcode(string_view mnemonic, u8* opcode);

// Every mnemonic the instruction set takes, in the order of its table,
// the conditional jumps and setcc names after it.
std::vector<string_view> assembler_mnemonics();

}  // namespace korvex
