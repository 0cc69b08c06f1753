// A table jump forms its table's address at every dispatch (lea, movsxd,
// add, jmp). When the function leaves a volatile register untouched, the
// address is formed once at entry into that register and each jump reads it
// from there. Runs last among the function's passes, when no block will be
// dropped any more (a table stays referenced by its jump).
#include <vector>

#include "codegen/x64/isel.h"
#include "codegen/x64/x64_peephole.h"

namespace korvex {

namespace {

using instr_t = machine_instruction;

// Volatile registers, so nothing needs saving; rax last, as the return
// value is moved into it.
constexpr u32 kCandidates[] = {X64_REG_R8, X64_REG_R9, X64_REG_RDX, X64_REG_RCX, X64_REG_RAX};

bool names(const machine_operand* o, u32 reg) {
  if (o->kind == MACHINE_OPERAND_REG && !o->is_xmm && o->value == static_cast<i64>(reg)) return true;
  if (o->kind == MACHINE_OPERAND_MEM_INDIRECT && !o->base_is_vreg && o->base == reg) return true;
  return machine_operand_has_index(o) && !o->index_is_vreg && o->index == reg;
}

// The instruction and those after it in the block are the return: the
// rest of the block is epilog (frame instructions) and ret.
bool only_return_follows(const machine_block* block, u64 i) {
  for (u64 k = i + 1; k < block->instructions.count; ++k) {
    const instr_t* next = vector_get<machine_instruction>(&block->instructions, k);
    if (next->opcode == MACHINE_OP_RET) return true;
    if (!(next->cond & MACHINE_COND_FRAME)) return false;
  }
  return false;
}

// Whether the register can hold a value from entry to every jump: nothing
// reads or writes it, but for the return value moved into rax on the way
// out and read by ret.
bool untouched(const machine_function* f, u32 reg) {
  const u64 bit = machine_register_bit(reg);
  for (u64 b = 0; b < machine_function_block_count(f); ++b) {
    const machine_block* block = machine_function_block(f, b);
    for (u64 i = 0; i < block->instructions.count; ++i) {
      const instr_t* instr = vector_get<machine_instruction>(&block->instructions, i);
      const machine_op_info& info = machine_op(instr->opcode);
      if (instr->opcode == MACHINE_OP_RET) continue;
      bool result = reg == X64_REG_RAX && (instr->opcode == MACHINE_OP_MOV || instr->opcode == MACHINE_OP_LOAD) &&
                    instr->operand_count == 2 && names(&instr->operands[0], reg) &&
                    !names(&instr->operands[1], reg) && only_return_follows(block, i);
      if (result) continue;
      if ((info.implicit_reads | info.implicit_writes) & bit) return false;
      for (u32 k = 0; k < instr->operand_count; ++k)
        if (names(&instr->operands[k], reg)) return false;
    }
  }
  return true;
}

}  // namespace

u32 peephole_form_jump_tables_once(machine_function* f) {
  if (!f || machine_function_block_count(f) == 0) return 0;
  // The jumps by block and position: inserting into the entry moves its
  // instructions, so no pointer is kept across it.
  struct place {
    machine_block* block;
    u64 index;
  };
  std::vector<place> jumps;
  for (u64 b = 0; b < machine_function_block_count(f); ++b) {
    machine_block* block = machine_function_block(f, b);
    for (u64 i = 0; i < block->instructions.count; ++i) {
      instr_t* instr = vector_get<machine_instruction>(&block->instructions, i);
      if (instr->opcode == MACHINE_OP_JTAB && instr->operand_count == 3 && !(instr->cond & MACHINE_JTAB_BASE))
        jumps.push_back(place{block, i});
    }
  }
  if (jumps.empty()) return 0;
  auto jump_at = [](const place& p) { return vector_get<machine_instruction>(&p.block->instructions, p.index); };
  // After the prolog: the entry's leading frame instructions.
  machine_block* entry = machine_function_block(f, 0);
  u64 at = 0;
  while (at < entry->instructions.count &&
         (vector_get<machine_instruction>(&entry->instructions, at)->cond & MACHINE_COND_FRAME))
    ++at;
  // The free registers, found once: each table placed takes one.
  std::vector<u32> free;
  for (u32 candidate : kCandidates)
    if (untouched(f, candidate)) free.push_back(candidate);
  u32 made = 0;
  for (const place& p : jumps) {
    instr_t* jump = jump_at(p);
    if (jump->cond & MACHINE_JTAB_BASE) continue;  // shares a table already formed
    if (made == free.size()) break;
    u32 reg = free[made];
    machine_operand dst = machine_operand_make_reg(reg, 64);
    machine_instruction address =
        machine_instruction_make(MACHINE_OP_JTAB_ADDR, jump->span, 0, &dst, &jump->operands[1], &jump->operands[2]);
    comp_status status{};
    comp_status inserted = x64_insert_machine_instr_at(&status, entry, at, &address);
    if (!comp_status_is_ok(&inserted)) break;  // the jumps keep forming their own
    for (place& q : jumps)
      if (q.block == entry && q.index >= at) ++q.index;
    // Every jump through this table reads the one address.
    const i64 first = address.operands[1].value;
    for (const place& q : jumps)
      if (jump_at(q)->operands[1].value == first) jump_at(q)->cond = reg;
    ++made;
  }
  return made;
}

}  // namespace korvex
