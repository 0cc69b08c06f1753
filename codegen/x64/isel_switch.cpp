// Dispatch of a lowered switch: a chain of blocks that each test one value
// for equality with a constant is replaced by one range check and a jump
// through a table when the constants are dense enough.
#include <algorithm>

#include "codegen/x64/isel_internal.h"

namespace korvex {

namespace {

// Fewer cases than this compare as fast as a table jump costs.
constexpr u64 kSwitchTableMinCases = 4;
// A table at most this many times longer than its cases, so a sparse switch
// keeps its compares instead of a table of mostly default entries.
constexpr u64 kSwitchTableMaxSpread = 8;
// At most this many entries (4 bytes each).
constexpr u64 kSwitchTableMaxEntries = u64{1} << 16;

// One test of a chain: the block ends in `brcond (cmp_eq x, k), T, F` with
// the compare fused into the branch.
struct chain_test {
  const ir_value* selector;
  i64 key;  // extended from the selector's width by its signedness
  const ir_basic_block* equal;
  const ir_basic_block* other;
};

bool same_value(const ir_value* a, const ir_value* b) {
  return a->kind == b->kind && a->id == b->id && (a->kind == IR_VALUE_TEMP || a->kind == IR_VALUE_PARAM);
}

bool read_test(const isel_function_state* state, ir_basic_block* block, chain_test* out) {
  u64 count = ir_block_instruction_count(block);
  if (count < 2) return false;
  const ir_instruction* branch = ir_block_instruction_at(block, count - 1);
  if (branch->opcode != IR_OP_BRCOND || ir_instruction_operand_count(branch) != 3) return false;
  const ir_operand* cond = ir_instruction_operand_at(branch, 0);
  const ir_operand* yes = ir_instruction_operand_at(branch, 1);
  const ir_operand* no = ir_instruction_operand_at(branch, 2);
  if (cond->kind != IR_OPERAND_VALUE || cond->value.kind != IR_VALUE_TEMP || yes->kind != IR_OPERAND_BLOCK ||
      no->kind != IR_OPERAND_BLOCK || !yes->block || !no->block || yes->block == no->block)
    return false;
  const ir_instruction* fused = state->fused_compares.find(cond->value.id);
  if (!fused || fused != ir_block_instruction_at(block, count - 2) || fused->opcode != IR_OP_CMP_EQ ||
      ir_instruction_operand_count(fused) != 2)
    return false;
  const ir_operand* a = ir_instruction_operand_at(fused, 0);
  const ir_operand* b = ir_instruction_operand_at(fused, 1);
  if (a->kind != IR_OPERAND_VALUE || b->kind != IR_OPERAND_VALUE) return false;
  if (a->value.kind == IR_VALUE_CONST_INT) std::swap(a, b);
  if (b->value.kind != IR_VALUE_CONST_INT || (a->value.kind != IR_VALUE_TEMP && a->value.kind != IR_VALUE_PARAM))
    return false;
  if (a->value.type.kind < IR_TYPE_I8 || a->value.type.kind > IR_TYPE_I64) return false;
  ir_value key = b->value;
  key.type = a->value.type;
  *out = chain_test{&a->value, isel_normalized_int(&key), yes->block, no->block};
  return true;
}

// A target that merges values from the chain needs copies on the very edge
// the table would skip: such a chain keeps its compares.
bool merges_from(const ir_function* function, ir_basic_block* block, const std::vector<u8>& in_chain) {
  for (u64 i = 0; i < ir_block_instruction_count(block); ++i) {
    const ir_instruction* instr = ir_block_instruction_at(block, i);
    if (instr->opcode != IR_OP_PHI) break;
    for (u64 k = 1; k < ir_instruction_operand_count(instr); k += 2) {
      const ir_operand* pred = ir_instruction_operand_at(instr, k);
      u64 position = pred->kind == IR_OPERAND_BLOCK ? isel_block_position(function, pred->block) : UINT64_MAX;
      if (position != UINT64_MAX && in_chain[position]) return true;
    }
  }
  return false;
}

}  // namespace

void isel_plan_switch_tables(ir_function* function, const std::vector<u64>& order, isel_function_state* state) {
  u64 n = ir_function_block_count(function);
  state->switch_skipped.assign(n, 0);
  std::vector<u8>& claimed = state->scratch.claimed;
  std::vector<u8>& in_chain = state->scratch.in_chain;
  claimed.assign(n, 0);
  in_chain.assign(n, 0);
  std::vector<u64>& chain = state->scratch.chain;
  std::vector<u64>& targets = state->scratch.targets;
  std::vector<std::pair<i64, u64>>& cases = state->scratch.cases;  // key, target block position
  cases.clear();
  for (u64 head : order) {
    chain_test test;
    if (claimed[head] || !read_test(state, ir_function_block_at(function, head), &test)) continue;
    const ir_value* selector = test.selector;
    chain.assign(1, head);
    cases.clear();
    // Each following block that only tests the same value, and is reached
    // only from the test before it, joins the chain.
    for (;;) {
      u64 equal = isel_block_position(function, test.equal), next = isel_block_position(function, test.other);
      if (equal >= n || next >= n) break;
      cases.push_back({test.key, equal});
      ir_basic_block* block = ir_function_block_at(function, next);
      chain_test more;
      if (claimed[next] || next == head || state->sole_predecessor[next] != chain.back() ||
          ir_block_instruction_count(block) != 2 || !read_test(state, block, &more) ||
          !same_value(more.selector, selector))
        break;
      chain.push_back(next);
      test = more;
    }
    u64 otherwise = isel_block_position(function, test.other);
    for (u64 b : chain) claimed[b] = 1;
    // By value; of a value tested twice the first test counts, as in the chain.
    std::stable_sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    cases.erase(std::unique(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                cases.end());
    if (otherwise >= n || cases.size() < kSwitchTableMinCases) continue;
    const i64 low = cases.front().first;
    u64 span = static_cast<u64>(cases.back().first) - static_cast<u64>(low);
    if (span >= kSwitchTableMaxEntries || span >= kSwitchTableMaxSpread * cases.size()) continue;
    targets.assign(1, otherwise);
    for (const auto& c : cases) targets.push_back(c.second);
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    for (u64 b : chain) in_chain[b] = 1;
    bool merges = std::any_of(targets.begin(), targets.end(), [&](u64 b) {
      return merges_from(function, ir_function_block_at(function, b), in_chain);
    });
    for (u64 b : chain) in_chain[b] = 0;
    if (merges) continue;
    isel_switch_table table{selector, low, std::vector<u64>(span + 1, otherwise), otherwise};
    for (const auto& c : cases) table.targets[static_cast<u64>(c.first) - static_cast<u64>(low)] = c.second;
    state->switch_tables.emplace(head, std::move(table));
    for (u64 k = 1; k < chain.size(); ++k) state->switch_skipped[chain[k]] = 1;
  }
}

// index = selector - low (64-bit, the selector extended as its type says);
// an index above the last entry goes to `otherwise`, unsigned, so values
// below `low` do too; then the table jump.
comp_status isel_select_switch_table(comp_status* status, isel_context* c, const isel_switch_table& table) {
  machine_operand selector, index = isel_new_vreg(c);
  KX_TRY(isel_value_in_reg(status, c, table.selector, &selector));
  KX_TRY(isel_extend_if_unextended(status, c, table.selector, &selector));
  KX_TRY(isel_emit_mov(status, c, &index, &selector));
  if (table.low != 0) {
    machine_operand low = machine_operand_make_imm(table.low, 64);
    if (table.low < INT32_MIN || table.low > INT32_MAX) {
      machine_operand wide = isel_new_vreg(c);
      KX_TRY(isel_emit_mov(status, c, &wide, &low));
      low = wide;
    }
    KX_TRY(isel_emit(status, c, MACHINE_OP_SUB, &index, &low));
  }
  machine_operand last = machine_operand_make_imm(static_cast<i64>(table.targets.size() - 1), 64);
  KX_TRY(isel_emit(status, c, MACHINE_OP_CMP, &index, &last));
  ir_basic_block* otherwise = ir_function_block_at(c->state->function, table.otherwise);
  machine_operand otherwise_label = machine_operand_make_label(otherwise->name, 64);
  KX_TRY(isel_emit(status, c, MACHINE_OP_JCC, &otherwise_label, nullptr, X64_CC_A));
  std::vector<string_view> labels;
  labels.reserve(table.targets.size());
  for (u64 b : table.targets) labels.push_back(ir_function_block_at(c->state->function, b)->name);
  u64 first = 0;
  KX_TRY(machine_function_add_jump_table(status, c->function, labels.data(), labels.size(), &first));
  machine_operand first_entry = machine_operand_make_imm(static_cast<i64>(first), 64);
  machine_operand entries = machine_operand_make_imm(static_cast<i64>(labels.size()), 64);
  machine_instruction jump = machine_instruction_make(MACHINE_OP_JTAB, c->span, 0, &index, &first_entry, &entries);
  return machine_append_instr(status, c->block, &jump);
}

}  // namespace korvex
