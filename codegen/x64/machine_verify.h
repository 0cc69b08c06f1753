// Structural checks of finished machine IR: every failure is status 8 with a
// message beginning "MIR verifier: ".
#pragma once

#include "codegen/x64/machine_ir.h"

namespace korvex {

// Returned by machine_expected_operand_count for the reserved opcode (any
// count is accepted) and for unknown opcodes.
constexpr i32 MACHINE_OPERAND_COUNT_ANY = -1;
constexpr i32 MACHINE_OPERAND_COUNT_UNKNOWN = -2;

comp_status machine_verify_module(comp_status* status, const machine_module* module);
comp_status machine_verify_function(comp_status* status, const machine_function* function);
comp_status machine_verify_instruction_operands(comp_status* status, const machine_instruction* instr);
comp_status machine_verify_error(comp_status* status, const char* text);
i32 machine_expected_operand_count(u32 opcode);

}  // namespace korvex
