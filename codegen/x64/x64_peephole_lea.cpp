// The address unit as an adder: copies followed by additions, additions of
// three terms and multiplications by 3, 5 and 9 become one `lea` where the
// flags they would set are not read. Runs after the other block passes, on
// physical registers only. Arithmetic done on the low 32 bits becomes a
// 32-bit lea (the low half of the sum, the upper half cleared), as long as
// every step folded is 32-bit: a 64-bit step after a 32-bit one would add
// to the cleared upper half.
#include <vector>

#include "codegen/x64/x64_peephole.h"

namespace korvex {

namespace {

using instr_t = machine_instruction;

// Every caller keeps i below the block's size: the passes index the list
// directly, on every instruction of every round.
instr_t* at(machine_block* block, u64 i) { return static_cast<instr_t*>(block->instructions.data) + i; }
u64 size(const machine_block* block) { return block->instructions.count; }

bool plain(const instr_t* instr) { return (instr->cond & MACHINE_COND_FRAME) == 0; }

bool low_half(const instr_t* instr) { return (instr->cond & MACHINE_COND_32BIT) != 0; }

// A whole general-purpose register other than rsp (which cannot index).
bool is_gpr64(const machine_operand* o) {
  return o && o->kind == MACHINE_OPERAND_REG && !o->is_xmm && o->value >= X64_REG_RAX && o->value <= X64_REG_R15 &&
         o->value != X64_REG_RSP && (o->width == 64 || o->width == 0);
}

bool same(const machine_operand* a, const machine_operand* b) {
  return a->kind == MACHINE_OPERAND_REG && b->kind == MACHINE_OPERAND_REG && a->value == b->value;
}

bool is_imm32(const machine_operand* o) {
  return o && o->kind == MACHINE_OPERAND_IMM && o->value >= INT32_MIN && o->value <= INT32_MAX;
}

// The sum a lea forms: base + index * scale + displacement.
struct address {
  u32 base = 0;
  u32 index = 0;  // 0: none
  u8 scale = 0;
  i64 displacement = 0;
};

// Adds a register or an immediate to the sum; false when it has no room.
bool add_term(address* a, const machine_operand* term, bool negate) {
  if (term->kind == MACHINE_OPERAND_IMM) {
    i64 d = a->displacement + (negate ? -term->value : term->value);
    if (d < INT32_MIN || d > INT32_MAX) return false;
    a->displacement = d;
    return true;
  }
  if (negate || !is_gpr64(term) || a->index) return false;
  a->index = static_cast<u32>(term->value);
  a->scale = 1;
  return true;
}

// Instructions folded into a lea, taken out together when the pass ends:
// taking each out at once would move the rest of the block every time.
struct folded {
  std::vector<u8> gone;
};

// lea d, [sum] in place of instructions first .. last, which become one; a
// 32-bit lea when `low` is set.
void replace_with_lea(machine_block* block, u64 first, u64 last, const machine_operand& d, const address& a, bool low,
                      folded* out) {
  machine_operand memory = machine_operand_make_mem_indirect(a.base, static_cast<i32>(a.displacement), 64);
  if (a.index) memory = machine_operand_with_index(memory, a.index, 0, a.scale);
  instr_t* head = at(block, first);
  machine_operand dst = d;
  dst.width = 64;
  *head = machine_instruction_make(MACHINE_OP_LEA, head->span, low ? MACHINE_COND_32BIT : 0, &dst, &memory);
  if (last > first && out->gone.empty()) out->gone.assign(size(block), 0);
  for (u64 k = first + 1; k <= last; ++k) {
    out->gone[k] = 1;
    // A nop until the block is compacted: no pattern starts or goes on there.
    *at(block, k) = machine_instruction_make(MACHINE_OP_NOP, at(block, k)->span, 0);
  }
}

// An add or sub of a register or immediate into `d` (a register to d only
// for add, never d itself), on the low 32 bits exactly when `low` is set.
bool is_step_of(const instr_t* instr, const machine_operand* d, bool low) {
  if (!plain(instr) || instr->operand_count != 2 || low_half(instr) != low) return false;
  if (instr->opcode != MACHINE_OP_ADD && instr->opcode != MACHINE_OP_SUB) return false;
  const machine_operand* d0 = &instr->operands[0];
  const machine_operand* s = &instr->operands[1];
  if (!is_gpr64(d0) || !same(d0, d)) return false;
  if (is_imm32(s)) return true;
  return instr->opcode == MACHINE_OP_ADD && is_gpr64(s) && !same(s, d);
}

// mov d, s; add d, x [; add d, imm] -> lea d, [s + x + imm], and
// add d, x; add d, imm -> lea d, [d + x + imm]. Returns the rewrites made.
u32 fold_additions(machine_block* block, u64 i, folded* out) {
  instr_t* first = at(block, i);
  if (!plain(first) || first->operand_count != 2) return 0;
  const machine_operand d = first->operands[0];
  if (!is_gpr64(&d)) return 0;
  address sum;
  u64 next = i + 1;
  // Instructions already folded away stand between the terms as nops.
  auto skip = [&](u64 k) {
    while (k < size(block) && !out->gone.empty() && out->gone[k]) ++k;
    return k;
  };
  // The width of the steps: a lea's or addition's own, or after a copy the
  // first step's.
  bool low = low_half(first);
  if (first->opcode == MACHINE_OP_MOV) {
    u64 step = skip(next);
    low = step < size(block) && low_half(at(block, step));
    const machine_operand* s = &first->operands[1];
    if (!is_gpr64(s) || same(s, &d)) return 0;
    sum.base = static_cast<u32>(s->value);
  } else if (first->opcode == MACHINE_OP_LEA) {
    // A lea already made (a multiplication, say) takes the steps after it.
    const machine_operand* m = &first->operands[1];
    if (m->kind != MACHINE_OPERAND_MEM_INDIRECT || m->base_is_vreg || m->index_is_vreg) return 0;
    sum.base = m->base;
    sum.index = m->scale ? m->index : 0;
    sum.scale = m->scale;
    sum.displacement = m->displacement;
  } else if (is_step_of(first, &d, low) && first->opcode == MACHINE_OP_ADD &&
             first->operands[1].kind == MACHINE_OPERAND_REG) {
    // Two additions in a row into one register: the first one's register
    // term stands in the sum beside the register itself.
    sum.base = static_cast<u32>(d.value);
    next = i;
  } else {
    return 0;
  }
  u64 k = next == i ? i : skip(next), last = i;
  u32 steps = 0;
  for (; k < size(block) && steps < 2 && is_step_of(at(block, k), &d, low); k = skip(k + 1)) {
    const instr_t* step = at(block, k);
    if (!add_term(&sum, &step->operands[1], step->opcode == MACHINE_OP_SUB)) break;
    last = k;
    ++steps;
  }
  // A copy needs one step; an addition in place needs a second one.
  if (first->opcode == MACHINE_OP_ADD ? steps < 2 : steps == 0) return 0;
  if (!peephole_flags_dead_after(block, last)) return 0;
  // lea d, [s] is the copy itself; leave it to the copy passes.
  if (!sum.index && sum.displacement == 0) return 0;
  replace_with_lea(block, i, last, d, sum, low, out);
  return 1;
}

// d = s * 3, 5 or 9 as lea d, [s + s * 2, 4 or 8]: imul d, s, k; imul d, k
// (s is d); and mov d, k; imul d, s.
u32 fold_small_multiply(machine_block* block, u64 i, folded* out) {
  instr_t* instr = at(block, i);
  if (!plain(instr)) return 0;
  const machine_operand* source = nullptr;
  const machine_operand* factor = nullptr;
  u64 last = i;
  if (instr->opcode == MACHINE_OP_IMUL && instr->operand_count == 3) {
    source = &instr->operands[1];
    factor = &instr->operands[2];
  } else if (instr->opcode == MACHINE_OP_IMUL && instr->operand_count == 2 && instr->operands[1].kind == MACHINE_OPERAND_IMM) {
    source = &instr->operands[0];
    factor = &instr->operands[1];
  } else if (instr->opcode == MACHINE_OP_MOV && instr->operand_count == 2 && i + 1 < size(block) &&
             instr->operands[1].kind == MACHINE_OPERAND_IMM) {
    const instr_t* next = at(block, i + 1);
    if (!plain(next) || next->opcode != MACHINE_OP_IMUL || next->operand_count != 2 ||
        !same(&next->operands[0], &instr->operands[0]) || !is_gpr64(&next->operands[1]) ||
        same(&next->operands[1], &instr->operands[0]))
      return 0;
    source = &next->operands[1];
    factor = &instr->operands[1];
    last = i + 1;
  } else {
    return 0;
  }
  const machine_operand d = instr->operands[0];
  if (!is_gpr64(&d) || !is_gpr64(source) || factor->kind != MACHINE_OPERAND_IMM) return 0;
  if (factor->value != 3 && factor->value != 5 && factor->value != 9) return 0;
  if (!peephole_flags_dead_after(block, last)) return 0;
  address product;
  product.base = static_cast<u32>(source->value);
  product.index = product.base;
  product.scale = static_cast<u8>(factor->value - 1);
  replace_with_lea(block, i, last, d, product, low_half(at(block, last)), out);
  return 1;
}

}  // namespace

u32 peephole_lea_forms(machine_block* block) {
  u32 count = 0;
  folded out;
  for (u64 i = 0; block && i < size(block); ++i) {
    count += fold_small_multiply(block, i, &out);
    count += fold_additions(block, i, &out);
  }
  if (out.gone.empty()) return count;
  auto* data = static_cast<machine_instruction*>(block->instructions.data);
  u64 kept = 0;
  for (u64 i = 0; i < size(block); ++i) {
    if (out.gone[i]) continue;
    if (kept != i) data[kept] = data[i];
    ++kept;
  }
  block->instructions.count = kept;
  return count;
}

}  // namespace korvex
