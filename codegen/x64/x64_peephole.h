// Block-local peephole passes run after frame layout. They never touch the
// prolog and epilog (instructions marked MACHINE_COND_FRAME).
#pragma once

#include <cstring>
#include <vector>

#include "codegen/x64/machine_ir.h"

namespace korvex {

comp_status x64_peephole_optimize_function(comp_status* status, machine_function* function);
comp_status x64_peephole_optimize_block(comp_status* status, machine_block* block);

u32 peephole_pass1_noop_movs(machine_block* block);
u32 peephole_pass2_fold_chains(machine_block* block);
u32 peephole_pass3_dead_regs(machine_block* block);
u32 peephole_pass4_direct_store(machine_block* block);
u32 peephole_pass5_merge_stores(machine_block* block);
u32 peephole_pass7_dup_loads(machine_block* block);
u32 peephole_pass8_canonicalize_zero_and_flags(machine_block* block);
u32 peephole_pass9_dead_copies(machine_block* block);
// A register tested against zero right before a jump on equal / not equal,
// when the register's value is known there: a constant decides the jump
// (or drops it), and a 0/1 just set from the flags jumps on those flags.
u32 peephole_branch_on_known_value(machine_block* block);

// Copies followed by additions, additions of three terms and
// multiplications by 3, 5 and 9 become one lea where the flags are dead
// (x64_peephole_lea.cpp); run after the passes above.
u32 peephole_lea_forms(machine_block* block);

// Jump tables whose jumps would form the address each time get it formed
// once at entry, in a volatile register the function never touches
// (x64_jump_table_base.cpp). Returns the tables so placed.
u32 peephole_form_jump_tables_once(machine_function* function);

// The blocks of a function by label, for the passes that follow jumps: an
// open-addressed table of block positions keyed by a hash of the label, the
// first block of a label winning as in the emitter. Built again when blocks
// go; the block order carries it along when blocks move.
struct peephole_block_index {
  struct entry {
    u32 hash;      // of the label
    u32 position;  // kNoBlock: empty
  };
  static constexpr u32 kNoBlock = ~u32{0};
  const machine_function* function = nullptr;
  std::vector<entry> entries;        // a power of two, at most half full
  std::vector<string_view> labels;   // by position: a lookup reads no block
  bool duplicate_labels = false;     // some label names more than one block
};
void peephole_index_blocks(peephole_block_index* index, const machine_function* function);

// Labels are short ("c_if_end_6", ".edge.3.7") and differ mostly in their
// last digits: the hash mixes the length, the first eight bytes and the
// last eight (the whole label when it is shorter), which reads a label in
// at most two loads.
inline u32 peephole_label_hash(string_view label) {
  constexpr u64 kMultiplier = 0x9E3779B97F4A7C15ull;
  const char* p = label.data;
  u64 n = label.length;
  u64 head = 0, tail = 0;
  if (n >= 8) {
    std::memcpy(&head, p, 8);
    std::memcpy(&tail, p + n - 8, 8);
  } else {
    for (u64 i = 0; i < n; ++i) tail = (tail << 8) | static_cast<u8>(p[i]);
  }
  u64 h = (n * kMultiplier) ^ head;
  h = (h ^ (h >> 29)) * kMultiplier ^ tail;
  h = (h ^ (h >> 32)) * kMultiplier;
  return static_cast<u32>(h >> 32);
}

inline bool peephole_same_label(string_view a, string_view b) {
  return a.length == b.length && (a.data == b.data || a.length == 0 || std::memcmp(a.data, b.data, a.length) == 0);
}

// The position of the first block labelled `label`, or kNoBlock. Every
// jump the passes follow asks, so it is inline.
inline u32 peephole_find_position(const peephole_block_index& index, string_view label) {
  if (!label.data) label = string_view{"", 0};
  u32 hash = peephole_label_hash(label);
  u64 mask = index.entries.size() - 1;
  for (u64 k = hash & mask;; k = (k + 1) & mask) {
    const peephole_block_index::entry& e = index.entries[k];
    if (e.position == peephole_block_index::kNoBlock) return e.position;
    if (e.hash == hash && peephole_same_label(index.labels[e.position], label)) return e.position;
  }
}
// That block, or null.
inline machine_block* peephole_find_block(const peephole_block_index& index, string_view label) {
  u32 position = peephole_find_position(index, label);
  return position == peephole_block_index::kNoBlock ? nullptr : machine_function_block(index.function, position);
}


// A conditional jump over register copies, or to copies that jump straight
// back, becomes cmovs (x64_peephole_cmov.cpp); runs on the final block
// order. Returns the jumps replaced.
u32 peephole_conditional_moves(machine_function* function);
// The same with the function's blocks already indexed in their final order.
u32 peephole_conditional_moves(machine_function* function, const peephole_block_index& index);

void peephole_remove_at(machine_block* block, u64 index);
u32 peephole_fix_mem_to_mem(machine_block* block);
bool op_matches_reg(const machine_operand* operand, u32 kind, u32 id);

bool peephole_reg_written_by(const machine_instruction* instr, const machine_operand* reg);
bool peephole_reg_read_by(const machine_instruction* instr, const machine_operand* reg);
bool peephole_flags_dead_after(const machine_block* block, u64 index);

}  // namespace korvex
