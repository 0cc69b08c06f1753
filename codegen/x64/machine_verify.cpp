#include "codegen/x64/machine_verify.h"

#include <bit>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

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

namespace {

// What a function may read before writing: its register arguments, and the
// stack and frame pointers. (A callee-saved register is read only by the
// prolog that saves it.)
constexpr u64 kDefinedAtEntry =
    machine_register_bit(X64_REG_RCX) | machine_register_bit(X64_REG_RDX) | machine_register_bit(X64_REG_R8) |
    machine_register_bit(X64_REG_R9) | machine_register_bit(X64_REG_RSP) | machine_register_bit(X64_REG_RBP) |
    machine_register_bit(X64_REG_XMM0) | machine_register_bit(X64_REG_XMM1) | machine_register_bit(X64_REG_XMM2) |
    machine_register_bit(X64_REG_XMM3);

// The registers a function keeps for its caller: its prolog reads them to
// save them.
constexpr u64 kCalleeSaved = [] {
  u64 mask = machine_register_bit(X64_REG_RBX) | machine_register_bit(X64_REG_RBP) |
             machine_register_bit(X64_REG_RSI) | machine_register_bit(X64_REG_RDI);
  for (u32 r = X64_REG_R12; r <= X64_REG_R15; ++r) mask |= machine_register_bit(r);
  for (u32 r = X64_REG_XMM6; r <= X64_REG_XMM15; ++r) mask |= machine_register_bit(r);
  return mask;
}();

u64 register_bit(const machine_operand* op) {
  return op->kind == MACHINE_OPERAND_REG && op->value > 0 ? machine_register_bit(static_cast<u32>(op->value)) : 0;
}

// `xor r, r` and `sub r, r` give 0 whatever r held: they write r only.
bool zeroing_idiom(const machine_instruction* instr) {
  const machine_operand* a = machine_instruction_operand(instr, 0);
  const machine_operand* b = machine_instruction_operand(instr, 1);
  return (instr->opcode == MACHINE_OP_XOR || instr->opcode == MACHINE_OP_SUB) && a && b &&
         a->kind == MACHINE_OPERAND_REG && b->kind == MACHINE_OPERAND_REG && a->value == b->value;
}

// The registers that name the place of a memory operand (a stack slot's
// is rbp's).
u64 address_registers(const machine_operand* op) {
  u64 used = 0;
  if (op->kind == MACHINE_OPERAND_MEM_INDIRECT && !op->base_is_vreg) used |= machine_register_bit(op->base);
  if (op->kind == MACHINE_OPERAND_STACK_SLOT) used |= machine_register_bit(X64_REG_RBP);
  if (machine_operand_has_index(op) && !op->index_is_vreg) used |= machine_register_bit(op->index);
  return used;
}

// The registers an instruction reads. A call's and a return's implicit
// reads are the convention's (argument registers a call may not take, the
// result register of a function that returns nothing in it), not values
// the code forms, so they are left out; so are the callee-saved registers
// the prolog saves.
u64 registers_read(const machine_instruction* instr) {
  if (zeroing_idiom(instr)) return 0;
  const machine_op_info& info = machine_op(instr->opcode);
  u64 read = instr->opcode == MACHINE_OP_CALL || instr->opcode == MACHINE_OP_RET ? 0 : info.implicit_reads;
  for (u64 i = 0; i < instr->operand_count; ++i) {
    const machine_operand* op = &instr->operands[i];
    if (machine_instruction_reads(instr, i)) read |= register_bit(op);
    read |= address_registers(op);
  }
  return instr->cond & MACHINE_COND_FRAME ? read & ~kCalleeSaved : read;
}

const machine_instruction* instruction_at(const machine_block* block, u64 i) {
  return vector_get<machine_instruction>(&block->instructions, i);
}

// A conditional move keeps its destination where its condition fails. When
// a later move of the same run of conditional moves (nothing between them
// sets the flags) writes that register under the opposite condition, and
// no move of that condition reads it before, the kept value is never used:
// the two write the register whichever way the condition goes, as the
// conditional moves made of an if-else's copies do. The first move then
// reads its destination in name only.
bool kept_value_overwritten(const machine_block* block, u64 i) {
  const machine_instruction* first = instruction_at(block, i);
  if (first->opcode != MACHINE_OP_CMOV || first->operand_count != 2) return false;
  const u64 kept = register_bit(&first->operands[0]);
  const machine_operand* source = &first->operands[1];
  if (!kept || ((register_bit(source) | address_registers(source)) & kept)) return false;
  const u32 cond = first->cond & 15;
  for (u64 j = i + 1; j < block->instructions.count; ++j) {
    const machine_instruction* next = instruction_at(block, j);
    if (next->opcode != MACHINE_OP_CMOV || next->operand_count != 2) return false;
    if ((next->cond & 15) == cond) continue;  // runs only where the first moved
    if ((next->cond & 15) != (cond ^ 1)) return false;
    // Runs only where the first kept its destination.
    const machine_operand* read = &next->operands[1];
    if ((register_bit(read) | address_registers(read)) & kept) return false;
    if (register_bit(&next->operands[0]) == kept) return true;
  }
  return false;
}

// The registers the instruction at `i` of the block reads for their values.
u64 registers_read_at(const machine_block* block, u64 i) {
  const machine_instruction* instr = instruction_at(block, i);
  const u64 read = registers_read(instr);
  return kept_value_overwritten(block, i) ? read & ~register_bit(&instr->operands[0]) : read;
}

u64 registers_written(const machine_instruction* instr) {
  const machine_op_info& info = machine_op(instr->opcode);
  u64 written = info.implicit_writes;
  if (info.writes_dst && instr->operand_count) written |= register_bit(&instr->operands[0]);
  return written;
}

// The blocks each block may go to next: its jumps' labels, then the next
// block when its last instruction lets control fall through.
std::vector<std::vector<u32>> block_successors(const machine_function* function) {
  machine_label_index labels;
  machine_index_labels(&labels, function);
  const u64 count = machine_function_block_count(function);
  std::vector<std::vector<u32>> successors(count);
  for (u64 b = 0; b < count; ++b) {
    const machine_block* block = machine_function_block(function, b);
    bool falls_through = true;
    for (u64 i = 0; i < block->instructions.count; ++i) {
      const machine_instruction* instr = instruction_at(block, i);
      machine_for_each_jump_label(function, instr, [&](string_view label) {
        const u32 target = machine_find_label(labels, label);
        if (target != machine_label_index::kNoBlock) successors[b].push_back(target);
      });
      falls_through = !machine_op_ends_flow(instr->opcode);
    }
    if (falls_through && b + 1 < count) successors[b].push_back(static_cast<u32>(b + 1));
  }
  return successors;
}

const char* register_read_message(const machine_function* function, const machine_block* block, u64 bits) {
  // A status never owns its text: each message is kept for the rest of
  // the run (there is one per failed check, and a failed check ends the
  // compile).
  static std::deque<std::string> kept;
  char text[256];
  std::snprintf(text, sizeof text, "MIR verifier: %s is read in %.*s block '%.*s' before any path from the entry writes it",
                x64_register_name(static_cast<u32>(std::countr_zero(bits))), static_cast<int>(function->name.length),
                function->name.data, static_cast<int>(block->label.length), block->label.data);
  return kept.emplace_back(text).c_str();
}

}  // namespace

// Every register read is written first on some path from the entry, or
// holds an argument or a pointer the caller set. Registers written on any
// path into a block are found by a forward walk to a fixed point; a read of
// one that no path writes reads whatever the caller left there.
comp_status machine_verify_defined_reads(comp_status* status, const machine_function* function) {
  const u64 count = machine_function_block_count(function);
  if (count == 0) return comp_status_ok(status);
  const std::vector<std::vector<u32>> successors = block_successors(function);
  std::vector<u64> written_in(count, 0), gen(count, 0);
  std::vector<u8> reached(count, 0), queued(count, 0);
  for (u64 b = 0; b < count; ++b) {
    const machine_block* block = machine_function_block(function, b);
    for (u64 i = 0; i < block->instructions.count; ++i) gen[b] |= registers_written(instruction_at(block, i));
  }
  std::vector<u32> work{0};
  written_in[0] = kDefinedAtEntry;
  reached[0] = queued[0] = 1;
  while (!work.empty()) {
    const u32 b = work.back();
    work.pop_back();
    queued[b] = 0;
    const u64 out = written_in[b] | gen[b];
    for (u32 s : successors[b]) {
      if (reached[s] && (written_in[s] | out) == written_in[s]) continue;
      reached[s] = 1;
      written_in[s] |= out;
      if (!queued[s]) queued[s] = 1, work.push_back(s);
    }
  }
  for (u64 b = 0; b < count; ++b) {
    if (!reached[b]) continue;
    const machine_block* block = machine_function_block(function, b);
    u64 written = written_in[b];
    for (u64 i = 0; i < block->instructions.count; ++i) {
      const machine_instruction* instr = instruction_at(block, i);
      if (const u64 unset = registers_read_at(block, i) & ~written)
        return machine_verify_error(status, register_read_message(function, block, unset));
      written |= registers_written(instr);
    }
  }
  return comp_status_ok(status);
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
  return machine_verify_defined_reads(status, function);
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
