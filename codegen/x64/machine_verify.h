// Structural checks of finished machine IR: every failure is status 8 with a
// message beginning "MIR verifier: ".
#pragma once

#include "codegen/x64/machine_ir.h"

namespace korvex {

comp_status machine_verify_module(comp_status* status, const machine_module* module);
comp_status machine_verify_function(comp_status* status, const machine_function* function);
// Every register read is written first on some path from the entry (or is
// an argument register, rsp or rbp): checked by machine_verify_function.
comp_status machine_verify_defined_reads(comp_status* status, const machine_function* function);
comp_status machine_verify_instruction_operands(comp_status* status, const machine_instruction* instr);
comp_status machine_verify_error(comp_status* status, const char* text);
// The count of the opcode table; MACHINE_OPERAND_COUNT_ANY for the reserved
// opcode, MACHINE_OPERAND_COUNT_UNKNOWN for 0 and numbers past the table.
i32 machine_expected_operand_count(u32 opcode);

}  // namespace korvex
