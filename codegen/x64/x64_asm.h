// Intel-syntax listing of finished machine IR.
#pragma once

#include <cstdio>

#include "codegen/x64/machine_ir.h"

namespace korvex {

// Declares printers that write machine IR as text, from a whole module down to one operand; only
// the two module printers return a status.
comp_status x64_asm_print_module(comp_status* status, string_view path, const machine_module* module);
comp_status x64_asm_print_module_to_fp(comp_status* status, FILE* out, const machine_module* module);
// The back end's `finished` hook passes a context first, so listing from it takes a small wrapper
// that supplies the stream.
void x64_asm_print_function(FILE* out, const machine_function* function);
void x64_asm_print_instruction(FILE* out, const machine_function* function, const machine_instruction* instr);
void x64_asm_print_operand(FILE* out, const machine_function* function, const machine_operand* operand);
void x64_asm_print_jcc(FILE* out, const machine_function* function, const machine_instruction* instr);
void x64_asm_print_setcc(FILE* out, const machine_function* function, const machine_instruction* instr);
void x64_asm_print_rbp_disp(FILE* out, i32 displacement);

const char* x64_condition_name(u32 code);
const char* x64_opcode_mnemonic(u32 opcode);
bool x64_asm_operand_is_f32(const machine_operand* operand);
const char* x64_asm_float_mnemonic(const machine_instruction* instr);
// Slot offsets are settled by x64_frame_compute: one 8-byte slot under one pushed register ends at
// rbp-16.
bool x64_asm_stack_slot_offset(const machine_function* function, u32 slot_id, i32* out);

}  // namespace korvex
