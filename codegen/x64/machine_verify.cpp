#include "codegen/x64/machine_verify.h"

namespace korvex {

comp_status machine_verify_error(comp_status* status, const char* text) {
  return comp_status_fail(status, STATUS_CODEGEN, text);
}

i32 machine_expected_operand_count(u32 opcode) { return machine_op(opcode).operands; }

static bool machine_verify_is_shift(u32 opcode) {
  return opcode == MACHINE_OP_SHL || opcode == MACHINE_OP_SHR || opcode == MACHINE_OP_SAR;
}

// No x86 instruction takes two memory operands. lea and the shifts are left
// to their own checks below, which say more precisely what is wrong.
static bool machine_verify_no_mem_to_mem(u32 opcode) {
  return machine_op(opcode).operands == 2 && opcode != MACHINE_OP_LEA && !machine_verify_is_shift(opcode);
}

comp_status machine_verify_instruction_operands(comp_status* status, const machine_instruction* instr) {
  if (!instr) return machine_verify_error(status, "MIR verifier: null instruction");
  const machine_operand* op0 = machine_instruction_operand(instr, 0);
  const machine_operand* op1 = machine_instruction_operand(instr, 1);
  u32 opcode = instr->opcode;
  if (machine_opcode_writes_binary_dst(opcode) && op0 && op0->kind == MACHINE_OPERAND_IMM)
    return machine_verify_error(status, "MIR verifier: immediate destination operand");
  if (machine_verify_no_mem_to_mem(opcode) && machine_operand_is_memory_like(op0) &&
      machine_operand_is_memory_like(op1))
    return machine_verify_error(status, "MIR verifier: illegal memory-to-memory instruction");
  if (machine_verify_is_shift(opcode) && op1 &&
      op1->kind != MACHINE_OPERAND_IMM && !(op1->kind == MACHINE_OPERAND_REG && op1->value == X64_REG_RCX))
    return machine_verify_error(status, "MIR verifier: shift count must be immediate or RCX/CL");
  if ((opcode == MACHINE_OP_PUSH || opcode == MACHINE_OP_POP) && !machine_operand_is_register_like(op0))
    return machine_verify_error(status, "MIR verifier: push/pop requires register operand");
  if (opcode == MACHINE_OP_LEA && !machine_operand_is_register_like(op0))
    return machine_verify_error(status, "MIR verifier: lea destination must be a register");
  if (opcode == MACHINE_OP_JTAB && !machine_operand_is_register_like(op0))
    return machine_verify_error(status, "MIR verifier: jtab index must be a register");
  return comp_status_ok(status);
}

static comp_status machine_verify_instruction(comp_status* status, const machine_instruction* instr) {
  if (!instr) return machine_verify_error(status, "MIR verifier: null instruction");
  i32 expected = machine_expected_operand_count(instr->opcode);
  if (expected == MACHINE_OPERAND_COUNT_UNKNOWN) return machine_verify_error(status, "MIR verifier: unknown opcode");
  // imul also takes a register, a source and a factor (d = s * imm).
  bool three_operand_imul = instr->opcode == MACHINE_OP_IMUL && instr->operand_count == 3;
  if (expected != MACHINE_OPERAND_COUNT_ANY && static_cast<u64>(expected) != instr->operand_count &&
      !three_operand_imul)
    return machine_verify_error(status, "MIR verifier: invalid operand count");
  for (u64 i = 0; i < instr->operand_count; ++i) {
    const machine_operand* op = machine_instruction_operand(instr, i);
    if (!op) return machine_verify_error(status, "MIR verifier: null operand");
    if (op->kind == MACHINE_OPERAND_VREG)
      return machine_verify_error(status, "MIR verifier: virtual register survived register allocation");
    if (op->kind == MACHINE_OPERAND_MEM_INDIRECT && op->base_is_vreg)
      return machine_verify_error(status, "MIR verifier: memory operand still references virtual base register");
    if (machine_operand_has_index(op) && op->index_is_vreg)
      return machine_verify_error(status, "MIR verifier: memory operand still references virtual index register");
    if (op->kind == MACHINE_OPERAND_REG && (op->value <= 0 || op->value > X64_REG_LAST))
      return machine_verify_error(status, "MIR verifier: invalid physical register id");
    if (op->kind == MACHINE_OPERAND_REG && (op->is_xmm != 0) != (op->value >= X64_REG_XMM0))
      return machine_verify_error(status, "MIR verifier: register class does not match register id");
  }
  return machine_verify_instruction_operands(status, instr);
}

comp_status machine_verify_function(comp_status* status, const machine_function* function) {
  if (!function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "machine_verify_function");
  for (u64 b = 0; b < function->blocks.count; ++b) {
    const machine_block* block = machine_function_block(function, b);
    if (!block) return machine_verify_error(status, "MIR verifier: null basic block");
    for (u64 i = 0; i < block->instructions.count; ++i) {
      const auto* instr = vector_get<machine_instruction>(&block->instructions, i);
      KX_TRY(machine_verify_instruction(status, instr));
      u64 entries = 0;
      if (instr->opcode == MACHINE_OP_JTAB && !machine_jump_table_entries(function, instr, &entries))
        return machine_verify_error(status, "MIR verifier: jump table outside the function's labels");
    }
  }
  return comp_status_ok(status);
}

comp_status machine_verify_module(comp_status* status, const machine_module* module) {
  if (!module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "machine_verify_module");
  for (u64 i = 0; i < module->functions.count; ++i) {
    machine_function* const* function = vector_get<machine_function*>(&module->functions, i);
    KX_TRY(machine_verify_function(status, function ? *function : nullptr));
  }
  return comp_status_ok(status);
}

}  // namespace korvex
