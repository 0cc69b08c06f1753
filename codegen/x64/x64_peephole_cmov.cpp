// Branches around register copies become conditional moves: a conditional
// jump over a block of copies that only it enters, to such a block that
// jumps straight back, or both at once (a diamond), is replaced by one cmov
// per copy, under the condition on which the copies run. Runs on the final block order, after
// the other passes, on physical registers.
#include <string_view>
#include <vector>

#include "codegen/x64/x64_peephole.h"

namespace korvex {

namespace {

using instr_t = machine_instruction;

// At most this many copies are made conditional: each cmov runs whichever
// way the condition goes, where the branch skipped them.
constexpr u64 kMaxConditionalCopies = 4;

std::string_view name_of(string_view label) { return std::string_view(label.data ? label.data : "", label.length); }

bool is_gpr64(const machine_operand* o) {
  return o->kind == MACHINE_OPERAND_REG && !o->is_xmm && o->value >= X64_REG_RAX && o->value <= X64_REG_R15 &&
         o->value != X64_REG_RSP && (o->width == 64 || o->width == 0);
}

// The block holds only whole-register copies (at least one, at most the
// limit), then optionally a jmp to `to`; *copies is their count.
bool copies_only(const machine_block* block, string_view to, bool may_jump, u64* copies) {
  u64 n = block->instructions.count;
  const instr_t* last = n ? vector_get<machine_instruction>(&block->instructions, n - 1) : nullptr;
  bool jumps = last && last->opcode == MACHINE_OP_JMP;
  if (jumps && (!may_jump || last->operand_count != 1 || last->operands[0].kind != MACHINE_OPERAND_LABEL ||
                name_of(last->operands[0].name) != name_of(to)))
    return false;
  if (!jumps && may_jump) return false;
  *copies = jumps ? n - 1 : n;
  if (*copies == 0 || *copies > kMaxConditionalCopies) return false;
  for (u64 i = 0; i < *copies; ++i) {
    const instr_t* copy = vector_get<machine_instruction>(&block->instructions, i);
    if (copy->opcode != MACHINE_OP_MOV || copy->operand_count != 2 || (copy->cond & MACHINE_COND_FRAME) ||
        !is_gpr64(&copy->operands[0]) || !is_gpr64(&copy->operands[1]))
      return false;
  }
  return true;
}

// Replaces the jcc ending `head` by cmovs of the block's copies under `cond`.
void make_conditional(machine_block* head, machine_block* copies, u64 count, u32 cond) {
  instr_t* jump = vector_get<machine_instruction>(&head->instructions, head->instructions.count - 1);
  text_span span = jump->span;
  --head->instructions.count;
  for (u64 i = 0; i < count; ++i) {
    const instr_t* copy = vector_get<machine_instruction>(&copies->instructions, i);
    machine_instruction cmov =
        machine_instruction_make(MACHINE_OP_CMOV, span, cond, &copy->operands[0], &copy->operands[1]);
    comp_status status{};
    (void)vector_push(&status, &head->instructions, &cmov);  // cannot fail: the caller reserved the room
  }
}

}  // namespace

u32 peephole_conditional_moves(machine_function* f) {
  machine_label_index index;
  machine_index_labels(&index, f);
  return peephole_conditional_moves(f, index);
}

u32 peephole_conditional_moves(machine_function* f, const machine_label_index& index) {
  u64 n = machine_function_block_count(f);
  if (n < 2) return 0;
  // Is some block copies and a jmp, the shape of a block a fold jumps to?
  // Without one, no jcc needs its target looked up. The folds make no
  // such block.
  bool any_copies_then_jump = false;
  for (u64 b = 0; b < n && !any_copies_then_jump; ++b) {
    const machine_block* block = machine_function_block(f, b);
    u64 count = block->instructions.count;
    if (count < 2 || count > kMaxConditionalCopies + 1) continue;
    const instr_t* last = vector_get<machine_instruction>(&block->instructions, count - 1);
    if (last->opcode != MACHINE_OP_JMP || last->operand_count != 1 || last->operands[0].kind != MACHINE_OPERAND_LABEL)
      continue;
    u64 copies = 0;
    any_copies_then_jump = copies_only(block, last->operands[0].name, true, &copies);
  }
  // How many jumps name each block (by its position): a block of copies
  // entered only by the one branch (or only by falling into it) can be
  // folded away. Counted when first asked for, which is before any block
  // changes (every fold asks first).
  std::vector<u32> jumps_to;
  auto count_jumps = [&] {
    jumps_to.assign(n, 0);
    for (u64 b = 0; b < n; ++b) {
      const machine_block* block = machine_function_block(f, b);
      for (u64 i = 0; i < block->instructions.count; ++i)
        machine_for_each_jump_label(f, vector_get<machine_instruction>(&block->instructions, i), [&](string_view label) {
          u32 target = machine_find_label(index, label);
          if (target != machine_label_index::kNoBlock) ++jumps_to[target];
        });
    }
  };
  // A block's label names the first block so labelled: with every label
  // naming one block, that is the block itself.
  auto references = [&](const machine_block* block) {
    if (jumps_to.empty()) count_jumps();
    if (!index.duplicate_labels) return jumps_to[block->index];
    u32 first = machine_find_label(index, block->label);
    return first == machine_label_index::kNoBlock ? 0 : jumps_to[first];
  };
  std::vector<u8> drop(n, 0);
  u32 made = 0;
  for (u64 b = 0; b + 1 < n; ++b) {
    machine_block* head = machine_function_block(f, b);
    u64 count = head->instructions.count;
    if (drop[b] || count == 0) continue;
    const instr_t* jump = vector_get<machine_instruction>(&head->instructions, count - 1);
    if (jump->opcode != MACHINE_OP_JCC || jump->operand_count != 1 || jump->operands[0].kind != MACHINE_OPERAND_LABEL)
      continue;
    const u32 cond = jump->cond & 15;
    string_view target = jump->operands[0].name;
    machine_block* next = machine_function_block(f, b + 1);
    u64 copies = 0;
    // Grows first so that no cmov is lost to a failed allocation.
    comp_status status{};
    // Every fold below has the next block as copies, or jumps to a block of
    // copies and a jmp.
    bool next_copies = copies_only(next, target, false, &copies);
    if (!next_copies && !any_copies_then_jump) continue;
    // A diamond: copies that fall through to the join when the condition
    // fails, copies placed elsewhere that jump back to it when it holds.
    // Each group moves under its own condition, so one leaves the
    // registers the other reads as they were.
    u32 side_at = machine_find_label(index, target);
    if (b + 2 < n && side_at != machine_label_index::kNoBlock && side_at > b + 2 && !drop[side_at] &&
        references(next) == 0 && copies_only(next, target, false, &copies)) {
      machine_block* side = machine_function_block(f, side_at);
      const machine_block* join = machine_function_block(f, b + 2);
      const machine_block* before = machine_function_block(f, side_at - 1);
      u64 side_copies = 0, before_count = before->instructions.count;
      if (references(side) == 1 && copies_only(side, join->label, true, &side_copies) &&
          copies + side_copies <= kMaxConditionalCopies && before_count > 0 &&
          machine_op_ends_flow(vector_get<machine_instruction>(&before->instructions, before_count - 1)->opcode)) {
        comp_status grown = vector_reserve(&status, &head->instructions, count - 1 + copies + side_copies);
        if (!comp_status_is_ok(&grown)) continue;
        make_conditional(head, next, copies, cond ^ 1);
        // make_conditional takes the jcc off; the side's copies follow.
        for (u64 i = 0; i < side_copies; ++i) {
          const instr_t* copy = vector_get<machine_instruction>(&side->instructions, i);
          machine_instruction cmov = machine_instruction_make(MACHINE_OP_CMOV, copy->span, cond, &copy->operands[0],
                                                              &copy->operands[1]);
          (void)vector_push(&status, &head->instructions, &cmov);  // cannot fail: reserved above
        }
        next->instructions.count = 0;
        drop[side_at] = 1;
        ++made;
        continue;
      }
    }
    if (b + 2 < n && name_of(machine_function_block(f, b + 2)->label) == name_of(target) &&
        references(next) == 0 && copies_only(next, target, false, &copies)) {
      // jcc over the copies that follow: they run when the condition fails.
      comp_status grown = vector_reserve(&status, &head->instructions, count - 1 + copies);
      if (!comp_status_is_ok(&grown)) continue;
      make_conditional(head, next, copies, cond ^ 1);
      next->instructions.count = 0;  // an empty block falls through
      ++made;
      continue;
    }
    if (side_at == machine_label_index::kNoBlock || side_at <= b + 1 || drop[side_at]) continue;
    machine_block* side = machine_function_block(f, side_at);
    if (references(side) != 1 || !copies_only(side, next->label, true, &copies)) continue;
    // A block falling into the side block would lose it.
    const machine_block* before = machine_function_block(f, side_at - 1);
    u64 before_count = before->instructions.count;
    if (before_count == 0 ||
        !machine_op_ends_flow(vector_get<machine_instruction>(&before->instructions, before_count - 1)->opcode))
      continue;
    // jcc to copies that jump back to the next block: they run when the
    // condition holds.
    comp_status grown = vector_reserve(&status, &head->instructions, count - 1 + copies);
    if (!comp_status_is_ok(&grown)) continue;
    make_conditional(head, side, copies, cond);
    drop[side_at] = 1;
    ++made;
  }
  if (made) machine_function_drop_blocks(f, drop.data(), n);
  return made;
}

}  // namespace korvex
