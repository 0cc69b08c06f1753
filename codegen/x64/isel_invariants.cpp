// Address arithmetic that does not change in a loop is selected once, at the
// end of the block that enters the loop, instead of on every turn: a row's
// address `a + i * 1200` in the inner loop of a matrix product, say. Only
// pure integer arithmetic moves (gep, add, sub, mul, shl, integer casts and
// constants), which cannot fault, so forming it on a path that never
// reaches its old place changes nothing but a register; and only what
// forms addresses, so other values keep their place and do not hold a
// register through the loop.
#include <algorithm>

#include "codegen/x64/isel_internal.h"

namespace korvex {

namespace {

constexpr u32 kNone = UINT32_MAX;

// How many loops out an instruction may move: each level is one more
// question per operand, and deeper nests than this are rare.
constexpr u32 kMaxLevels = 8;

bool is_integer_like(const ir_type* type) {
  return type->kind == IR_TYPE_PTR || (type->kind >= IR_TYPE_I8 && type->kind <= IR_TYPE_I64);
}

// Whether the instruction is pure integer arithmetic that may be formed
// anywhere its operands are known.
bool movable(const ir_instruction* instr) {
  if (!instr->result_id || !is_integer_like(&instr->result_type)) return false;
  switch (instr->opcode) {
    case IR_OP_CONST: return true;
    case IR_OP_GEP:
    case IR_OP_ADD:
    case IR_OP_SUB:
    case IR_OP_MUL:
    case IR_OP_SHL: break;
    case IR_OP_CAST: {
      const ir_value* source = isel_value_operand(instr, 0);
      return source && is_integer_like(&source->type) && ir_instruction_operand_count(instr) == 1;
    }
    default: return false;
  }
  if (ir_instruction_operand_count(instr) != 2) return false;
  for (u64 k = 0; k < 2; ++k) {
    const ir_value* v = isel_value_operand(instr, k);
    if (!v || !is_integer_like(&v->type)) return false;
  }
  return true;
}

}  // namespace

namespace {

// The preheader of the loop at `head`: the one block outside the loop that
// jumps to the head, jumping nowhere else, with a plain branch to close it;
// kNone when there is none. inside(p) tells whether block p lies in the loop.
template <typename Inside>
u32 find_preheader(ir_function* function, const isel_function_state* state, u64 head, Inside&& inside) {
  const std::vector<u64>& pred_start = state->scratch.predecessor_start;
  const std::vector<u64>& preds = state->scratch.predecessor_list;
  const std::vector<u64>& succ_start = state->scratch.successor_start;
  u64 outside = kNone;
  bool one = true;
  for (u64 k = pred_start[head]; k < pred_start[head + 1]; ++k) {
    u64 p = preds[k];
    if (inside(p)) continue;
    if (outside != kNone && outside != p) one = false;
    outside = p;
  }
  if (one && outside != kNone && succ_start[outside + 1] - succ_start[outside] == 1) {
    std::span<const ir_instruction> closing = isel_instructions(ir_function_block_at(function, outside));
    if (!closing.empty() && closing.back().opcode == IR_OP_BR) return static_cast<u32>(outside);
  }
  return kNone;
}

}  // namespace

void isel_find_loop_nest(ir_function* function, isel_function_state* state) {
  isel_loop_nest& nest = state->loops;
  const u64 n = ir_function_block_count(function);
  nest.loops.clear();
  nest.innermost.assign(n, kNone);
  const std::vector<std::pair<u64, u64>>& back_edges = state->scratch.back_edges;  // sorted by head
  // Loops only estimated (no forest, too many to walk one by one) get no
  // nest: walking each here would cost the square of the function, and
  // nothing moves out of them.
  if (back_edges.empty() || state->scratch.loops_estimated) return;
  const std::vector<u64>& rank = state->scratch.rank;
  const std::vector<u64>& pred_start = state->scratch.predecessor_start;
  const std::vector<u64>& preds = state->scratch.predecessor_list;
  // The heads in selection order: an outer loop's head comes before the
  // heads of the loops inside it, so the last loop to claim a block is its
  // innermost one.
  struct head_edges {
    u64 head;
    u64 first, last;  // its back edges in back_edges
  };
  std::vector<head_edges> heads;
  for (u64 e = 0; e < back_edges.size();) {
    u64 first = e;
    while (e < back_edges.size() && back_edges[e].first == back_edges[first].first) ++e;
    heads.push_back({back_edges[first].first, first, e});
  }
  std::sort(heads.begin(), heads.end(), [&](const head_edges& a, const head_edges& b) { return rank[a.head] < rank[b.head]; });
  const bool forest = state->scratch.loop_forest;
  isel_number_dominators(state);
  // With the loops found as a forest, loop ids by head; each block's
  // innermost loop and each loop's parent come from it.
  std::vector<u32>& id_of_head = state->scratch.loop_id_of_head;
  if (forest) {
    id_of_head.assign(n, kNone);
    for (u64 k = 0; k < heads.size(); ++k) id_of_head[heads[k].head] = static_cast<u32>(k);
    for (u64 b = 0; b < n; ++b) {
      const u32 head = state->scratch.loops.loop_of[b];
      if (head != kNone) nest.innermost[b] = id_of_head[head];
    }
  }
  std::vector<u64>& stamp = state->scratch.stamp;
  std::vector<u64>& work = state->scratch.work;
  if (!forest) stamp.assign(n, 0);
  for (const head_edges& h : heads) {
    const u32 id = static_cast<u32>(nest.loops.size());
    const u64 mark = u64{id} + 1;
    isel_loop loop{};
    loop.head = static_cast<u32>(h.head);
    loop.preheader = kNone;
    // Natural when the head dominates every block that jumps back to it:
    // then it dominates the whole loop, and a value defined outside the
    // loop and used inside is defined before the loop is entered.
    loop.natural = true;
    for (u64 e = h.first; e < h.last; ++e)
      if (!isel_block_dominates(state, h.head, back_edges[e].second)) loop.natural = false;
    if (forest) {
      const u32 parent_head = state->scratch.loops.parent[h.head];
      loop.parent = parent_head == kNone ? kNone : id_of_head[parent_head];
      nest.loops.push_back(loop);
      continue;
    }
    loop.parent = nest.innermost[h.head];
    work.clear();
    for (u64 e = h.first; e < h.last; ++e) work.push_back(back_edges[e].second);
    stamp[h.head] = mark;
    nest.innermost[h.head] = id;
    while (!work.empty()) {
      u64 b = work.back();
      work.pop_back();
      if (stamp[b] == mark) continue;
      stamp[b] = mark;
      nest.innermost[b] = id;
      for (u64 k = pred_start[b]; k < pred_start[b + 1]; ++k)
        if (stamp[preds[k]] != mark) work.push_back(preds[k]);
    }
    loop.preheader = find_preheader(function, state, h.head, [&](u64 p) { return stamp[p] == mark; });
    nest.loops.push_back(loop);
  }
  // Numbers of a walk of the loop tree: loop a holds loop b exactly when
  // a.enter <= b.enter and b.leave <= a.leave. The loops are listed with
  // every parent before its children.
  const u32 count = static_cast<u32>(nest.loops.size());
  std::vector<u32> child_start(count + 2, 0), children(count);
  for (const isel_loop& loop : nest.loops)
    if (loop.parent != kNone) ++child_start[loop.parent + 2];
  for (u32 l = 0; l < count; ++l) child_start[l + 2] += child_start[l + 1];
  for (u32 l = 0; l < count; ++l)
    if (nest.loops[l].parent != kNone) children[child_start[nest.loops[l].parent + 1]++] = l;
  u32 clock = 0;
  std::vector<std::pair<u32, u32>> stack;  // loop, next child
  for (u32 root = 0; root < count; ++root) {
    if (nest.loops[root].parent != kNone) continue;
    nest.loops[root].enter = clock++;
    stack.push_back({root, child_start[root]});
    while (!stack.empty()) {
      auto& [loop, next] = stack.back();
      if (next < child_start[loop + 1]) {
        u32 child = children[next++];
        nest.loops[child].enter = clock++;
        stack.push_back({child, child_start[child]});
        continue;
      }
      nest.loops[loop].leave = clock++;
      stack.pop_back();
    }
  }
  if (!forest) return;
  for (isel_loop& loop : nest.loops) {
    loop.preheader = find_preheader(function, state, loop.head, [&](u64 p) {
      const u32 inner = nest.innermost[p];
      return inner != kNone && loop.enter <= nest.loops[inner].enter && nest.loops[inner].leave <= loop.leave;
    });
  }
}

void isel_plan_invariants(ir_function* function, isel_function_state* state) {
  const isel_loop_nest& nest = state->loops;
  state->hoisted_to.clear();
  state->hoist_start.clear();
  state->hoist_list.clear();
  // Where a loop is entered other than through its head (a jump into its
  // middle), the loops found need not nest: nothing moves.
  if (nest.loops.empty()) return;
  for (const isel_loop& loop : nest.loops)
    if (!loop.natural) return;
  const u64 n = ir_function_block_count(function);
  const u64 ids = state->defs.size();
  // By result id: the block where the value is known, its own or the one it
  // moves to; kNone for the values of instructions not yet met.
  std::vector<u32>& place = state->scratch.place;
  place.assign(ids, kNone);
  auto holds = [&](u32 outer, u32 inner) {
    const isel_loop& a = nest.loops[outer];
    const isel_loop& b = nest.loops[inner];
    return a.enter <= b.enter && b.leave <= a.leave;
  };
  // Whether a block lies in loop l.
  auto in_loop = [&](u32 block, u32 l) {
    u32 inner = block < nest.innermost.size() ? nest.innermost[block] : kNone;
    return inner != kNone && holds(l, inner);
  };
  std::vector<const ir_instruction*>& moved = state->scratch.moved;  // in selection order
  moved.clear();
  for (u64 b : state->scratch.order) {
    if (b >= n) continue;
    const u32 block = static_cast<u32>(b);
    for (const ir_instruction& instr : isel_instructions(ir_function_block_at(function, b))) {
      if (!instr.result_id || instr.result_id >= ids) continue;
      u32 at = block;
      u32 loop = nest.innermost[b];
      if (loop != kNone && movable(&instr)) {
        for (u32 level = 0; level < kMaxLevels && loop != kNone; ++level) {
          const isel_loop& l = nest.loops[loop];
          if (l.preheader == kNone) break;
          bool invariant = true;
          for (const ir_operand& op : isel_operands(&instr)) {
            if (op.kind != IR_OPERAND_VALUE || op.value.kind != IR_VALUE_TEMP) continue;
            u32 known = op.value.id < ids ? place[op.value.id] : kNone;
            if (known == kNone || in_loop(known, loop)) invariant = false;
          }
          if (!invariant) break;
          at = l.preheader;
          loop = l.parent;
        }
      }
      if (place[instr.result_id] == kNone) place[instr.result_id] = at;
      if (at != block) moved.push_back(&instr);
    }
  }
  if (moved.empty()) return;
  // Only address arithmetic stays moved: the geps and what their operands
  // are made of, through arithmetic that may move (`row * width` in
  // `p[row * width + k]`, though the sum changes from turn to turn).
  std::vector<u8>& kept = state->scratch.kept;  // by result id: forms an address
  kept.assign(ids, 0);
  std::vector<u32>& work = state->scratch.candidates;
  work.clear();
  for (const ir_instruction* instr : moved)
    if (instr->opcode == IR_OP_GEP) {
      kept[instr->result_id] = 1;
      work.push_back(instr->result_id);
    }
  for (u64 b = 0; b < n; ++b) {
    if (nest.innermost[b] == kNone) continue;
    for (const ir_instruction& instr : isel_instructions(ir_function_block_at(function, b)))
      if (instr.opcode == IR_OP_GEP && instr.result_id && instr.result_id < ids && !kept[instr.result_id]) {
        kept[instr.result_id] = 1;
        work.push_back(instr.result_id);
      }
  }
  while (!work.empty()) {
    const ir_instruction* instr = isel_def(state, work.back());
    work.pop_back();
    for (const ir_operand& op : isel_operands(instr)) {
      if (op.kind != IR_OPERAND_VALUE || op.value.kind != IR_VALUE_TEMP || op.value.id >= ids || kept[op.value.id])
        continue;
      const ir_instruction* def = isel_def(state, op.value.id);
      if (!def || !movable(def)) continue;
      kept[op.value.id] = 1;
      work.push_back(op.value.id);
    }
  }
  state->hoisted_to.assign(ids, kNone);
  state->hoist_start.assign(n + 1, 0);
  u64 total = 0;
  for (const ir_instruction* instr : moved) {
    if (!kept[instr->result_id]) continue;
    u32 at = place[instr->result_id];
    state->hoisted_to[instr->result_id] = at;
    ++state->hoist_start[at + 1];
    ++total;
  }
  if (total == 0) {
    state->hoisted_to.clear();
    state->hoist_start.clear();
    return;
  }
  for (u64 b = 0; b < n; ++b) state->hoist_start[b + 1] += state->hoist_start[b];
  state->hoist_list.resize(total);
  std::vector<u32>& fill = state->scratch.hoist_fill;
  fill.assign(state->hoist_start.begin(), state->hoist_start.end() - 1);
  for (const ir_instruction* instr : moved)
    if (kept[instr->result_id]) state->hoist_list[fill[state->hoisted_to[instr->result_id]]++] = instr;
  // The planning after this one sees each moved instruction, and each use
  // it makes, in the block it is selected in.
  auto moved_to = [&](const ir_instruction* instr) {
    u32 id = instr->result_id;
    return id && id < ids ? state->hoisted_to[id] : kNone;
  };
  for (auto* list : {&state->address_candidates, &state->extension_candidates, &state->memory_candidates})
    for (isel_function_state::noted_instruction& noted : *list)
      if (u32 at = moved_to(noted.instr); at != kNone) noted.block = at;
  for (u64 k = 0; k < state->use_start.back(); ++k) {
    isel_use& use = state->use_list[k];
    if (u32 at = moved_to(use.user); at != kNone) use.block = at;
  }
}

}  // namespace korvex
