#include "codegen/x64/x64_peephole.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace korvex {

namespace {

using instr_t = machine_instruction;

// Forward scans and look-backs stop after this many instructions and then
// decide the conservative way (keep the instruction, skip the rewrite), so
// long blocks stay linear.
constexpr u64 kScanLimit = 256;
// The block passes feed one another (a forwarded copy leaves a dead move
// for the next round); rounds stop when nothing changes, and after this
// many in any case, so a block that keeps changing cannot hold the compile.
constexpr int kBlockRounds = 5;
// A jump to a block of at most this many instructions that only decides
// where to go (a loop's condition) is replaced by a copy of that block:
// one branch saved per loop turn for a few bytes of code.
constexpr u64 kBranchBlockMaxSize = 6;
// Copies of such blocks are made in at most this many rounds: a copy that
// makes its block a small branch block gives the blocks jumping to it their
// copies in the next round.
constexpr int kBranchTailRounds = 4;
// Jumps are threaded through at most this many blocks that only jump on,
// so a cycle of such blocks cannot hold the walk.
constexpr int kThreadMaxHops = 8;

// Every caller keeps i below the block's size: the passes index the list
// directly, on every instruction of every round.
instr_t* at(machine_block* block, u64 i) { return static_cast<instr_t*>(block->instructions.data) + i; }
u64 size(const machine_block* block) { return block->instructions.count; }
machine_operand* op(instr_t* instr, u64 i) { return machine_instruction_operand(instr, i); }
const machine_operand* op(const instr_t* instr, u64 i) { return machine_instruction_operand(instr, i); }
u64 nops(const instr_t* instr) { return instr->operand_count; }

// Prolog and epilog instructions are never removed or rewritten.
bool is_frame(const instr_t* instr) { return (instr->cond & MACHINE_COND_FRAME) != 0; }
// Nor are accesses of volatile objects, and what they read is read by them
// alone: no other instruction is given their memory operand.
bool is_volatile(const instr_t* instr) { return (instr->cond & MACHINE_COND_VOLATILE) != 0; }

bool is_mov_op(u32 opcode) {
  return opcode == MACHINE_OP_MOV || opcode == MACHINE_OP_LOAD || opcode == MACHINE_OP_STORE;
}

bool is_reg_kind(const machine_operand* o) {
  return o && (o->kind == MACHINE_OPERAND_REG || o->kind == MACHINE_OPERAND_VREG);
}

bool is_same_reg_op(const machine_operand* a, const machine_operand* b) {
  return is_reg_kind(a) && is_reg_kind(b) && a->kind == b->kind && a->value == b->value;
}

bool is_phys(const machine_operand* o, u32 id) {
  return o && o->kind == MACHINE_OPERAND_REG && o->value == static_cast<i64>(id);
}

bool is_gpr(const machine_operand* o) { return o && o->kind == MACHINE_OPERAND_REG && !o->is_xmm; }
bool is_zero_imm(const machine_operand* o) { return o && o->kind == MACHINE_OPERAND_IMM && o->value == 0; }
bool is_imm(const machine_operand* o) { return o && o->kind == MACHINE_OPERAND_IMM; }
// A slot itself; an access at an index or displacement into a slot names
// another place.
bool is_slot(const machine_operand* o) {
  return o && o->kind == MACHINE_OPERAND_STACK_SLOT && o->scale == 0 && o->displacement == 0;
}
bool full_width(const machine_operand* o) { return o && (o->width == 64 || o->width == 0); }

// push, pop, call and ret.
bool touches_stack_pointer(u32 opcode) {
  const machine_op_info& info = machine_op(opcode);
  return ((info.implicit_reads | info.implicit_writes) & MACHINE_REGS_RSP) != 0;
}

// The physical register R is read or written by the instruction without
// being named (argument registers of a call, rax and rdx of a division ...).
bool implicitly_reads(const instr_t* instr, const machine_operand* r) {
  return r->kind == MACHINE_OPERAND_REG &&
         (machine_op(instr->opcode).implicit_reads & machine_register_bit(static_cast<u32>(r->value))) != 0;
}
bool implicitly_writes(const instr_t* instr, const machine_operand* r) {
  return r->kind == MACHINE_OPERAND_REG &&
         (machine_op(instr->opcode).implicit_writes & machine_register_bit(static_cast<u32>(r->value))) != 0;
}

// Does the instruction mention register R: as an operand, as a memory base,
// a slot operand for rbp, push/pop/call/ret for rsp.
// Is R the index register of memory operand o?
bool indexes_with(const machine_operand* o, const machine_operand* r) {
  bool physical = r->kind == MACHINE_OPERAND_REG;
  // Most operands have no index at all: that is settled here, inline, on
  // every operand the scans look at.
  return o->scale != 0 && machine_operand_has_index(o) && (o->index_is_vreg != 0) == !physical && o->index == static_cast<u32>(r->value);
}

bool mentions(const instr_t* instr, const machine_operand* r) {
  if (!is_reg_kind(r)) return false;
  bool physical = r->kind == MACHINE_OPERAND_REG;
  for (u64 i = 0; i < nops(instr); ++i) {
    const machine_operand* o = op(instr, i);
    if (is_same_reg_op(o, r) || indexes_with(o, r)) return true;
    if (o->kind == MACHINE_OPERAND_MEM_INDIRECT && (o->base_is_vreg != 0) == !physical &&
        o->base == static_cast<u32>(r->value))
      return true;
    if (physical && r->value == X64_REG_RBP && o->kind == MACHINE_OPERAND_STACK_SLOT) return true;
  }
  return physical && r->value == X64_REG_RSP && touches_stack_pointer(instr->opcode);
}

// Every way an instruction can change register R: as its destination, or
// without naming it (the volatile registers across a call, rax/rdx of
// division, rdx of cqo, rsp of push/pop/call/ret).
bool may_write_reg(const instr_t* instr, const machine_operand* r) {
  const machine_operand* o0 = op(instr, 0);
  if (o0 && is_same_reg_op(o0, r) && machine_op(instr->opcode).writes_dst) return true;
  return implicitly_writes(instr, r);
}

// Can the instruction write memory at all (any slot, global or pointer target)?
bool may_write_memory(const instr_t* instr) {
  if (instr->opcode == MACHINE_OP_CALL || instr->opcode == MACHINE_OP_PUSH) return true;
  return machine_op(instr->opcode).writes_dst && machine_operand_is_memory_like(op(instr, 0));
}

// Does `value` (an immediate, register or memory operand) read the same at
// the end of the instructions strictly between `from` and `to`?
bool value_stable(machine_block* block, u64 from, u64 to, const machine_operand* value) {
  for (u64 k = from + 1; k < to; ++k) {
    const instr_t* instr = at(block, k);
    if (is_reg_kind(value) && may_write_reg(instr, value)) return false;
    if (machine_operand_is_memory_like(value)) {
      if (may_write_memory(instr)) return false;
      if (value->kind == MACHINE_OPERAND_MEM_INDIRECT) {
        machine_operand base = value->base_is_vreg ? machine_operand_make_vreg(value->base, 64)
                                                   : machine_operand_make_reg(value->base, 64);
        if (may_write_reg(instr, &base)) return false;
      }
      if (value->kind == MACHINE_OPERAND_STACK_SLOT) {
        machine_operand rbp = machine_operand_make_reg(X64_REG_RBP, 64);
        if (may_write_reg(instr, &rbp)) return false;
      }
      if (machine_operand_has_index(value)) {
        machine_operand index = value->index_is_vreg ? machine_operand_make_vreg(value->index, 64)
                                                     : machine_operand_make_reg(value->index, 64);
        if (may_write_reg(instr, &index)) return false;
      }
    }
  }
  return true;
}

bool fits_imm32(const machine_operand* imm) {
  if (imm->width != 64 && imm->width != 32) return false;
  return imm->value == static_cast<i64>(static_cast<i32>(imm->value));
}

}  // namespace

bool op_matches_reg(const machine_operand* operand, u32 kind, u32 id) {
  return operand && operand->kind == kind && operand->value == static_cast<i64>(id);
}

// Only a write as the destination counts (and rsp's), not the other
// registers an instruction changes without naming them.
bool peephole_reg_written_by(const machine_instruction* instr, const machine_operand* reg) {
  if (!instr || !reg) return false;
  const machine_operand* o0 = op(instr, 0);
  if (o0 && is_same_reg_op(o0, reg) && machine_op(instr->opcode).writes_dst) return true;
  return is_phys(reg, X64_REG_RSP) && touches_stack_pointer(instr->opcode);
}

bool peephole_reg_read_by(const machine_instruction* instr, const machine_operand* reg) {
  if (!instr || !is_reg_kind(reg)) return false;
  bool physical = reg->kind == MACHINE_OPERAND_REG;
  for (u64 i = 0; i < nops(instr); ++i) {
    const machine_operand* o = op(instr, i);
    if (indexes_with(o, reg)) return true;
    if (o->kind == MACHINE_OPERAND_MEM_INDIRECT) {
      if ((o->base_is_vreg != 0) == !physical && o->base == static_cast<u32>(reg->value)) return true;
      continue;
    }
    if (physical && reg->value == X64_REG_RBP && o->kind == MACHINE_OPERAND_STACK_SLOT) return true;
    if (is_same_reg_op(o, reg) && machine_op_reads(instr->opcode, i)) return true;
  }
  return implicitly_reads(instr, reg);
}

bool peephole_flags_dead_after(const machine_block* block, u64 index) {
  if (!block) return false;
  for (u64 k = index + 1; k < block->instructions.count && k - index <= kScanLimit; ++k) {
    const instr_t* instr = vector_get<machine_instruction>(&block->instructions, k);
    const machine_op_info& info = machine_op(instr->opcode);
    if (info.flags == MACHINE_FLAGS_USE) return false;
    // Past a jmp or ret nothing in this block reads them.
    if (info.flags == MACHINE_FLAGS_SET || machine_op_ends_flow(instr->opcode)) return true;
  }
  // Falling through into the next block: its first instructions might read
  // the flags, so they count as live.
  return false;
}

namespace {

// Is register R, as the instruction at `index` leaves it, dead: overwritten
// or returned past before anything reads it? A jump or the end of a block
// that falls through keeps it (the next block may read R).
bool reg_dead_after(machine_block* block, u64 index, const machine_operand* r) {
  for (u64 k = index + 1; k < size(block) && k - index <= kScanLimit; ++k) {
    const instr_t* n = at(block, k);
    if (peephole_reg_read_by(n, r) || machine_op_is_jump(n->opcode)) return false;
    if (peephole_reg_written_by(n, r) || n->opcode == MACHINE_OP_RET) return true;
  }
  return false;
}

// Instructions a forward pass drops, taken out together when the pass ends:
// taking each out at once would move the rest of the block every time.
// Passes that use it only look forward of the instruction they are at.
struct removals {
  machine_block* block;
  std::vector<u8> dead;
  explicit removals(machine_block* b) : block(b) {}
  removals(const removals&) = delete;
  removals& operator=(const removals&) = delete;
  void mark(u64 index) {
    if (dead.empty()) dead.assign(size(block), 0);
    dead[index] = 1;
  }
  ~removals() {
    if (dead.empty()) return;
    auto* data = static_cast<machine_instruction*>(block->instructions.data);
    u64 kept = 0;
    for (u64 i = 0; i < block->instructions.count; ++i) {
      if (i < dead.size() && dead[i]) {
        machine_instruction_dispose(&data[i]);
        continue;
      }
      if (kept != i) data[kept] = data[i];
      ++kept;
    }
    block->instructions.count = kept;
  }
};

}  // namespace

void peephole_remove_at(machine_block* block, u64 index) {
  if (!block || index >= block->instructions.count) return;
  machine_instruction_dispose(at(block, index));
  auto* data = static_cast<machine_instruction*>(block->instructions.data);
  for (u64 k = index + 1; k < block->instructions.count; ++k) data[k - 1] = data[k];
  --block->instructions.count;
}

namespace {

// A move of a register onto itself, outside frame code. A 32-bit move of a
// register onto itself clears the upper half: only full-width moves are
// no-ops.
bool is_noop_move(const instr_t* instr) {
  return !is_frame(instr) && is_mov_op(instr->opcode) && nops(instr) >= 2 && is_same_reg_op(op(instr, 0), op(instr, 1)) &&
         full_width(op(instr, 0)) && full_width(op(instr, 1));
}

}  // namespace

u32 peephole_pass1_noop_movs(machine_block* block) {
  u32 count = 0;
  removals gone(block);
  for (u64 i = 0; i < size(block);) {
    instr_t* instr = at(block, i);
    if (is_noop_move(instr)) {
      gone.mark(i++);
      ++count;
      continue;
    }
    ++i;
  }
  return count;
}

u32 peephole_pass2_fold_chains(machine_block* block) {
  u32 count = 0;
  i64 last = -1;
  for (u64 i = 0; i < size(block); ++i) {
    instr_t* c = at(block, i);
    if (is_mov_op(c->opcode) && nops(c) >= 2) {
      if (last >= 0) {
        instr_t* l = at(block, static_cast<u64>(last));
        machine_operand* c0 = op(c, 0);
        machine_operand* c1 = op(c, 1);
        const machine_operand* l0 = op(l, 0);
        const machine_operand* l1 = op(l, 1);
        // A copy read whole by a mov, or read in part by an extending load
        // (`mov r, x; movsxd r, r32` reads x's low half directly).
        bool copy_read = c->opcode == MACHINE_OP_MOV && full_width(c0) && full_width(c1);
        bool extension_read = c->opcode == MACHINE_OP_LOAD && !full_width(c1) && l1->kind != MACHINE_OPERAND_IMM;
        bool shape = !is_frame(c) && !is_volatile(l) && (copy_read || extension_read) && l->opcode == MACHINE_OP_MOV &&
                     is_reg_kind(c0) &&
                     is_reg_kind(c1) && is_same_reg_op(c1, l0) && !c0->is_xmm && !l0->is_xmm &&
                     !(l1->kind == MACHINE_OPERAND_REG && l1->is_xmm) && full_width(l0) && full_width(l1) &&
                     l1->kind != MACHINE_OPERAND_LABEL && l1->kind != MACHINE_OPERAND_NONE;
        if (shape && i - static_cast<u64>(last) <= kScanLimit) {
          bool between_clear = true;
          for (u64 k = static_cast<u64>(last) + 1; k < i && between_clear; ++k)
            if (mentions(at(block, k), l0)) between_clear = false;
          if (between_clear && value_stable(block, static_cast<u64>(last), i, l1)) {
            u32 width = c1->width;
            *c1 = *l1;
            if (extension_read) c1->width = width;
            ++count;
          }
        }
      }
      last = static_cast<i64>(i);
      continue;
    }
    if (nops(c) >= 1 && last >= 0) {
      const machine_operand* l0 = op(at(block, static_cast<u64>(last)), 0);
      if (is_reg_kind(op(c, 0)) && is_same_reg_op(op(c, 0), l0)) last = -1;
    }
  }
  return count;
}

u32 peephole_pass3_dead_regs(machine_block* block) {
  u32 count = 0;
  removals gone(block);
  for (u64 i = 0; i < size(block);) {
    instr_t* m = at(block, i);
    const machine_operand* r = nops(m) >= 2 ? op(m, 0) : nullptr;
    if (is_frame(m) || !is_mov_op(m->opcode) || !is_reg_kind(r) || !is_imm(op(m, 1))) {
      ++i;
      continue;
    }
    if (reg_dead_after(block, i, r)) {
      gone.mark(i++);
      ++count;
      continue;
    }
    ++i;
  }
  return count;
}

u32 peephole_pass4_direct_store(machine_block* block) {
  u32 count = 0;
  for (u64 i = 0; i + 1 < size(block); ++i) {
    instr_t* a = at(block, i);
    instr_t* b = at(block, i + 1);
    if (is_frame(b) || is_volatile(b) || !is_mov_op(a->opcode) || !is_mov_op(b->opcode) || nops(a) < 2 || nops(b) < 2)
      continue;
    const machine_operand* r = op(a, 0);
    if (!is_reg_kind(r) || !is_imm(op(a, 1)) || !is_slot(op(b, 0)) || !is_same_reg_op(op(b, 1), r)) continue;
    if (!fits_imm32(op(a, 1))) continue;
    bool later = size(block) - i > kScanLimit;
    for (u64 k = i + 2; k < size(block) && !later; ++k) later = mentions(at(block, k), r);
    if (later) continue;
    // The emitter stores an immediate to a slot only as `store`.
    *op(b, 1) = *op(a, 1);
    b->opcode = MACHINE_OP_STORE;
    ++count;
  }
  return count;
}

namespace {

// b moves the same value to the same place as a does.
bool repeats(const instr_t* a, const instr_t* b) {
  if (a->opcode != b->opcode || !is_mov_op(a->opcode) || nops(a) < 2 || nops(b) < 2 || is_frame(b) || is_volatile(a) ||
      is_volatile(b))
    return false;
  const machine_operand *a0 = op(a, 0), *b0 = op(b, 0), *a1 = op(a, 1), *b1 = op(b, 1);
  // Both sides below need operands of the same kinds: most pairs of moves
  // differ there already.
  if (a0->kind != b0->kind || a1->kind != b1->kind) return false;
  bool dst = (is_slot(a0) && is_slot(b0) && a0->value == b0->value) ||
             (a0->kind == MACHINE_OPERAND_REG && b0->kind == MACHINE_OPERAND_REG && a0->value == b0->value);
  bool src = (is_imm(a1) && is_imm(b1) && a1->value == b1->value) || is_same_reg_op(a1, b1);
  // Writing the destination must not change the source (mov rax, rax pairs
  // are pass 1's; mov [slot], rbp and a slot is fine).
  return dst && src && a0->width == b0->width && a1->width == b1->width && !is_same_reg_op(a0, a1);
}

}  // namespace

u32 peephole_pass5_merge_stores(machine_block* block) {
  u32 count = 0;
  removals gone(block);
  // `i` is the last instruction kept, `j` the one after it that is looked at.
  for (u64 i = 0, j = 1; j < size(block); ++j) {
    if (repeats(at(block, i), at(block, j))) {
      gone.mark(j);
      ++count;
      continue;
    }
    i = j;
  }
  return count;
}

namespace {

// What pass 6 does with b, the move after a.
enum slot_reuse : u8 {
  kReuseNone,
  kReuseDrop,      // the register and the slot already agree: b goes
  kReuseRegister,  // b reads the slot just stored: it reads the stored register
};

// A move b right after a move a between a register and a slot (a
// general-purpose register; never a volatile object's access, nor frame
// code). When both move between the same register and the same slot at
// the same widths, the two agree once a has run and b changes neither: a
// store or load repeated, a store of what was just loaded, a load of what
// was just stored from the whole register (a narrower load would clear or
// extend the register's upper bits). A load of a slot that a stored the
// whole of a register into reads that register instead: at the slot's
// width, 64 or 32 bits, extended as the load extends.
slot_reuse slot_reuse_of(const instr_t* a, const instr_t* b) {
  if (!is_mov_op(a->opcode) || !is_mov_op(b->opcode) || nops(a) != 2 || nops(b) != 2 || is_frame(a) || is_frame(b) ||
      is_volatile(a) || is_volatile(b))
    return kReuseNone;
  const bool a_stores = is_slot(op(a, 0)), b_stores = is_slot(op(b, 0));
  const machine_operand* as = a_stores ? op(a, 0) : op(a, 1);
  const machine_operand* bs = b_stores ? op(b, 0) : op(b, 1);
  const machine_operand* ar = a_stores ? op(a, 1) : op(a, 0);
  const machine_operand* br = b_stores ? op(b, 1) : op(b, 0);
  if (!is_slot(as) || !is_slot(bs) || as->value != bs->value || !is_reg_kind(ar) || ar->is_xmm || !is_reg_kind(br) ||
      br->is_xmm)
    return kReuseNone;
  // A load into the frame or stack pointer moves the slot itself.
  if (is_phys(ar, X64_REG_RBP) || is_phys(ar, X64_REG_RSP) || is_phys(br, X64_REG_RBP) || is_phys(br, X64_REG_RSP))
    return kReuseNone;
  const bool same = is_same_reg_op(ar, br) && ar->width == br->width && as->width == bs->width;
  if (a_stores == b_stores)  // repeated; a load's extension (its cond) decides what the register gets
    return same && (b_stores || a->cond == b->cond) ? kReuseDrop : kReuseNone;
  if (!a_stores) return same ? kReuseDrop : kReuseNone;  // store of the loaded value, at its width
  // A load of what a stored.
  if (!full_width(as) || !full_width(ar)) return kReuseNone;
  if (same && b->cond == 0) return kReuseDrop;
  if (!full_width(bs) && bs->width != 32) return kReuseNone;
  // A mov reads its source at its destination's width.
  if (b->opcode == MACHINE_OP_MOV && (full_width(bs) != full_width(br) || (!full_width(br) && br->width != bs->width)))
    return kReuseNone;
  return kReuseRegister;
}

}  // namespace

// A move between a register and a slot right after one between the two:
// a reload of the register just stored or a store of the value just loaded
// (a spilled value's store and reload around nothing) goes; a load of the
// slot just stored from another register reads that register.
u32 peephole_pass6_slot_agreement(machine_block* block) {
  u32 count = 0;
  removals gone(block);
  // `i` is the last instruction kept, `j` the one after it that is looked at.
  for (u64 i = 0, j = 1; j < size(block); ++j) {
    instr_t* b = at(block, j);
    const slot_reuse reuse = slot_reuse_of(at(block, i), b);
    if (reuse == kReuseDrop) {
      gone.mark(j);
      ++count;
      continue;
    }
    if (reuse == kReuseRegister) {
      const u32 width = op(b, 1)->width ? op(b, 1)->width : 64;
      *op(b, 1) = *op(at(block, i), 1);
      op(b, 1)->width = width;
      ++count;
    }
    i = j;
  }
  return count;
}

u32 peephole_pass7_dup_loads(machine_block* block) {
  u32 count = 0;
  i64 last = -1;
  for (u64 i = 0; i < size(block); ++i) {
    instr_t* c = at(block, i);
    if (!is_mov_op(c->opcode) || nops(c) < 2) {
      if (last >= 0 && nops(c) >= 1 && is_same_reg_op(op(c, 0), op(at(block, static_cast<u64>(last)), 0))) last = -1;
      continue;
    }
    machine_operand* c0 = op(c, 0);
    machine_operand* c1 = op(c, 1);
    if (is_slot(c1) && is_reg_kind(c0) && last >= 0 && !is_frame(c) && !is_volatile(c) &&
        !is_volatile(at(block, static_cast<u64>(last)))) {
      instr_t* l = at(block, static_cast<u64>(last));
      const machine_operand* l0 = op(l, 0);
      const machine_operand* l1 = op(l, 1);
      bool shape = is_slot(l1) && l1->value == c1->value && is_reg_kind(l0) && !l0->is_xmm && !c0->is_xmm &&
                   full_width(c0) && full_width(l0) && full_width(c1) && full_width(l1);
      bool clear = shape && i - static_cast<u64>(last) <= kScanLimit;
      for (u64 k = static_cast<u64>(last) + 1; clear && k < i; ++k) {
        const instr_t* n = at(block, k);
        if (n->opcode == MACHINE_OP_CALL) clear = false;
        // Any memory write may reach the slot (its address may have been taken).
        if (may_write_memory(n)) clear = false;
        if (may_write_reg(n, l0)) clear = false;
      }
      if (clear) {
        machine_operand reg = *l0;
        reg.width = c1->width ? c1->width : 64;
        *c1 = reg;
        c->opcode = MACHINE_OP_MOV;
        c->cond = 0;
        ++count;
      }
    }
    if (is_slot(c1) && is_reg_kind(c0)) {
      last = static_cast<i64>(i);
    } else if (last >= 0 && is_same_reg_op(c0, op(at(block, static_cast<u64>(last)), 0))) {
      last = -1;
    }
  }
  return count;
}

namespace {

// Pass 8, counting in *tests its `cmp r, 0` -> `test r, r` rewrites apart:
// test and cmp have the same row in the opcode table, and both find the
// same tested register, so that rewrite changes what no pass looks at.
u32 canonicalize_zero_and_flags(machine_block* block, u32* tests) {
  u32 count = 0;
  removals gone(block);
  for (u64 i = 0; i < size(block);) {
    instr_t* a = at(block, i);
    if (is_frame(a) || nops(a) < 2) {
      ++i;
      continue;
    }
    machine_operand* a0 = op(a, 0);
    machine_operand* a1 = op(a, 1);
    if (a->opcode == MACHINE_OP_CMP && is_gpr(a0) && is_zero_imm(a1)) {
      a->opcode = MACHINE_OP_TEST;
      *a1 = *a0;
      ++count;
      ++*tests;
      ++i;
      continue;
    }
    if (a->opcode == MACHINE_OP_MOV && is_gpr(a0) && is_zero_imm(a1) && peephole_flags_dead_after(block, i)) {
      a->opcode = MACHINE_OP_XOR;
      *a1 = *a0;
      ++count;
      ++i;
      continue;
    }
    // (A 32-bit one clears the upper half: it stays.)
    if ((a->opcode == MACHINE_OP_ADD || a->opcode == MACHINE_OP_SUB || a->opcode == MACHINE_OP_OR) &&
        !(a->cond & MACHINE_COND_32BIT) && is_zero_imm(a1) && peephole_flags_dead_after(block, i)) {
      gone.mark(i++);
      ++count;
      continue;
    }
    if ((a->opcode == MACHINE_OP_SUB || a->opcode == MACHINE_OP_XOR) && is_gpr(a0) && is_same_reg_op(a0, a1) &&
        i + 1 < size(block)) {
      instr_t* b = at(block, i + 1);
      const machine_operand* b1 = nops(b) >= 2 ? op(b, 1) : nullptr;
      if (!is_frame(b) && b->opcode == MACHINE_OP_ADD && !(b->cond & MACHINE_COND_32BIT) && nops(b) >= 2 &&
          is_same_reg_op(op(b, 0), a0) && b1 &&
          !is_same_reg_op(b1, a0) && b1->kind != MACHINE_OPERAND_SYMBOL && peephole_flags_dead_after(block, i + 1)) {
        b->opcode = MACHINE_OP_MOV;
        gone.mark(i++);
        ++count;
        continue;
      }
    }
    ++i;
  }
  return count;
}

}  // namespace

u32 peephole_pass8_canonicalize_zero_and_flags(machine_block* block) {
  u32 tests = 0;
  return canonicalize_zero_and_flags(block, &tests);
}

u32 peephole_pass9_dead_copies(machine_block* block) {
  u32 count = 0;
  removals gone(block);
  for (u64 i = 0; i < size(block);) {
    instr_t* m = at(block, i);
    const machine_operand* r = nops(m) >= 1 ? op(m, 0) : nullptr;
    if (is_frame(m) || m->opcode != MACHINE_OP_MOV || !is_reg_kind(r)) {
      ++i;
      continue;
    }
    if (reg_dead_after(block, i, r)) {
      gone.mark(i++);
      ++count;
      continue;
    }
    ++i;
  }
  return count;
}

namespace {

// `test r, r` or `cmp r, 0` on a general-purpose register: the register it
// tests, or null.
const machine_operand* zero_test_register(const instr_t* instr) {
  if (is_frame(instr) || nops(instr) != 2) return nullptr;
  const machine_operand* a = op(instr, 0);
  const machine_operand* b = op(instr, 1);
  if (!is_gpr(a)) return nullptr;
  if (instr->opcode == MACHINE_OP_TEST && is_same_reg_op(a, b) && a->width == b->width) return a;
  if (instr->opcode == MACHINE_OP_CMP && is_zero_imm(b)) return a;
  return nullptr;
}

// Bits a write of `width` leaves defined in the whole register: a 32-bit
// write clears the upper half, narrower ones keep the old upper bits.
bool write_defines(u32 write_width, u32 read_width) {
  u32 w = write_width ? write_width : 64, r = read_width ? read_width : 64;
  return w >= 32 || r <= w;
}

u64 low_mask(u32 width) {
  u32 w = width ? width : 64;
  return w >= 64 ? ~u64{0} : (u64{1} << w) - 1;
}

// The jumps and fall-throughs the block passes took away, by block
// position in increasing order: with the jumps left, they give the jumps
// as they were before those passes.
struct lost_edges {
  struct edge {
    u32 position;
    string_view label;  // null data: the fall-through to the next block
  };
  std::vector<edge> edges;
  u32 position = 0;  // of the block the passes are at
  void jump(const machine_operand* target) {
    if (target->kind == MACHINE_OPERAND_LABEL && target->name.data) edges.push_back({position, target->name});
  }
  void fall_through() { edges.push_back({position, string_view{nullptr, 0}}); }
};

// A register tested against zero right before a jump on equal / not equal,
// when the register's value is known there: a constant decides the jump
// (or drops it), and a 0/1 just set from the flags jumps on those flags.
// The jumps and fall-throughs it takes away go to `lost` when given.
u32 branch_on_known_value(machine_block* block, lost_edges* lost) {
  u32 count = 0;
  removals gone(block);
  for (u64 i = 1; i + 1 < size(block); ++i) {
    instr_t* test = at(block, i);
    instr_t* jump = at(block, i + 1);
    const machine_operand* r = zero_test_register(test);
    if (!r || is_frame(jump) || jump->opcode != MACHINE_OP_JCC || (jump->cond != X64_CC_E && jump->cond != X64_CC_NE) ||
        !peephole_flags_dead_after(block, i + 1))
      continue;
    instr_t* set = at(block, i - 1);
    const machine_operand* s0 = nops(set) >= 1 ? op(set, 0) : nullptr;
    if (is_frame(set) || !is_same_reg_op(s0, r)) continue;
    bool zeroing = (set->opcode == MACHINE_OP_XOR || set->opcode == MACHINE_OP_SUB) && nops(set) == 2 &&
                   is_same_reg_op(s0, op(set, 1)) && s0->width == op(set, 1)->width;
    bool constant = zeroing || (set->opcode == MACHINE_OP_MOV && nops(set) == 2 && is_imm(op(set, 1)));
    if (constant && write_defines(s0->width, r->width)) {
      // The constant decides: a jump taken always becomes the block's jump
      // (when only a jump follows it), one never taken goes.
      u64 value = zeroing ? 0 : static_cast<u64>(op(set, 1)->value);
      if (s0->width && s0->width < 64) value &= low_mask(s0->width);
      bool taken = ((value & low_mask(r->width)) != 0) == (jump->cond == X64_CC_NE);
      if (!taken) {
        if (lost) lost->jump(op(jump, 0));
        gone.mark(i);
        gone.mark(i + 1);
        count += 2;
        ++i;
        continue;
      }
      bool last = i + 2 == size(block) || (i + 3 == size(block) && at(block, i + 2)->opcode == MACHINE_OP_JMP &&
                                            !is_frame(at(block, i + 2)));
      if (!last) continue;
      if (lost && i + 3 == size(block)) lost->jump(op(at(block, i + 2), 0));
      if (lost && i + 2 == size(block)) lost->fall_through();
      jump->opcode = MACHINE_OP_JMP;
      jump->cond = 0;
      gone.mark(i);
      if (i + 3 == size(block)) gone.mark(i + 2);
      count += 2;
      break;
    }
    // mov r, 0; setcc r: the register holds 1 exactly when cc holds, and
    // neither instruction changed the flags.
    if (set->opcode != MACHINE_OP_SETCC || i < 2) continue;
    const instr_t* clear = at(block, i - 2);
    if (is_frame(clear) || clear->opcode != MACHINE_OP_MOV || nops(clear) != 2 || !is_same_reg_op(op(clear, 0), r) ||
        !is_zero_imm(op(clear, 1)) || !write_defines(op(clear, 0)->width, r->width))
      continue;
    jump->cond = jump->cond == X64_CC_NE ? set->cond : set->cond ^ 1u;
    gone.mark(i);
    ++count;
    ++i;
  }
  return count;
}

}  // namespace

u32 peephole_fix_mem_to_mem(machine_block* block) {
  u32 fixes = 0;
  for (u64 i = 0; block && i < size(block); ++i) {
    instr_t* instr = at(block, i);
    if (!is_mov_op(instr->opcode) || nops(instr) < 2 || !is_slot(op(instr, 0)) || !is_slot(op(instr, 1))) continue;
    *op(instr, 1) = machine_operand_make_vreg(9999 + fixes, 64);
    ++fixes;
  }
  return fixes;
}

// `mov r, x; imul r, imm` becomes the three-operand `imul r, x, imm`. Run
// last, so the passes above only ever see two-operand imuls.
u32 peephole_three_operand_imul(machine_block* block) {
  u32 count = 0;
  removals gone(block);
  for (u64 i = 0; i + 1 < size(block); ++i) {
    instr_t* a = at(block, i);
    instr_t* b = at(block, i + 1);
    if (is_frame(a) || is_frame(b) || a->opcode != MACHINE_OP_MOV || b->opcode != MACHINE_OP_IMUL || nops(a) != 2 ||
        nops(b) != 2)
      continue;
    machine_operand *a0 = op(a, 0), *a1 = op(a, 1), *b0 = op(b, 0), *b1 = op(b, 1);
    if (!is_gpr(a0) || !is_gpr(a1) || !full_width(a0) || !full_width(a1) || is_same_reg_op(a0, a1) ||
        !is_same_reg_op(a0, b0) || !full_width(b0) || !is_imm(b1) || !fits_imm32(b1))
      continue;
    b->operands[2] = *b1;
    b->operands[1] = *a1;
    b->operand_count = 3;
    gone.mark(i++);
    ++count;
  }
  return count;
}

namespace {

// What the block passes start from, one bit each: a pass changes nothing in
// a block that holds none of its starting shapes (a necessary condition, not
// a match: the pass still checks the rest).
enum block_shape : u32 {
  kShapeNoopMove = 1u << 0,      // pass 1: a full-width move of a register onto itself
  kShapeCopyAfterMov = 1u << 1,  // pass 2: a register move or load after some mov
  kShapeConstantReg = 1u << 2,   // pass 3: a register set to an immediate
  kShapeConstantStore = 1u << 3, // pass 4: that register stored to a slot right after
  kShapeRepeat = 1u << 4,        // pass 5: a move that repeats the one before it
  kShapeSlotReload = 1u << 5,    // pass 7: two loads from slots with the same id bits
  kShapeZeroForm = 1u << 6,      // pass 8: a compare with, move or add of zero; a register zeroed
  kShapeCopy = 1u << 7,          // pass 9: a mov into a register
  kShapeZeroBranch = 1u << 8,    // a zero test right before a jump on equal / not equal
  kShapeMultiply = 1u << 9,      // an imul
  kShapeAddition = 1u << 10,     // an imul, or an add or sub right after a copy, lea or add into its register
  kShapeSlotAgree = 1u << 11,    // pass 6: a move between a register and a slot right after one between them
};

// The first lea a block can form starts at an imul or at a copy, lea or
// add followed by an add or sub into the same register.
bool adds_onto(const instr_t* first, const instr_t* step) {
  if (first->opcode != MACHINE_OP_MOV && first->opcode != MACHINE_OP_LEA && first->opcode != MACHINE_OP_ADD) return false;
  const machine_operand* d = &first->operands[0];
  const machine_operand* s = &step->operands[0];
  return first->operand_count == 2 && step->operand_count == 2 && d->kind == MACHINE_OPERAND_REG &&
         s->kind == MACHINE_OPERAND_REG && d->value == s->value;
}

// Pass 8's starting shapes: compares with, moves and additions of zero,
// a register subtracted from or xored with itself.
[[gnu::always_inline]] inline u32 zero_form(const instr_t* a) {
  const machine_operand* a0 = &a->operands[0];
  const machine_operand* a1 = &a->operands[1];
  bool zero = is_zero_imm(a1);
  switch (a->opcode) {
    case MACHINE_OP_CMP:
    case MACHINE_OP_MOV: zero = zero && is_gpr(a0); break;
    case MACHINE_OP_ADD:
    case MACHINE_OP_OR: break;
    case MACHINE_OP_SUB: zero = zero || (is_gpr(a0) && is_same_reg_op(a0, a1)); break;
    case MACHINE_OP_XOR: zero = is_gpr(a0) && is_same_reg_op(a0, a1); break;
    default: return 0;
  }
  return zero ? u32{kShapeZeroForm} : 0u;
}

// The shapes a move (mov, load or store of two operands, not frame code)
// starts.
u32 move_shapes(const instr_t* c, const instr_t* prev, bool mov_before) {
  const machine_operand* c0 = &c->operands[0];
  const machine_operand* c1 = &c->operands[1];
  u32 shapes = 0;
  bool reg0 = is_reg_kind(c0);
  if (is_same_reg_op(c0, c1) && full_width(c0) && full_width(c1)) shapes |= kShapeNoopMove;
  if (reg0) {
    if (mov_before && c->opcode != MACHINE_OP_STORE && is_reg_kind(c1)) shapes |= kShapeCopyAfterMov;
    if (is_imm(c1)) shapes |= kShapeConstantReg;
    if (c->opcode == MACHINE_OP_MOV) shapes |= kShapeCopy;
  }
  if (prev && is_mov_op(prev->opcode) && nops(prev) >= 2) {
    if (is_slot(c0) && is_reg_kind(&prev->operands[0]) && is_imm(&prev->operands[1]) &&
        is_same_reg_op(c1, &prev->operands[0]))
      shapes |= kShapeConstantStore;
    if (repeats(prev, c)) shapes |= kShapeRepeat;
    // Most pairs of moves do not name one slot: that is settled inline;
    // nor, of those that do, a store of part of a register that a load
    // reads back (as int objects are kept at -O0), nor a move of an
    // immediate.
    const machine_operand* p0 = &prev->operands[0];
    const machine_operand* cs = c0->kind == MACHINE_OPERAND_STACK_SLOT ? c0 : c1;
    const machine_operand* ps = p0->kind == MACHINE_OPERAND_STACK_SLOT ? p0 : &prev->operands[1];
    const machine_operand* cr = cs == c0 ? c1 : c0;
    const machine_operand* pr = ps == p0 ? &prev->operands[1] : p0;
    if (cs->kind == MACHINE_OPERAND_STACK_SLOT && ps->kind == MACHINE_OPERAND_STACK_SLOT && cs->value == ps->value &&
        is_reg_kind(cr) && is_reg_kind(pr) && (ps != p0 || cs == c0 || full_width(ps)) &&
        slot_reuse_of(prev, c) != kReuseNone)
      shapes |= kShapeSlotAgree;
  }
  return shapes;
}

u32 block_shapes(machine_block* block) {
  u32 shapes = 0;
  bool mov_before = false;
  u64 slots_loaded = 0;  // slot ids modulo 64 that a move into a register has read
  const instr_t* prev = nullptr;
  for (u64 i = 0, n = size(block); i < n; prev = at(block, i), ++i) {
    const instr_t* c = at(block, i);
    // One switch on the opcode: pass 8's starting shapes are taken in the
    // cases of the opcodes they start at.
    auto zero_shape = [&] { return c->operand_count >= 2 && !is_frame(c) ? zero_form(c) : 0u; };
    switch (c->opcode) {
      case MACHINE_OP_IMUL: shapes |= kShapeMultiply | kShapeAddition; continue;
      case MACHINE_OP_ADD:
      case MACHINE_OP_SUB:
        shapes |= zero_shape();
        if (prev && adds_onto(prev, c)) shapes |= kShapeAddition;
        continue;
      case MACHINE_OP_CMP:
      case MACHINE_OP_OR:
      case MACHINE_OP_XOR: shapes |= zero_shape(); continue;
      case MACHINE_OP_JCC:
        if (i >= 2 && !is_frame(c) && (c->cond == X64_CC_E || c->cond == X64_CC_NE) && zero_test_register(prev))
          shapes |= kShapeZeroBranch;
        continue;
      case MACHINE_OP_MOV:
        shapes |= zero_shape();
        if (!is_frame(c) && c->operand_count == 1 && is_reg_kind(&c->operands[0])) shapes |= kShapeCopy;
        break;
      case MACHINE_OP_LOAD:
      case MACHINE_OP_STORE: break;
      default: continue;
    }
    if (c->operand_count < 2) continue;
    // Pass 7 reads frame code too.
    if (is_slot(&c->operands[1]) && is_reg_kind(&c->operands[0])) {
      u64 bit = u64{1} << (static_cast<u64>(c->operands[1].value) & 63);
      if (slots_loaded & bit) shapes |= kShapeSlotReload;
      slots_loaded |= bit;
    }
    if (!is_frame(c)) shapes |= move_shapes(c, prev, mov_before);
    if (c->opcode == MACHINE_OP_MOV) mov_before = true;
  }
  return shapes;
}

// A register id the dead-register walk follows in a mask: 0 .. X64_REG_LAST.
bool tracked_id(i64 id) { return id >= 0 && id <= X64_REG_LAST; }

// What the dead-register walk asks of an opcode, read from one small row
// per instruction: the registers it reads without naming them, the
// operands it reads, and the bits below.
struct dead_walk_row {
  u64 implicit_reads;
  u8 reads;
  u8 bits;
};
constexpr u8 kWalkJump = 1;       // jmp, jcc, jtab: the block may go on elsewhere
constexpr u8 kWalkWritesDst = 2;  // operand 0 is written
constexpr u8 kWalkStack = 4;      // push, pop, call, ret: rsp changes
constexpr u8 kWalkRet = 8;
constexpr u8 kWalkMove = 16;      // mov, load, store

struct dead_walk_table {
  dead_walk_row rows[MACHINE_OP_COUNT];
};
constexpr dead_walk_table kDeadWalk = [] {
  dead_walk_table t{};
  for (u32 opcode = 0; opcode < MACHINE_OP_COUNT; ++opcode) {
    const machine_op_info& info = kMachineOps[opcode];
    u8 bits = 0;
    if (info.flow == MACHINE_FLOW_JUMP || info.flow == MACHINE_FLOW_BRANCH || info.flow == MACHINE_FLOW_TABLE)
      bits |= kWalkJump;
    if (info.writes_dst) bits |= kWalkWritesDst;
    if ((info.implicit_reads | info.implicit_writes) & MACHINE_REGS_RSP) bits |= kWalkStack;
    if (opcode == MACHINE_OP_RET) bits |= kWalkRet;
    if (opcode == MACHINE_OP_MOV || opcode == MACHINE_OP_LOAD || opcode == MACHINE_OP_STORE) bits |= kWalkMove;
    t.rows[opcode] = dead_walk_row{info.implicit_reads, info.reads, bits};
  }
  return t;
}();

// The registers, as machine_register_bit masks, that peephole_reg_read_by
// finds the instruction reading: named operands it reads, memory bases and
// indexes, rbp under a slot, and what it reads without naming them.
u64 registers_read(const instr_t* n, const dead_walk_row& row) {
  u64 read = row.implicit_reads;
  for (u64 i = 0; i < n->operand_count; ++i) {
    const machine_operand* o = &n->operands[i];
    switch (o->kind) {
      case MACHINE_OPERAND_REG:
        if (((row.reads >> i) & 1) && tracked_id(o->value)) read |= machine_register_bit(static_cast<u32>(o->value));
        break;
      case MACHINE_OPERAND_MEM_INDIRECT:
        if (!o->base_is_vreg) read |= machine_register_bit(o->base);
        if (o->scale != 0 && !o->index_is_vreg) read |= machine_register_bit(o->index);
        break;
      case MACHINE_OPERAND_STACK_SLOT:
        read |= machine_register_bit(X64_REG_RBP);
        if (o->scale != 0 && !o->index_is_vreg) read |= machine_register_bit(o->index);
        break;
      default: break;
    }
  }
  return read;
}

// Whether passes 3 and 9 can find anything in the block: a register set
// by a move (from an immediate for pass 3, any mov for pass 9) that a later
// instruction overwrites, or a ret passes, before anything reads it or a
// jump leaves. One walk follows every such register in a mask, as
// reg_dead_after would one at a time; past its scan limit it says no where
// the walk says yes, so the answer is a necessary condition. Moves into
// virtual registers, which the walk does not follow, count as found.
u32 dead_register_shapes(machine_block* block) {
  u32 shapes = 0;
  u64 constants = 0, copies = 0;  // registers a pass-3 / pass-9 move set and nothing has read since
  const instr_t* data = at(block, 0);
  for (u64 k = 0, n = size(block); k < n; ++k) {
    const instr_t* c = &data[k];
    const dead_walk_row& row = kDeadWalk.rows[c->opcode < MACHINE_OP_COUNT ? c->opcode : MACHINE_OP_INVALID];
    const machine_operand* d = &c->operands[0];
    if (constants | copies) {
      u64 read = registers_read(c, row);
      constants &= ~read;
      copies &= ~read;
      if (row.bits & kWalkJump) {
        constants = copies = 0;
      } else {
        u64 written = (row.bits & kWalkRet) ? ~u64{0} : (row.bits & kWalkStack) ? MACHINE_REGS_RSP : 0;
        if ((row.bits & kWalkWritesDst) && c->operand_count >= 1 && d->kind == MACHINE_OPERAND_REG && tracked_id(d->value))
          written |= machine_register_bit(static_cast<u32>(d->value));
        if (constants & written) shapes |= kShapeConstantReg;
        if (copies & written) shapes |= kShapeCopy;
        constants &= ~written;
        copies &= ~written;
        if (shapes == (kShapeConstantReg | kShapeCopy)) return shapes;
      }
    }
    if (!(row.bits & kWalkMove) || is_frame(c) || c->operand_count < 1 || !is_reg_kind(d)) continue;
    bool copy = c->opcode == MACHINE_OP_MOV;
    bool constant = c->operand_count >= 2 && is_imm(&c->operands[1]);
    if (!copy && !constant) continue;
    if (d->kind != MACHINE_OPERAND_REG || !tracked_id(d->value)) {
      shapes |= (copy ? u32{kShapeCopy} : 0u) | (constant ? u32{kShapeConstantReg} : 0u);
      continue;
    }
    u64 bit = machine_register_bit(static_cast<u32>(d->value));
    if (copy) copies |= bit;
    if (constant) constants |= bit;
  }
  return shapes;
}

comp_status optimize_block(comp_status* status, machine_block* block, lost_edges* lost) {
  if (!block) return comp_status_ok(status);
  // The shapes are taken again after each pass that changed the block; the
  // dead registers passes 3 and 9 look for only when one of them is about to
  // run, and again after a change.
  u32 shapes = block_shapes(block);
  u32 dead = 0;
  bool dead_known = false;
  auto rescan = [&](u32 changed) {
    if (changed) {
      shapes = block_shapes(block);
      dead_known = false;
    }
    return changed;
  };
  auto may_find_dead = [&](u32 shape) {
    if (!(shapes & shape)) return false;
    if (!dead_known) {
      dead = dead_register_shapes(block);
      dead_known = true;
    }
    return (dead & shape) != 0;
  };
  for (int round = 0; round < kBlockRounds; ++round) {
    u32 tests = 0, changes = 0;
    if (shapes & kShapeNoopMove) changes += rescan(peephole_pass1_noop_movs(block));
    if (shapes & kShapeCopyAfterMov) changes += rescan(peephole_pass2_fold_chains(block));
    if (may_find_dead(kShapeConstantReg)) changes += rescan(peephole_pass3_dead_regs(block));
    if (shapes & kShapeConstantStore) changes += rescan(peephole_pass4_direct_store(block));
    if (shapes & kShapeRepeat) changes += rescan(peephole_pass5_merge_stores(block));
    if (shapes & kShapeSlotAgree) changes += rescan(peephole_pass6_slot_agreement(block));
    if (shapes & kShapeSlotReload) changes += rescan(peephole_pass7_dup_loads(block));
    if (shapes & kShapeZeroForm) {
      // Tests in place of compares leave the shapes as they were (or one
      // more than there are), so only the other rewrites take them again.
      u32 changed = canonicalize_zero_and_flags(block, &tests);
      changes += changed;
      rescan(changed - tests);
    }
    if (may_find_dead(kShapeCopy)) changes += rescan(peephole_pass9_dead_copies(block));
    // The only block pass that changes where jumps go.
    if (shapes & kShapeZeroBranch) changes += rescan(branch_on_known_value(block, lost));
    // A round that only turned compares with zero into tests left every
    // pass the block it saw: the next round would change nothing.
    if (changes == tests) break;
  }
  if (shapes & kShapeMultiply) rescan(peephole_three_operand_imul(block));
  if (shapes & kShapeAddition) peephole_lea_forms(block);
  return comp_status_ok(status);
}

machine_block* block_at(machine_function* f, u64 b) { return machine_function_block(f, b); }

bool names_label(const machine_operand* o, string_view label) {
  return o && o->kind == MACHINE_OPERAND_LABEL && sv_equal(o->name, label);
}

bool is_jump_to(const instr_t* instr, u32 opcode, string_view label) {
  return instr->opcode == opcode && nops(instr) >= 1 && names_label(op(instr, 0), label);
}

using block_index = machine_label_index;

machine_block* find_block(const block_index& index, const machine_operand* label) {
  if (!label || label->kind != MACHINE_OPERAND_LABEL) return nullptr;
  return machine_find_label_block(index, label->name);
}

// Whether control runs on from the end of `block` into the block after it.
bool falls_through(const machine_block* block) {
  u64 count = size(block);
  return count == 0 || !machine_op_ends_flow(static_cast<const instr_t*>(block->instructions.data)[count - 1].opcode);
}

// The jcc of a block closing with the pair `jcc A; jmp B`, or null.
instr_t* closing_jcc(machine_block* block) {
  u64 count = size(block);
  if (count < 2 || at(block, count - 1)->opcode != MACHINE_OP_JMP || at(block, count - 2)->opcode != MACHINE_OP_JCC)
    return nullptr;
  return at(block, count - 2);
}

// Turns a closing pair `jcc A; jmp B` into `j!cc B; jmp A`, which goes to
// the same places.
void turn_closing_pair(instr_t* jcc, instr_t* jmp) {
  std::swap(*op(jmp, 0), *op(jcc, 0));
  jcc->cond ^= 1;  // x86 condition codes come in complementary pairs
}

// A short block that only decides where to go: a few instructions ending in
// jcc + jmp, with no call, return or frame code. A loop's condition block is
// the usual case.
bool is_small_branch_block(const machine_block* block) {
  u64 n = size(block);
  if (n < 2 || n > kBranchBlockMaxSize) return false;
  const auto* data = static_cast<const instr_t*>(block->instructions.data);
  if (data[n - 1].opcode != MACHINE_OP_JMP || data[n - 2].opcode != MACHINE_OP_JCC) return false;
  for (u64 i = 0; i < n; ++i)
    if (is_frame(&data[i]) || data[i].opcode == MACHINE_OP_CALL || data[i].opcode == MACHINE_OP_RET) return false;
  return true;
}

// The blocks that took a copy of a small branch block in place of their
// jump to it, each with the label of the block it jumped to: the block
// layout still sees the two arms of an if whose join was copied into both
// as going on to the same join. Sorted by block once the copies are made.
using tail_copies = std::vector<std::pair<const machine_block*, string_view>>;

// The label `block` jumped to before it took a copy of that block; empty
// when it took none.
string_view copied_jump_target(const tail_copies& copies, const machine_block* block) {
  auto it = std::lower_bound(copies.begin(), copies.end(), block,
                             [](const auto& entry, const machine_block* b) {
                               return std::less<const machine_block*>{}(entry.first, b);
                             });
  return it != copies.end() && it->first == block ? it->second : string_view{nullptr, 0};
}

// Replaces `block`'s closing `jmp H`, where H (`target`) is a small branch block, by a
// copy of H's instructions: the same instructions run in the same order,
// and a loop whose latch jumps back to its condition then takes one branch
// per iteration instead of two. Returns whether it did.
bool copy_branch_tail(machine_block* block, const machine_block* target, tail_copies* copies) {
  if (!target || target == block || !is_small_branch_block(target)) return false;
  // The room comes first, so that the copy cannot stop half way; without
  // it the block keeps its jump, which runs the same.
  comp_status s{};
  if (!comp_status_is_ok(vector_reserve(&s, &block->instructions, size(block) - 1 + size(target)))) return false;
  try {
    copies->emplace_back(block, target->label);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Instructions own no storage: the copy is of bytes, into the room
  // reserved above, over the jump.
  peephole_remove_at(block, size(block) - 1);
  auto* end = static_cast<instr_t*>(block->instructions.data) + size(block);
  std::memcpy(end, target->instructions.data, size(target) * sizeof(instr_t));
  block->instructions.count += size(target);
  return true;
}

// Calls visit(to, conditional) for each block the block at position b goes
// on to, by position: the targets of its jumps (several jumps to one block
// are one edge), then its follower when it falls through to it.
template <class Visit>
void for_each_successor(const machine_function* f, const block_index& index, const machine_block* block, u64 b,
                        u64 n, Visit&& visit) {
  const auto* data = static_cast<const instr_t*>(block->instructions.data);
  u64 count = size(block);
  u32 last = machine_label_index::kNoBlock;
  auto go = [&](u32 to, bool conditional) {
    if (to >= n || to == last) return;
    last = to;
    visit(to, conditional);
  };
  for (u64 i = 0; i < count; ++i)
    machine_for_each_jump_label(f, &data[i], [&](string_view label) {
      go(machine_find_label(index, label), data[i].opcode == MACHINE_OP_JCC);
    });
  if (falls_through(block) && b + 1 < n) go(static_cast<u32>(b + 1), false);
}

// The two latest positions, plus one, of the blocks that reach each block
// (0 where fewer do): enough to tell whether two blocks from a given
// position on reach it. Read in one pass.
struct latest_sources {
  u32 latest = 0;
  u32 next = 0;
};

void find_latest_sources(machine_function* f, const block_index& index, std::vector<latest_sources>& sources) {
  u64 n = f->blocks.count;
  sources.assign(n, latest_sources{});
  // Positions come in increasing order, each block's edges once: each
  // source is the latest so far.
  for (u64 b = 0; b < n; ++b)
    for_each_successor(f, index, block_at(f, b), b, n, [&](u32 t, bool) {
      if (t == b) return;
      sources[t].next = sources[t].latest;
      sources[t].latest = static_cast<u32>(b + 1);
    });
}

// Whether the block at position b keeps its jump to `target` rather than
// take a copy of it: target is a small branch block whose conditional jump
// goes back to a block H written before it, b stands from H on, and two or
// more blocks from H on reach target (the arms of an if rejoining at a
// loop's bottom test, a `continue`). Such a loop is laid out rotated, the
// test right before H (find_rotated_loops), where each arm reaches the test
// with one taken jump and the test falls through into H; copies of the test
// into the arms would cost every arm but one a second taken jump.
// `sources` is read (find_latest_sources) when first needed: the blocks
// that reach a block do not change before it is a small branch block, as
// none of them can copy it until then.
bool keeps_its_jump(machine_function* f, const block_index& index, std::vector<latest_sources>& sources, u64 b,
                    machine_block* target) {
  if (!is_small_branch_block(target)) return false;
  const machine_block* head = find_block(index, op(at(target, size(target) - 2), 0));
  if (!head || head->index >= target->index || b < head->index) return false;
  if (sources.empty()) find_latest_sources(f, index, sources);
  return sources[target->index].next > head->index;
}

// Every block ending in `jmp H`, where H is a small branch block, gets a
// copy of H (copy_branch_tail), at most one copy per block. Rounds over the
// blocks in order repeat while one copies: a copy can make its block a
// small branch block (a loop's tail that jumped back to the condition), and
// a block before it that jumps there (an `if` branch rejoining that tail,
// or the block carrying its phi copies) takes a copy of it in the next
// round, staying in the loop without a jump back to the tail. After a few
// rounds the rest keep their jumps, which run the same. Where code is laid
// out for speed, the arms of a loop whose layout is rotated keep their
// jumps to its test (keeps_its_jump).
u32 duplicate_branch_tails(machine_function* f, const block_index& index, tail_copies* copies) {
  u32 count = 0;
  std::vector<u8> copied(f->blocks.count, 0);
  std::vector<latest_sources> sources;
  const bool rotates = (f->flags & MACHINE_FUNCTION_ALIGN_LOOPS) != 0;
  for (int round = 0; round < kBranchTailRounds; ++round) {
    u32 this_round = 0;
    for (u64 b = 0; b < f->blocks.count; ++b) {
      if (copied[b]) continue;
      machine_block* block = block_at(f, b);
      instr_t* last = size(block) ? at(block, size(block) - 1) : nullptr;
      if (!last || last->opcode != MACHINE_OP_JMP || is_frame(last)) continue;
      machine_block* target = find_block(index, op(last, 0));
      if (rotates && target && keeps_its_jump(f, index, sources, b, target)) continue;
      if (!copy_branch_tail(block, target, copies)) continue;
      copied[b] = 1;
      ++this_round;
    }
    count += this_round;
    if (this_round == 0) break;
  }
  std::sort(copies->begin(), copies->end(), [](const auto& a, const auto& b) {
    return std::less<const machine_block*>{}(a.first, b.first);
  });
  return count;
}

// The index follows blocks that moved from position p to moved_to[p]; when
// a label names several blocks, the first in the new order wins, so it is
// built again.
// `labels` is working room, left holding the index's old list.
void follow_moved_blocks(block_index* index, const machine_function* f, const std::vector<u32>& moved_to,
                         std::vector<string_view>& labels) {
  if (index->duplicate_labels) return machine_index_labels(index, f);
  for (machine_label_index::entry& e : index->entries)
    if (e.position < moved_to.size()) e.position = moved_to[e.position];
  labels.resize(moved_to.size());
  for (u64 from = 0; from < moved_to.size(); ++from) labels[moved_to[from]] = index->labels[from];
  index->labels.swap(labels);
}

// jmp, jcc and jtab, as a set: the walks below test every instruction.
constexpr u64 kJumpOpcodes = [] {
  u64 set = 0;
  for (u32 opcode = 0; opcode < MACHINE_OP_COUNT; ++opcode) {
    machine_flow flow = kMachineOps[opcode].flow;
    if (flow == MACHINE_FLOW_JUMP || flow == MACHINE_FLOW_BRANCH || flow == MACHINE_FLOW_TABLE) set |= u64{1} << opcode;
  }
  return set;
}();
bool is_jump(const instr_t* instr) { return instr->opcode < 64 && ((kJumpOpcodes >> instr->opcode) & 1) != 0; }

// Where the jumps of each block go, by position: the targets of block b
// are targets[first[b] .. first[b + 1]). Taken by the walk that threads
// jumps, for the reachability walk right after it; not complete when a
// table jump's targets were left out.
struct jump_edges {
  std::vector<u32> first;
  std::vector<u32> targets;
  bool complete = false;
};

// Blocks that no jump and no fall-through reaches from the entry (a loop
// condition whose every jump was replaced by a copy of it) are removed.
// Returns whether any was. With complete edges, the jumps are read from
// them instead of from the instructions.
bool remove_unreachable_blocks(machine_function* f, const block_index& index, const jump_edges* edges = nullptr,
                               const lost_edges* lost = nullptr) {
  u64 n = f->blocks.count;
  std::vector<u8> reached(n, 0);
  // The lost edges of block b are lost->edges[lost_first[b] .. lost_first[b + 1]).
  std::vector<u32> lost_first;
  if (lost && !lost->edges.empty()) {
    lost_first.assign(n + 1, 0);
    for (const lost_edges::edge& e : lost->edges) ++lost_first[e.position + 1];
    for (u64 b = 0; b < n; ++b) lost_first[b + 1] += lost_first[b];
  }
  std::vector<u32> work;
  work.reserve(n);
  u64 count_reached = 0;
  auto reach = [&](u64 b) {
    if (b < n && !reached[b]) {
      reached[b] = 1;
      ++count_reached;
      work.push_back(static_cast<u32>(b));
    }
  };
  reach(0);
  while (!work.empty()) {
    u64 b = work.back();
    work.pop_back();
    machine_block* block = block_at(f, b);
    u64 count = block ? size(block) : 0;
    const instr_t* data = count ? at(block, 0) : nullptr;
    if (edges && edges->complete) {
      for (u64 k = edges->first[b]; k < edges->first[b + 1]; ++k) reach(edges->targets[k]);
    } else {
      for (u64 i = 0; i < count; ++i) {
        if (!is_jump(&data[i])) continue;
        machine_for_each_jump_label(f, &data[i], [&](string_view label) { reach(machine_find_label(index, label)); });
      }
    }
    if (!block || falls_through(block)) reach(b + 1);
    for (u64 k = lost_first.empty() ? 0 : lost_first[b]; !lost_first.empty() && k < lost_first[b + 1]; ++k) {
      string_view label = lost->edges[k].label;
      reach(label.data ? machine_find_label(index, label) : b + 1);
    }
  }
  if (count_reached == n) return false;
  for (u8& r : reached) r = !r;
  machine_function_drop_blocks(f, reached.data(), n);
  return true;
}

// The block a jump to `target` ends up in when every block on the way only
// jumps on (at most kThreadMaxHops of them, and none jumping to itself);
// null when the first one already does more.
machine_block* final_jump_target(const block_index& index, machine_block* from, machine_block* target) {
  machine_block* last = nullptr;
  for (int hop = 0; hop < kThreadMaxHops; ++hop) {
    if (!target || target == from || size(target) != 1) break;
    const instr_t* only = at(target, 0);
    if (only->opcode != MACHINE_OP_JMP || is_frame(only) || nops(only) < 1) break;
    if (names_label(op(only, 0), target->label)) break;
    last = find_block(index, op(only, 0));
    if (!last) break;
    target = last;
  }
  return last;
}

// A jump to a block that only jumps on goes straight to the final target;
// so does each entry of a jump table. *edges gets where each block's jmp
// and jcc go afterwards; a jtab makes them incomplete (a table may be
// shared, so its entries are final only at the end).
u32 thread_jumps(machine_function* f, const block_index& index, jump_edges* edges) {
  u32 count = 0;
  u64 n = f->blocks.count;
  edges->first.assign(n + 1, 0);
  edges->targets.clear();
  edges->targets.reserve(2 * n);  // a jcc and a jmp each, mostly
  edges->complete = true;
  for (u64 b = 0; b < n; ++b) {
    edges->first[b] = static_cast<u32>(edges->targets.size());
    machine_block* block = block_at(f, b);
    // The position the label ends up naming.
    auto retarget = [&](string_view* label) {
      u32 position = machine_find_label(index, *label);
      machine_block* target = position == machine_label_index::kNoBlock ? nullptr : machine_function_block(f, position);
      if (machine_block* final = final_jump_target(index, block, target)) {
        *label = final->label;
        ++count;
        return machine_find_label(index, *label);
      }
      return position;
    };
    for (u64 i = 0; block && i < size(block); ++i) {
      instr_t* jump = at(block, i);
      bool table_jump = jump->opcode == MACHINE_OP_JTAB || jump->opcode == MACHINE_OP_JTAB_ADDR;
      if (!is_jump(jump) && !table_jump) continue;
      if (jump->opcode == MACHINE_OP_JTAB) edges->complete = false;
      u64 entries = 0;
      string_view* table = table_jump ? machine_jump_table_entries(f, jump, &entries) : nullptr;
      for (u64 k = 0; k < entries; ++k) retarget(&table[k]);
      machine_operand* target = is_jump(jump) ? op(jump, 0) : nullptr;
      if (target && target->kind == MACHINE_OPERAND_LABEL) {
        u32 position = retarget(&target->name);
        // The jumps the reachability walk follows name a label.
        if (target->name.data) edges->targets.push_back(position);
      }
    }
  }
  edges->first[n] = static_cast<u32>(edges->targets.size());
  return count;
}

// The one block `block` goes on to: its closing jmp's target, or its
// follower in the original order when it falls through; null when it may
// go elsewhere too (a jcc or a table) or returns.
machine_block* sole_successor(const block_index& index, const std::vector<machine_block*>& original,
                              const machine_block* block) {
  u64 count = size(block);
  for (u64 i = count >= 2 ? count - 2 : 0; i < count; ++i) {
    const instr_t* instr = at(const_cast<machine_block*>(block), i);
    if (instr->opcode == MACHINE_OP_JCC || instr->opcode == MACHINE_OP_JTAB) return nullptr;
  }
  const instr_t* last = count ? at(const_cast<machine_block*>(block), count - 1) : nullptr;
  if (last && last->opcode == MACHINE_OP_JMP) return find_block(index, op(last, 0));
  if (last && machine_op_ends_flow(last->opcode)) return nullptr;
  return block->index + 1 < original.size() ? original[block->index + 1] : nullptr;
}

// The label of the block `block` goes on to (sole_successor), or, for a
// block that took a copy of one in place of its jump, of the block it
// jumped to; empty when neither.
string_view join_label(const block_index& index, const std::vector<machine_block*>& original,
                       const tail_copies& copies, const machine_block* block) {
  if (const machine_block* next = sole_successor(index, original, block)) return next->label;
  return copied_jump_target(copies, block);
}

// The loops of a function, by block position: the innermost loop holding
// each block (named by its head's position) and each head's enclosing loop.
// Heads are the targets of the back edges a depth-first walk from the entry
// finds; a loop is its head and every block reaching one of its back edges
// without passing the head, taken from the innermost loops out, each inner
// loop standing as its head for the loops around it. `natural` is false
// when some loop is entered other than through its head.
struct loop_nest {
  static constexpr u32 kNone = UINT32_MAX;
  std::vector<u32> innermost;  // kNone outside every loop
  std::vector<u32> parent;     // by head: the enclosing loop's head, kNone at the outside
  bool natural = true;
};

// Whether the block at `position` lies in the loop headed at `head`. The
// walk out through the enclosing loops stops after a few, answering no.
bool in_loop(const loop_nest& loops, u32 position, u32 head) {
  u32 loop = loops.innermost[position];
  for (int depth = 0; depth < 64 && loop != loop_nest::kNone; ++depth, loop = loops.parent[loop])
    if (loop == head) return true;
  return false;
}

loop_nest find_loops(const machine_function* f, const block_index& index, const std::vector<machine_block*>& original) {
  u32 n = static_cast<u32>(original.size());
  loop_nest loops;
  loops.innermost.assign(n, loop_nest::kNone);
  loops.parent.assign(n, loop_nest::kNone);
  // Successors (jump targets, then the follower a block falls through to)
  // and predecessors, each as one list with a start per block.
  std::vector<u32> succ_first(n + 1, 0), succ, pred_first(n + 1, 0), pred;
  for (u32 b = 0; b < n; ++b) {
    succ_first[b] = static_cast<u32>(succ.size());
    for_each_successor(f, index, original[b], b, n, [&](u32 target, bool) { succ.push_back(target); });
  }
  succ_first[n] = static_cast<u32>(succ.size());
  for (u32 t : succ) ++pred_first[t + 1];
  for (u32 b = 0; b < n; ++b) pred_first[b + 1] += pred_first[b];
  pred.resize(succ.size());
  std::vector<u32> fill(pred_first.begin(), pred_first.end() - 1);
  for (u32 b = 0; b < n; ++b)
    for (u32 k = succ_first[b]; k < succ_first[b + 1]; ++k) pred[fill[succ[k]]++] = b;
  // Depth-first walk: preorder numbers, and the heads in preorder.
  constexpr u32 kUnseen = UINT32_MAX;
  std::vector<u32> preorder(n, kUnseen), heads;
  std::vector<u8> on_path(n, 0), is_head(n, 0);
  std::vector<std::pair<u32, u32>> path;  // block, next successor to visit
  u32 counter = 0;
  preorder[0] = counter++;
  on_path[0] = 1;
  path.emplace_back(0, succ_first[0]);
  while (!path.empty()) {
    auto& [b, next] = path.back();
    if (next == succ_first[b + 1]) {
      on_path[b] = 0;
      path.pop_back();
      continue;
    }
    u32 t = succ[next++];
    if (on_path[t] && !is_head[t]) {
      is_head[t] = 1;
      heads.push_back(t);
    }
    if (preorder[t] != kUnseen) continue;
    preorder[t] = counter++;
    on_path[t] = 1;
    path.emplace_back(t, succ_first[t]);
  }
  // Inner loops first: an inner head comes later in preorder.
  std::sort(heads.begin(), heads.end(), [&](u32 a, u32 b) { return preorder[a] > preorder[b]; });
  std::vector<u32> outermost(n);  // a block's outermost loop found so far, or itself
  for (u32 b = 0; b < n; ++b) outermost[b] = b;
  auto find = [&](u32 b) {
    u32 root = b;
    while (outermost[root] != root) root = outermost[root];
    while (outermost[b] != root) b = std::exchange(outermost[b], root);
    return root;
  };
  std::vector<u32> stamp(n, kUnseen), work;
  for (u32 head : heads) {
    if (loops.innermost[head] == loop_nest::kNone) loops.innermost[head] = head;
    stamp[head] = head;
    work.clear();
    // The back edges' sources: predecessors the head reaches.
    for (u32 k = pred_first[head]; k < pred_first[head + 1]; ++k)
      if (preorder[pred[k]] != kUnseen && preorder[pred[k]] >= preorder[head]) work.push_back(pred[k]);
    while (!work.empty()) {
      u32 b = find(work.back());
      work.pop_back();
      if (b == head || stamp[b] == head || preorder[b] == kUnseen) continue;
      if (b == 0) {
        loops.natural = false;  // the walk left the loop through the entry
        return loops;
      }
      stamp[b] = head;
      if (loops.innermost[b] == loop_nest::kNone) loops.innermost[b] = head;
      if (is_head[b]) loops.parent[b] = head;
      outermost[b] = head;
      for (u32 k = pred_first[b]; k < pred_first[b + 1]; ++k) work.push_back(pred[k]);
    }
  }
  return loops;
}

// A loop's test that sits above the rest of it: block T, which another
// block L of its loop jumps to unconditionally, and one of whose
// conditional jumps goes on within the loop (to the body's top) while its
// other ways leave the loop. Laid out after L, the test is reached by
// falling through from L and its conditional jump goes back to the body's
// top: one taken jump per turn instead of two (L's jump and the test's).
// The result gives, by position, the block each such test waits for, and
// the body's top; the test's closing pair is turned so that its
// conditional jump is the one into the loop. When that jump goes to a block
// that only passes on to the top (the copies of the loop's values), that
// block is the passage, laid out right after the test.
struct bottom_test {
  static constexpr u32 kNone = UINT32_MAX;
  u32 latch = kNone;
  u32 top = kNone;
  u32 passage = kNone;
};

// The tests go to `tests`, by position; `several` is working room.
void find_bottom_tests(const block_index& index, const std::vector<machine_block*>& original, const loop_nest& loops,
                       std::vector<bottom_test>& tests, std::vector<u8>& several) {
  u64 n = original.size();
  tests.assign(n, bottom_test{});
  if (!loops.natural) return;
  // The one block of the test's loop that jumps to it unconditionally. Where
  // several do (the two arms of an if before the test, a `continue`), or a
  // block of the loop falls through to it, only one of them could run on
  // into it, and the test keeps its place.
  several.assign(n, 0);
  for (u64 b = 1; b < n; ++b) {
    machine_block* block = original[b];
    u64 count = size(block);
    bool falls = falls_through(block);
    if (falls && b + 1 < n && loops.innermost[b + 1] != loop_nest::kNone &&
        in_loop(loops, static_cast<u32>(b), loops.innermost[b + 1]))
      several[b + 1] = 1;
    if (falls || at(block, count - 1)->opcode != MACHINE_OP_JMP || is_frame(at(block, count - 1))) continue;
    machine_block* target = find_block(index, op(at(block, count - 1), 0));
    // The entry stays first.
    if (!target || target->index == 0 || target == block) continue;
    u32 loop = loops.innermost[target->index];
    if (loop == loop_nest::kNone || !in_loop(loops, static_cast<u32>(b), loop)) continue;
    u32& latch = tests[target->index].latch;
    if (latch != bottom_test::kNone) several[target->index] = 1;
    latch = static_cast<u32>(b);
  }
  for (u64 t = 0; t < n; ++t)
    if (several[t]) tests[t].latch = bottom_test::kNone;
  for (u64 t = 1; t < n; ++t) {
    bottom_test& test = tests[t];
    if (test.latch == bottom_test::kNone) continue;
    machine_block* block = original[t];
    u64 count = size(block);
    u32 loop = loops.innermost[t];
    auto inside = [&](const machine_block* target) { return target && in_loop(loops, target->index, loop); };
    // The closing pair `jcc out; jmp in` becomes `j!cc in; jmp out`.
    if (instr_t* jcc = closing_jcc(block); jcc && !is_frame(jcc + 1) && inside(find_block(index, op(jcc + 1, 0))) &&
                                          !inside(find_block(index, op(jcc, 0))))
      turn_closing_pair(jcc, jcc + 1);
    // Exactly one jump within the loop, a conditional one to another block.
    u32 top = bottom_test::kNone;
    bool fits = count > 0 && machine_op_ends_flow(at(block, count - 1)->opcode);
    for (u64 i = 0; i < count && fits; ++i) {
      const instr_t* instr = at(block, i);
      if (!machine_op_is_jump(instr->opcode)) continue;
      machine_block* target = find_block(index, op(instr, 0));
      if (!target) fits = false;
      if (!fits || !inside(target)) continue;
      if (instr->opcode != MACHINE_OP_JCC || top != bottom_test::kNone || target->index == t) fits = false;
      top = target->index;
    }
    if (!fits || top == bottom_test::kNone) {
      test.latch = bottom_test::kNone;
      continue;
    }
    test.top = top;
    machine_block* next = sole_successor(index, original, original[top]);
    if (next && next != original[top] && next->index != t && in_loop(loops, next->index, loop)) {
      test.passage = top;
      test.top = next->index;
    }
  }
}

// A loop whose bottom test is reached from two or more blocks of the loop
// (the arms of an if rejoining before it, a `continue`), laid out rotated:
// the test right before the loop's head, which it falls through into, and
// right before the test an arm that a conditional jump reaches. Every way
// round the loop then takes one taken jump: the arm before the test is
// jumped to, the others jump to the test, and the test falls into the head;
// laid out below the arms, the test would be jumped to by every arm but one
// and then jump back. The test is the one block of the loop that goes back
// to the head, by a conditional jump, its other way leaving the loop.
struct rotated_loop {
  static constexpr u32 kNone = UINT32_MAX;
  u32 latch = kNone;  // by head: the test
  u32 lead = kNone;   // by head: the arm laid out before the test, or kNone
  u32 head = kNone;   // by test: the head it falls through into
};

// The loops to lay out rotated go to `rotated`, by position. Loops whose
// head or test take part in a test above its loop (find_bottom_tests) keep
// that layout.
void find_rotated_loops(const machine_function* f, const block_index& index, const std::vector<machine_block*>& original,
                        const loop_nest& loops, const std::vector<bottom_test>& tests,
                        std::vector<rotated_loop>& rotated) {
  u64 n = original.size();
  rotated.assign(n, rotated_loop{});
  if (!loops.natural) return;
  constexpr u32 kNone = rotated_loop::kNone;
  constexpr u32 kSeveral = kNone - 1;
  // By head: the one block of its loop that goes back to it (kSeveral when
  // more do). By block: how many blocks of its own loop lead to it (up to
  // 2), and whether a conditional jump reaches it.
  std::vector<u32> back(n, kNone);
  std::vector<u8> reached_from(n, 0), branched_to(n, 0);
  std::vector<u8> tested(n, 0);
  for (u64 t = 0; t < n; ++t) {
    const bottom_test& test = tests[t];
    if (test.latch == bottom_test::kNone) continue;
    tested[t] = 1;
    tested[test.latch] = 1;
    tested[test.top] = 1;
    if (test.passage != bottom_test::kNone) tested[test.passage] = 1;
  }
  for (u64 b = 0; b < n; ++b)
    for_each_successor(f, index, original[b], b, n, [&](u32 to, bool conditional) {
      if (to == b) return;
      if (conditional) branched_to[to] = 1;
      u32 loop = loops.innermost[to];
      if (loop == loop_nest::kNone || !in_loop(loops, static_cast<u32>(b), loop)) return;
      if (reached_from[to] < 2) ++reached_from[to];
      if (loop == to) back[to] = back[to] == kNone ? static_cast<u32>(b) : kSeveral;
    });
  for (u64 h = 1; h < n; ++h) {
    u32 l = back[h];
    if (loops.innermost[h] != h || l == kNone || l == kSeveral || tested[h] || tested[l]) continue;
    instr_t* jcc = closing_jcc(original[l]);
    if (reached_from[l] < 2 || !jcc || is_frame(jcc + 1)) continue;
    machine_block* taken = find_block(index, op(jcc, 0));
    machine_block* other = find_block(index, op(jcc + 1, 0));
    if (!taken || !other) continue;
    // `jcc out; jmp head` becomes `j!cc head; jmp out`: the jcc goes back.
    if (other->index == h && !in_loop(loops, taken->index, static_cast<u32>(h))) {
      turn_closing_pair(jcc, jcc + 1);
      std::swap(taken, other);
    }
    if (taken->index != h || in_loop(loops, other->index, static_cast<u32>(h))) continue;
    rotated[h].latch = l;
    rotated[l].head = static_cast<u32>(h);
  }
  // The arm before each test: the first block of the loop that only goes
  // on to the test and is reached by a conditional jump.
  for (u64 b = 1; b < n; ++b) {
    if (!branched_to[b] || tested[b]) continue;
    machine_block* next = sole_successor(index, original, original[b]);
    if (!next || next->index == b) continue;
    u32 h = rotated[next->index].head;
    if (h == kNone || rotated[h].lead != kNone || b == h || !in_loop(loops, static_cast<u32>(b), h)) continue;
    rotated[h].lead = static_cast<u32>(b);
  }
}

// Whether a jmp or jcc of `block` names `target`.
bool jumps_name(const machine_block* block, const machine_block* target) {
  const auto* data = static_cast<const instr_t*>(block->instructions.data);
  for (u64 i = 0; i < size(block); ++i)
    if (machine_op_is_jump(data[i].opcode) && names_label(op(&data[i], 0), target->label)) return true;
  return false;
}

// The position of the block whose code was written after block b's: its
// follower, past the blocks that stand right behind b only to carry b's
// own edges (split edges, which stand next to their source to keep the
// values they copy short-lived). The layout takes the written follower for
// the way b falls through, as it would with those blocks placed apart, and
// the edge blocks are laid out where the jumps to them lead.
u64 written_after(const std::vector<machine_block*>& original, u64 b) {
  u64 next = b + 1;
  while (next < original.size() && original[next]->splits_edge && jumps_name(original[b], original[next]))
    ++next;
  return next;
}

// Appends `jmp target` to a block that fell through to it.
comp_status append_jump(comp_status* status, machine_block* block, const machine_block* target) {
  machine_operand label = machine_operand_make_label(target->label, 64);
  machine_instruction jump;
  comp_status made = machine_instruction_init(status, &jump, MACHINE_OP_JMP);
  if (comp_status_is_ok(made)) made = machine_instruction_add_operand(status, &jump, &label);
  if (comp_status_is_ok(made)) made = machine_append_instr(status, block, &jump);
  machine_instruction_dispose(&jump);
  return made;
}

// Orders the blocks so that a block's jump target follows it where it can:
// the block's own successor in the original order first, then the target of
// its closing jump. The two arms of an if and else (each going on to the
// same join) are the exception: the arm the branch takes when its condition
// holds, the first in the source, follows, and the other arm is laid out
// apart. A loop's test above its body waits for the loop's latch and is
// laid out after it (find_bottom_tests): what reaches the test first goes
// on with the body's top, jumping to the test. A loop whose bottom test is
// reached from several of its blocks is laid out rotated (find_rotated_loops):
// its head waits for the test, and the chain that reaches the head goes on
// with an arm and the test instead. A block that falls through
// keeps its follower, or gets an explicit jump when the follower was placed
// elsewhere. A jump that cannot be made fails before any block moves.
// The block layout's working lists, kept from function to function so
// that a function's layout allocates nothing; those of a function of more
// than kKeptLayoutBlocks blocks are freed after it. Made when the program
// starts: a thread-local record with a destructor would register it when
// first used, which takes memory and ends the program when none is left.
struct layout_lists {
  std::vector<machine_block*> original, order;
  std::vector<bottom_test> tests;
  std::vector<rotated_loop> rotated;
  std::vector<u8> placed, waiting, several;
  std::vector<u32> moved_to;
  std::vector<string_view> labels;
};
layout_lists kept_layout;
constexpr u64 kKeptLayoutBlocks = u64{1} << 14;

comp_status order_blocks(comp_status* status, machine_function* f, block_index* index_to_move,
                         const tail_copies& copies) {
  const block_index& index = *index_to_move;
  u64 n = f->blocks.count;
  if (n < 3) return comp_status_ok(status);
  layout_lists& lists = kept_layout;
  std::vector<machine_block*>& original = lists.original;
  std::vector<machine_block*>& order = lists.order;
  original.resize(n);
  order.clear();
  for (u64 b = 0; b < n; ++b) original[b] = block_at(f, b);
  // Loops are looked for only where code is laid out for speed (-O2 and up,
  // which also align loops); below, the search is not worth its time and
  // every test keeps its place.
  loop_nest loops;
  loops.natural = false;
  if (f->flags & MACHINE_FUNCTION_ALIGN_LOOPS) loops = find_loops(f, index, original);
  std::vector<bottom_test>& tests = lists.tests;
  find_bottom_tests(index, original, loops, tests, lists.several);
  std::vector<rotated_loop>& rotated = lists.rotated;
  find_rotated_loops(f, index, original, loops, tests, rotated);
  std::vector<u8>& placed = lists.placed;
  std::vector<u8>& waiting = lists.waiting;
  placed.assign(n, 0);
  waiting.assign(n, 0);
  order.reserve(n);
  // The second round places the tests whose latch did not lead to them.
  for (int round = 0; round < 2; ++round) {
    for (u64 start = 0; start < n; ++start) {
      u64 b = start, from = n;  // from: the block placed just before b, which leads to it
      while (b < n && !placed[b]) {
        // A block may wait, the chain going on elsewhere: a test above its
        // loop waits for the loop's latch and goes on with the body's top
        // (a test the chain goes on to waits only when that one does not);
        // the head of a rotated loop waits for its test and goes on with
        // the arm before the test, or the test itself.
        const bottom_test& test = tests[b];
        const rotated_loop& rotation = rotated[b];
        u64 instead = n;
        if (round == 0 && test.latch != bottom_test::kNone && test.latch != from && !placed[test.latch] &&
            !waiting[test.top]) {
          waiting[b] = 1;
          instead = test.top;
        } else if (rotation.latch != rotated_loop::kNone && rotation.latch != from && !placed[rotation.latch]) {
          instead = rotation.lead != rotated_loop::kNone && !placed[rotation.lead] ? rotation.lead : rotation.latch;
        }
        if (instead != n) {
          // A block falling through to the waiting one jumps instead.
          if (from < n && falls_through(original[from])) KX_TRY(append_jump(status, original[from], original[b]));
          from = n;
          b = instead;
          continue;
        }
        placed[b] = 1;
        from = b;
        machine_block* block = original[b];
        order.push_back(block);
        u64 count = size(block);
        const instr_t* last = count ? at(block, count - 1) : nullptr;
        if (falls_through(block)) {
          if (b + 1 < n && placed[b + 1]) KX_TRY(append_jump(status, block, original[b + 1]));
          b = b + 1;
          continue;
        }
        u64 next = n;
        if (rotation.head != rotated_loop::kNone && !placed[rotation.head]) next = rotation.head;
        if (next == n && test.passage != bottom_test::kNone && !placed[test.passage]) next = test.passage;
        // A test at the bottom of its loop whose way back passes through a
        // block of copies: that block follows, and the exit is the jump.
        if (next == n && loops.natural && last->opcode == MACHINE_OP_JMP && count >= 2 &&
            at(block, count - 2)->opcode == MACHINE_OP_JCC && loops.innermost[b] != loop_nest::kNone) {
          u32 loop = loops.innermost[b];
          machine_block* back = find_block(index, op(at(block, count - 2), 0));
          machine_block* exit = find_block(index, op(last, 0));
          if (back && exit && !placed[back->index] && in_loop(loops, back->index, loop) &&
              !in_loop(loops, exit->index, loop) && sole_successor(index, original, back) == original[loop])
            next = back->index;
        }
        const u64 written = written_after(original, b);
        for (u64 i = count >= 2 ? count - 2 : 0; i < count && next == n; ++i) {
          const instr_t* jump = at(block, i);
          if (!machine_op_is_jump(jump->opcode)) continue;
          machine_block* target = find_block(index, op(jump, 0));
          if (target && target->index == written && !placed[written]) next = written;
        }
        const instr_t* jcc = closing_jcc(block);
        if (next == n && jcc) {
          machine_block* taken = find_block(index, op(jcc, 0));
          machine_block* other = find_block(index, op(last, 0));
          // A block carrying an edge is no arm of its own: an if without an
          // else keeps the layout of the jumps below.
          if (taken && other && taken != other && !placed[taken->index] && !placed[other->index] &&
              !taken->splits_edge && !other->splits_edge) {
            string_view join = join_label(index, original, copies, taken);
            if (join.data && !sv_equal(join, taken->label) && !sv_equal(join, other->label) &&
                sv_equal(join, join_label(index, original, copies, other)))
              next = taken->index;
          }
        }
        if (next == n && last->opcode == MACHINE_OP_JMP)
          if (machine_block* target = find_block(index, op(last, 0)); target && !placed[target->index])
            next = target->index;
        // Within a loop, a block whose jmp goes to a block already laid out
        // goes on with its conditional jump's target: `jcc A; jmp B` turns
        // into `j!cc B` falling into A, one taken jump fewer on the way to A.
        if (next == n && jcc && loops.natural && loops.innermost[b] != loop_nest::kNone)
          if (machine_block* taken = find_block(index, op(jcc, 0));
              taken && !placed[taken->index] && in_loop(loops, taken->index, loops.innermost[b]))
            next = taken->index;
        b = next;
      }
    }
  }
  std::vector<u32>& moved_to = lists.moved_to;  // by old position, which is the old index
  moved_to.resize(n);
  for (u64 b = 0; b < n; ++b) {
    moved_to[order[b]->index] = static_cast<u32>(b);
    *vector_get<machine_block*>(&f->blocks, b) = order[b];
    order[b]->index = static_cast<u32>(b);
  }
  follow_moved_blocks(index_to_move, f, moved_to, lists.labels);
  if (n > kKeptLayoutBlocks) lists = layout_lists{};
  return comp_status_ok(status);
}

// With the blocks in their final order: a jump to the block that follows is
// dropped, and `jcc next; jmp other` becomes `j!cc other`.
u32 fall_through_to_next(machine_function* f) {
  u32 count = 0;
  for (u64 b = 0; b + 1 < f->blocks.count; ++b) {
    machine_block* block = block_at(f, b);
    machine_block* next = block_at(f, b + 1);
    if (!block || !next) continue;
    u64 n = size(block);
    if (n >= 2) {
      instr_t* jcc = at(block, n - 2);
      instr_t* jmp = at(block, n - 1);
      if (jcc->opcode == MACHINE_OP_JCC && jmp->opcode == MACHINE_OP_JMP && is_jump_to(jcc, MACHINE_OP_JCC, next->label) &&
          nops(jmp) >= 1) {
        *op(jcc, 0) = *op(jmp, 0);
        jcc->cond ^= 1;  // x86 condition codes come in complementary pairs
        peephole_remove_at(block, n - 1);
        ++count;
        n = size(block);
      }
    }
    if (n >= 1 && is_jump_to(at(block, n - 1), MACHINE_OP_JMP, next->label) && !is_frame(at(block, n - 1))) {
      peephole_remove_at(block, n - 1);
      ++count;
      n = size(block);
    }
    // Both ways lead to the next block.
    if (n >= 1 && is_jump_to(at(block, n - 1), MACHINE_OP_JCC, next->label)) {
      peephole_remove_at(block, n - 1);
      ++count;
    }
  }
  return count;
}

// One pass that keeps the rest in order: a block may hold many nops (every
// copy that allocation merged away). The entry block also loses its moves of a register onto itself (the
// parameters allocation left in place): pass 1, the first of the block
// passes, would drop them all the same, at the cost of a pass and a new
// look at the block's shapes. The branch-tail copies, which run before it,
// measure a block with them, but a block that starts with the prolog is
// never copied.
void remove_nops(machine_block* block, bool entry) {
  auto* data = static_cast<instr_t*>(block->instructions.data);
  const bool noop_moves = entry && size(block) != 0 && is_frame(&data[0]);
  u64 kept = 0;
  for (u64 i = 0; i < size(block); ++i) {
    if (data[i].opcode == MACHINE_OP_NOP && !is_frame(&data[i])) continue;
    if (noop_moves && is_noop_move(&data[i])) continue;
    if (kept != i) data[kept] = data[i];
    ++kept;
  }
  block->instructions.count = kept;
}

}  // namespace

comp_status x64_peephole_optimize_function(comp_status* status, machine_function* function) {
  if (!function) return comp_status_ok(status);
  for (u64 b = 0; b < function->blocks.count; ++b)
    if (machine_block* block = machine_function_block(function, b)) remove_nops(block, b == 0);
  block_index index;
  machine_index_labels(&index, function);
  // The blocks the copies leave unreached are dropped before the jumps are
  // threaded, as the jumps stood right after the copies. Mostly the walk
  // after the threading drops them instead, with no walk of its own: when
  // the block passes took no jump away, no label names two blocks and there
  // are no jump tables, no jump of a reached block names them, so the
  // threading reads the same, and where no jump was threaded that walk
  // finds exactly them.
  tail_copies copies;
  u32 copied = duplicate_branch_tails(function, index, &copies);
  lost_edges lost;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    lost.position = static_cast<u32>(b);
    KX_TRY(optimize_block(status, machine_function_block(function, b), copied ? &lost : nullptr));
  }
  bool copies_first = copied && (!lost.edges.empty() || index.duplicate_labels || function->jump_labels.count);
  // The walk sees the jumps as the copies left them: those now and those
  // the block passes took away.
  if (copies_first && remove_unreachable_blocks(function, index, nullptr, &lost)) machine_index_labels(&index, function);
  jump_edges edges;
  u32 threaded = thread_jumps(function, index, &edges);
  if ((threaded || (copied && !copies_first)) && remove_unreachable_blocks(function, index, &edges))
    machine_index_labels(&index, function);
  KX_TRY(order_blocks(status, function, &index, copies));
  fall_through_to_next(function);
  peephole_conditional_moves(function, index);
  peephole_form_jump_tables_once(function);
  return comp_status_ok(status);
}

}  // namespace korvex
