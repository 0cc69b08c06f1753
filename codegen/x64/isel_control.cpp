// Selection of parameters, calls, branches and returns (Windows x64).
#include <vector>

#include "codegen/x64/isel_internal.h"

namespace korvex {

static comp_status select_arg(comp_status* status, isel_context* c, const ir_instruction* instr) {
  u32 index = 0;
  const ir_operand* op = ir_instruction_operand_at(instr, 0);
  if (op && op->kind == IR_OPERAND_VALUE && op->value.kind == IR_VALUE_CONST_INT)
    index = static_cast<u32>(ir_value_const_int(&op->value));
  machine_operand r;
  if (index < c->state->parameters.size()) {
    r = c->state->parameters[index];
  } else {
    // A parameter the function's list does not name: read its stack cell.
    r = isel_new_vreg_for(c, &instr->result_type);
    machine_operand cell = machine_operand_make_mem_indirect(X64_REG_RBP, static_cast<i32>(16 + 8 * index), 64);
    KX_TRY(isel_emit(status, c, MACHINE_OP_LOAD, &r, &cell));
  }
  isel_bind_value(c->state, instr->result_id, &r);
  return comp_status_ok(status);
}

static u32 round_up16(u32 v) { return (v + 15) & ~15u; }

// A call is a parallel move of its arguments into their places, the call,
// and the capture of its result. Stack arguments go to [rsp + 8 * position],
// above the 32-byte shadow area, in an area the frame reserves at its
// bottom (or, in a function that moves rsp itself, one the call reserves
// around itself). Register arguments are moved straight into rcx, rdx, r8
// and r9: rcx and rdx are never allocated, and register allocation keeps
// every value out of r8 and r9 while a call's argument sits in them, so no
// move overwrites a source still to be read. A float register argument is
// loaded into both its XMM register and the general-purpose register of its
// position, for variadic callees.
static comp_status select_call(comp_status* status, isel_context* c, const ir_instruction* instr) {
  u64 count = ir_instruction_operand_count(instr);
  const ir_operand* callee = ir_instruction_operand_at(instr, 0);
  u32 n = count ? static_cast<u32>(count - 1) : 0;
  std::vector<const ir_value*> args(n);
  for (u32 i = 0; i < n; ++i) {
    const ir_operand* op = ir_instruction_operand_at(instr, i + 1);
    if (op->kind != IR_OPERAND_VALUE) return comp_status_fail(status, STATUS_CODEGEN, "malformed call argument");
    args[i] = &op->value;
  }
  if (!callee || (callee->kind != IR_OPERAND_SYMBOL && callee->kind != IR_OPERAND_VALUE))
    return comp_status_fail(status, STATUS_CODEGEN, "unsupported call target");

  u32 stack_args = n > 4 ? n - 4 : 0;
  u32 reserve = round_up16(32 + 8 * stack_args);
  bool own_area = c->state->moves_stack_pointer;
  if (!own_area && reserve > c->function->outgoing_area) c->function->outgoing_area = reserve;
  machine_operand rsp = isel_make_reg(X64_REG_RSP);

  // Every source value is brought into a register (or an encodable
  // immediate) first.
  std::vector<machine_operand> sources(n);
  for (u32 i = 0; i < n; ++i) {
    KX_TRY(isel_value_in_reg_or_imm(status, c, args[i], &sources[i]));
    KX_TRY(isel_extend_if_unextended(status, c, args[i], &sources[i]));
  }
  machine_operand target;
  if (callee->kind == IR_OPERAND_VALUE) {
    KX_TRY(isel_value_in_reg(status, c, &callee->value, &target));
  }
  if (own_area) {
    machine_operand amount = machine_operand_make_imm(reserve, 64);
    KX_TRY(isel_emit(status, c, MACHINE_OP_SUB, &rsp, &amount));
  }
  for (u32 i = 4; i < n; ++i) {
    machine_operand cell = machine_operand_make_mem_indirect(X64_REG_RSP, static_cast<i32>(8 * i), 64);
    KX_TRY(isel_emit(status, c, MACHINE_OP_STORE, &cell, &sources[i]));
  }
  static const u32 gpr[4] = {X64_REG_RCX, X64_REG_RDX, X64_REG_R8, X64_REG_R9};
  u32 in_registers = n < 4 ? n : 4;
  for (u32 i = 0; i < in_registers; ++i) {
    machine_operand reg = isel_make_reg(gpr[i]);
    KX_TRY(isel_emit_mov(status, c, &reg, &sources[i]));
    if (isel_is_float_type(&args[i]->type)) {
      machine_operand xmm = isel_make_xmm_reg(X64_REG_XMM0 + i, isel_float_width(&args[i]->type));
      KX_TRY(isel_emit_mov(status, c, &xmm, &sources[i]));
    }
  }
  machine_instruction call;
  KX_TRY(machine_instruction_init(status, &call, MACHINE_OP_CALL));
  call.span = c->span;
  machine_operand call_target;
  if (callee->kind == IR_OPERAND_SYMBOL) {
    call_target = machine_operand_make_symbol(callee->symbol, 64);
    if (callee->symbol.length > 6 && sv_starts_with(callee->symbol, sv("__imp_"))) call.cond = MACHINE_CALL_IMPORT;
  } else {
    call_target = isel_make_reg(X64_REG_R11);
    KX_TRY(isel_emit_mov(status, c, &call_target, &target));
  }
  // The instruction holds its operands in place: nothing to release.
  KX_TRY(machine_instruction_add_operand(status, &call, &call_target));
  KX_TRY(machine_append_instr(status, c->block, &call));
  if (own_area) {
    machine_operand release = machine_operand_make_imm(reserve, 64);
    KX_TRY(isel_emit(status, c, MACHINE_OP_ADD, &rsp, &release));
  }
  if (instr->result_type.kind != IR_TYPE_VOID && instr->result_id) {
    machine_operand r = isel_new_vreg_for(c, &instr->result_type);
    if (isel_is_float_type(&instr->result_type)) {
      machine_operand xmm0 = isel_make_xmm_reg(X64_REG_XMM0, r.width);
      KX_TRY(isel_emit_mov(status, c, &r, &xmm0));
    } else {
      machine_operand rax = isel_make_reg(X64_REG_RAX);
      KX_TRY(isel_emit_mov(status, c, &r, &rax));
      if (!c->state->unextended.count(instr->result_id)) KX_TRY(isel_normalize(status, c, &r, &instr->result_type));
    }
    isel_bind_value(c->state, instr->result_id, &r);
  }
  return comp_status_ok(status);
}

static comp_status select_branch(comp_status* status, isel_context* c, const ir_instruction* instr) {
  const ir_operand* target = ir_instruction_operand_at(instr, 0);
  if (!target || target->kind != IR_OPERAND_BLOCK || !target->block)
    return comp_status_fail(status, STATUS_CODEGEN, "branch missing block target");
  machine_operand label = machine_operand_make_label(target->block->name, 64);
  return isel_emit(status, c, MACHINE_OP_JMP, &label, nullptr);
}

static comp_status select_cond_branch(comp_status* status, isel_context* c, const ir_instruction* instr) {
  const ir_operand* cond = ir_instruction_operand_at(instr, 0);
  const ir_operand* yes = ir_instruction_operand_at(instr, 1);
  const ir_operand* no = ir_instruction_operand_at(instr, 2);
  if (!cond || !yes || !no || cond->kind != IR_OPERAND_VALUE || yes->kind != IR_OPERAND_BLOCK ||
      no->kind != IR_OPERAND_BLOCK || !yes->block || !no->block)
    return comp_status_fail(status, STATUS_CODEGEN, "conditional branch malformed");
  u32 condition = X64_CC_NE;
  const ir_instruction* fused =
      cond->value.kind == IR_VALUE_TEMP ? c->state->fused_compares.find(cond->value.id) : nullptr;
  if (fused) {
    KX_TRY(isel_emit_compare_flags(status, c, fused, &condition));
  } else {
    machine_operand value;
    KX_TRY(isel_value_in_reg(status, c, &cond->value, &value));
    machine_operand zero = machine_operand_make_imm(0, 64);
    KX_TRY(isel_emit(status, c, MACHINE_OP_CMP, &value, &zero));
  }
  machine_operand then_label = machine_operand_make_label(yes->block->name, 64);
  machine_operand else_label = machine_operand_make_label(no->block->name, 64);
  KX_TRY(isel_emit(status, c, MACHINE_OP_JCC, &then_label, nullptr, condition));
  return isel_emit(status, c, MACHINE_OP_JMP, &else_label, nullptr);
}

static comp_status select_return(comp_status* status, isel_context* c, const ir_instruction* instr) {
  const ir_operand* op = ir_instruction_operand_at(instr, 0);
  if (op && op->kind == IR_OPERAND_VALUE) {
    if (isel_is_float_type(&op->value.type)) {
      machine_operand xmm0 = isel_make_xmm_reg(X64_REG_XMM0, op->value.type.kind == IR_TYPE_F64 ? 64 : 32);
      KX_TRY(isel_load_float_operand(status, c, &xmm0, &op->value));
    } else {
      machine_operand value;
      KX_TRY(isel_value_in_reg_or_imm(status, c, &op->value, &value));
      KX_TRY(isel_extend_if_unextended(status, c, &op->value, &value));
      machine_operand rax = isel_make_reg(X64_REG_RAX);
      KX_TRY(isel_emit_mov(status, c, &rax, &value));
    }
  }
  return isel_emit(status, c, MACHINE_OP_RET, nullptr, nullptr);
}

comp_status isel_select_control_op(comp_status* status, isel_context* c, const ir_instruction* instr) {
  switch (instr->opcode) {
    case IR_OP_ARG: return select_arg(status, c, instr);
    case IR_OP_CALL: return select_call(status, c, instr);
    case IR_OP_BR: return select_branch(status, c, instr);
    case IR_OP_BRCOND: return select_cond_branch(status, c, instr);
    case IR_OP_RET: return select_return(status, c, instr);
    case IR_OP_PHI: {
      const ir_operand* op = ir_instruction_operand_at(instr, 0);
      if (!op || op->kind != IR_OPERAND_VALUE) return comp_status_fail(status, STATUS_CODEGEN, "phi missing operand");
      machine_operand value, r = isel_new_vreg(c);
      KX_TRY(isel_value_in_reg_or_imm(status, c, &op->value, &value));
      KX_TRY(isel_emit_mov(status, c, &r, &value));
      isel_bind_value(c->state, instr->result_id, &r);
      return comp_status_ok(status);
    }
    default: break;
  }
  internal_error("isel_select_control_op", "IR opcode %u (%s) is not a control operation", instr->opcode,
                 ir_opcode_name(instr->opcode));
}

}  // namespace korvex
