// Slot sharing: the lifetime of every slot, worked out from the code, and
// one place in the frame for slots whose lifetimes do not overlap.
//
// A slot is live at a point when both hold:
// - it may have come to life and not ended: some path reaches the point
//   from a lifetime_start or an access of the slot (a read, a write, or an
//   address taken) without passing a lifetime_end. A front end that marks
//   an object's scope thus bounds it even when its address escapes; an
//   object without markers lives from its first access on.
// - when its address is never taken, what it holds may still be read: some
//   path leads from the point to a read of it without passing a write of
//   the whole slot. An object reached through a pointer has no such bound.
// Selection's slots are worked out in a function whose front end marks
// lifetimes (elsewhere every object lives as long as the call), spill slots
// in every function.
//
// The lifetime is then taken as one range of instruction positions, from
// the first point where the slot is live (or accessed) to the last, and
// slots whose ranges do not meet share a place: an interval colouring in
// order of start, reusing the place that fits best among those whose last
// holder has ended.
//
// Each slot's facts are propagated over the blocks it reaches only, with
// per-block marks stamped by slot, so the work follows the lifetimes'
// sizes; a function where it would pass kWorkPerInstruction times the
// function's size leaves its remaining slots unshared.
#include "codegen/x64/x64_slot_share.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <queue>
#include <string_view>
#include <vector>

namespace korvex {

namespace {

// What one instruction does to one slot (bits).
constexpr u8 kStart = 1;    // lifetime_start: the object comes to life
constexpr u8 kEnd = 2;      // lifetime_end: the object is gone
constexpr u8 kRead = 4;     // reads some of the slot
constexpr u8 kWrite = 8;    // writes some of it
constexpr u8 kWhole = 16;   // writes all of it and reads none
constexpr u8 kEscape = 32;  // takes its address (lea): accesses through pointers follow, unseen

// The work, in edges followed, that a function may take per instruction,
// block and edge before its remaining slots are left unshared: ordinary
// functions need a few; a huge function full of objects whose address
// escapes and that no marker ends would otherwise cost its slots times its
// blocks.
constexpr u64 kWorkPerInstruction = 16;

constexpr u32 kNone = ~u32{0};

struct share_event {
  u32 slot;  // index in the function's stack_slots
  u32 block;
  u32 position;
  u8 what;
};

// One block holding events of the slot being worked out.
struct share_block {
  u32 block;
  u32 first, last;  // positions of its first and last event
  bool live_after;  // its last event leaves the object alive (not a lifetime_end)
  bool read_first;  // a read comes before any write of the whole slot
  bool kills;       // some event writes the whole slot without reading it
};

struct share_extent {
  u32 lo = kNone, hi = 0;  // inclusive; lo == kNone: never accessed
};

u32 slot_bytes(const machine_stack_slot& slot) { return slot.size ? slot.size : 8; }
u32 slot_align(const machine_stack_slot& slot) { return slot.align ? slot.align : 8; }

// What operand `k` of `instr`, a slot, does to it.
u8 slot_access(const machine_instruction* instr, u64 k, const machine_stack_slot& slot) {
  if (instr->opcode == MACHINE_OP_LEA) return kEscape;
  const machine_operand& op = instr->operands[k];
  // A store's operand 0 is read only for its address, which a slot does
  // not have in registers.
  const bool reads = machine_instruction_reads(instr, k) && !(instr->opcode == MACHINE_OP_STORE && k == 0);
  const bool writes = machine_op_writes(instr->opcode, k);
  u8 what = (reads ? kRead : 0) | (writes ? kWrite : 0);
  const u64 object = slot.object_size ? slot.object_size : slot_bytes(slot);
  if (writes && !reads && op.scale == 0 && op.displacement == 0 && u64{op.width} >= 8 * object) what |= kWhole;
  return what;
}

// The function's code as the analysis sees it: block bounds, edges, the
// events of the slots it shares grouped by slot, and whether it calls a
// routine that returns twice.
struct share_code {
  std::vector<u32> block_start, block_end, block_size;
  std::vector<u32> flow_start;  // each block's start in the second order (share_flow_order)
  bool flow_differs = false;    // some block starts elsewhere there
  std::vector<u32> order, next_edge, stack;  // share_flow_order's work
  machine_label_index labels;
  machine_edges edges;
  std::vector<share_event> found;   // in position order
  std::vector<share_event> events;  // by slot, each slot's in position order
  std::vector<u32> slot_events;     // slot i's events: events[slot_events[i] .. slot_events[i + 1])
  std::vector<u32> fill;
  std::vector<u8> escapes;          // by slot
  u32 positions = 0;
  bool returns_twice = false;
};

// The start of each block in a second numbering of the positions: the
// blocks taken in reverse postorder from the entry (the unreachable ones
// after, in layout order). A block then stands after the code that leads to
// it, so the blocks of one arm of a switch, whose joins the front end lays
// out after every other arm, make a range of their own there. Layout order
// suits code whose jumps go every way (gotos among labels), where a walk
// from the entry puts far code between a branch and its join. Any order
// gives a correct sharing (a lifetime lies inside its range), so both are
// coloured and the smaller frame is kept. Sets `flow_differs`.
void share_flow_order(share_code* code) {
  const u64 blocks = code->block_start.size();
  code->flow_start = code->block_start;
  code->flow_differs = false;
  if (blocks < 2) return;
  const machine_edges& g = code->edges;
  std::vector<u32>& order = code->order;
  std::vector<u32>& next_edge = code->next_edge;
  std::vector<u32>& stack = code->stack;
  order.clear();
  stack.clear();
  next_edge.assign(blocks, kNone);  // kNone: not reached yet
  // Depth first, each block's successors in order: `order` is postorder.
  next_edge[0] = g.successor_start[0];
  stack.push_back(0);
  while (!stack.empty()) {
    const u32 b = stack.back();
    if (next_edge[b] < g.successor_start[b + 1]) {
      const u32 t = g.successors[next_edge[b]++];
      if (next_edge[t] == kNone) {
        next_edge[t] = g.successor_start[t];
        stack.push_back(t);
      }
      continue;
    }
    order.push_back(b);
    stack.pop_back();
  }
  std::reverse(order.begin(), order.end());
  for (u32 b = 0; b < blocks; ++b)
    if (next_edge[b] == kNone) order.push_back(b);
  u32 position = 0;
  for (u32 b : order) {
    code->flow_start[b] = position;
    code->flow_differs |= position != code->block_start[b];
    position += code->block_size[b];
  }
}

void share_collect(const machine_function* function, const std::vector<u32>& index_of, const std::vector<u8>& shared,
                   share_code* code) {
  const u64 blocks = machine_function_block_count(function);
  const u64 slots = function->stack_slots.count;
  code->block_start.assign(blocks, 0);
  code->block_end.assign(blocks, 0);
  code->block_size.assign(blocks, 0);
  u32 position = 0;
  for (u64 b = 0; b < blocks; ++b) {
    const machine_block* block = machine_function_block(function, b);
    const u64 n = block ? block->instructions.count : 0;
    code->block_start[b] = position;
    code->block_end[b] = n ? position + static_cast<u32>(n) - 1 : position;
    code->block_size[b] = static_cast<u32>(n);
    position += static_cast<u32>(n);
  }
  code->positions = position;
  code->returns_twice = false;
  std::vector<share_event>& found = code->found;
  found.clear();
  position = 0;
  // One walk gives the edges and the events: one event per slot an
  // instruction names (it names at most three).
  machine_function_edges(function, &code->labels, &code->edges, [&](u32 b, const machine_instruction& instr) {
    const u32 at = position++;
    if (instr.opcode == MACHINE_OP_CALL && instr.operand_count > 0 && instr.operands[0].kind == MACHINE_OPERAND_SYMBOL &&
        x64_slots_returns_twice(instr.operands[0].name))
      code->returns_twice = true;
    const u64 first = found.size();
    for (u64 k = 0; k < instr.operand_count; ++k) {
      const machine_operand& op = instr.operands[k];
      if (op.kind != MACHINE_OPERAND_STACK_SLOT || op.value <= 0 || static_cast<u64>(op.value) >= index_of.size())
        continue;
      const u32 slot = index_of[static_cast<u64>(op.value)];
      if (slot == kNone || !shared[slot]) continue;
      u8 what = 0;
      if (instr.opcode == MACHINE_OP_LIFETIME_START)
        what = kStart;
      else if (instr.opcode == MACHINE_OP_LIFETIME_END)
        what = kEnd;
      else
        what = slot_access(&instr, k, *vector_get<machine_stack_slot>(&function->stack_slots, slot));
      bool merged = false;
      for (u64 e = first; e < found.size() && !merged; ++e) {
        if (found[e].slot != slot) continue;
        found[e].what |= what;
        // Read and written by one instruction: the write is not a kill.
        if (found[e].what & kRead) found[e].what &= static_cast<u8>(~kWhole);
        merged = true;
      }
      if (!merged) found.push_back(share_event{slot, b, at, what});
    }
  });
  share_flow_order(code);
  // Grouped by slot, each group keeping the walk's (position) order.
  code->slot_events.assign(slots + 1, 0);
  for (const share_event& e : found) ++code->slot_events[e.slot + 1];
  for (u64 s = 0; s < slots; ++s) code->slot_events[s + 1] += code->slot_events[s];
  code->events.resize(found.size());
  code->fill.assign(code->slot_events.begin(), code->slot_events.end() - 1);
  code->escapes.assign(slots, 0);
  for (const share_event& e : found) {
    code->events[code->fill[e.slot]++] = e;
    if (e.what & kEscape) code->escapes[e.slot] = 1;
  }
}

// Per-block marks of the slot being worked out: a mark holds the stamp of
// the slot that set it, so no mark is ever cleared.
struct share_marks {
  std::vector<u32> event_block;  // stamp, with the block's entry in `summary`
  std::vector<u32> summary_of;
  std::vector<u32> live_in, read_in, read_out;  // may be alive at entry; may be read after entry / exit
  std::vector<u32> work;
  std::vector<u32> reached;
  std::vector<share_block> summary;
  u32 stamp = 0;
};

// Takes blocks off `work` until none is left, handing reach() the block at
// the far end of each of their edges (`start` and `list` as in
// machine_edges) and counting the edges in *count; reach() puts back what
// goes on.
template <class Reach>
void share_drain(std::vector<u32>& work, const std::vector<u32>& start, const std::vector<u32>& list, u64* count,
                 Reach&& reach) {
  while (!work.empty()) {
    const u32 b = work.back();
    work.pop_back();
    for (u32 k = start[b]; k < start[b + 1]; ++k) {
      ++*count;
      reach(list[k]);
    }
  }
}

// The extent of slot `s` in layout order and in flow order (share_code's
// flow_start), adding the edges it follows to *work.
//
// Each fact only matters where the other holds, so one walk is bounded by
// the other: a slot that markers end (or whose address escapes) is walked
// forward first, the markers bounding that walk, and backward only where it
// may be alive; any other slot backward first, its whole writes bounding
// that walk, and forward only where it may be read.
void share_slot_extent(const share_code& code, u32 s, share_marks& m, u64* work, share_extent* extent,
                       share_extent* flow) {
  *extent = *flow = share_extent{};
  const u32 begin = code.slot_events[s], end = code.slot_events[s + 1];
  if (begin == end) return;
  const u32 stamp = ++m.stamp;
  const bool escapes = code.escapes[s] != 0;
  // The blocks with events.
  bool ended = false, accessed = false;
  m.summary.clear();
  for (u32 e = begin; e < end; ++e) {
    const share_event& ev = code.events[e];
    accessed |= (ev.what & ~(kStart | kEnd)) != 0;
    if (m.summary.empty() || m.summary.back().block != ev.block) {
      m.summary.push_back(share_block{ev.block, ev.position, ev.position, false, false, false});
      m.event_block[ev.block] = stamp;
      m.summary_of[ev.block] = static_cast<u32>(m.summary.size() - 1);
    }
    share_block& sb = m.summary.back();
    sb.last = ev.position;
    sb.live_after = !(ev.what & kEnd);
    ended |= (ev.what & kEnd) != 0;
    if ((ev.what & kRead) && !sb.kills) sb.read_first = true;
    if (ev.what & kWhole) sb.kills = true;
  }
  // Only markers name it: the object was optimised away.
  if (!accessed) return;
  const machine_edges& g = code.edges;
  auto events_of = [&](u32 b) -> const share_block* {
    return m.event_block[b] == stamp ? &m.summary[m.summary_of[b]] : nullptr;
  };
  auto alive_in = [&](u32 b) { return m.live_in[b] == stamp; };
  auto alive_out = [&](u32 b) {
    const share_block* sb = events_of(b);
    return sb ? sb->live_after : alive_in(b);
  };
  auto read_in = [&](u32 b) { return escapes || m.read_in[b] == stamp; };
  auto read_out = [&](u32 b) { return escapes || m.read_out[b] == stamp; };
  const bool forward_first = escapes || ended;
  // May be alive: forward from the events that leave it so, stopped by
  // lifetime_ends.
  auto walk_forward = [&](bool bounded) {
    m.work.clear();
    m.reached.clear();
    for (const share_block& sb : m.summary)
      if (sb.live_after && (!bounded || read_out(sb.block))) m.work.push_back(sb.block);
    share_drain(m.work, g.successor_start, g.successors, work, [&](u32 t) {
      if (alive_in(t)) return;
      m.live_in[t] = stamp;
      if (events_of(t) || (bounded && !read_in(t))) return;
      m.reached.push_back(t);
      m.work.push_back(t);
    });
  };
  // What it holds may still be read: backward from the reads, stopped by
  // whole writes. A slot whose address escapes may be read anywhere.
  auto walk_backward = [&](bool bounded) {
    m.work.clear();
    for (const share_block& sb : m.summary) {
      if (!sb.read_first) continue;
      m.read_in[sb.block] = stamp;
      m.work.push_back(sb.block);
    }
    share_drain(m.work, g.predecessor_start, g.predecessors, work, [&](u32 p) {
      if (m.read_out[p] == stamp || (bounded && !alive_out(p))) return;
      m.read_out[p] = stamp;
      const share_block* sb = events_of(p);
      if (m.read_in[p] == stamp || (sb && sb->kills)) return;
      m.read_in[p] = stamp;
      m.work.push_back(p);
    });
  };
  if (forward_first) {
    walk_forward(false);
    if (!escapes) walk_backward(true);
  } else {
    walk_backward(false);
    walk_forward(true);
  }
  // Positions `lo` to `hi` of block b join both extents.
  auto cover = [&](u32 b, u32 lo, u32 hi) {
    extent->lo = std::min(extent->lo, lo);
    extent->hi = std::max(extent->hi, hi);
    const u32 moved = code.flow_start[b] - code.block_start[b];  // modulo 2^32, as the positions are
    flow->lo = std::min(flow->lo, lo + moved);
    flow->hi = std::max(flow->hi, hi + moved);
  };
  // Every event lies in the extent, live or not: a dead write still writes.
  for (const share_block& sb : m.summary) {
    const bool live_at_entry = alive_in(sb.block) && read_in(sb.block);
    const bool live_at_exit = sb.live_after && read_out(sb.block);
    cover(sb.block, live_at_entry ? code.block_start[sb.block] : sb.first,
          live_at_exit ? code.block_end[sb.block] : sb.last);
  }
  for (u32 b : m.reached)
    if (read_in(b)) cover(b, code.block_start[b], code.block_end[b]);
}

// A place in the frame and the slots it holds.
struct share_place {
  u32 size = 0;
  u32 align = 0;
  u32 holders = 0;  // slots it holds
  u32 new_id = 0;   // its slot id after sharing
};

// The bytes the shared places take, each at its alignment.
u64 share_frame_bytes(const std::vector<share_place>& places) {
  u64 bytes = 0;
  for (const share_place& p : places) {
    const u64 align = p.align ? p.align : 8;
    bytes = (bytes + align - 1) / align * align + p.size;
  }
  return bytes;
}

// The place of every slot with an extent (kNone for the others): interval
// colouring in order of start; a slot takes, among the places whose last
// holder has ended before it starts, one of its own size, else the
// smallest larger one, else the largest (which grows), else a new one.
void share_colour(const machine_function* function, const std::vector<share_extent>& extents, u32 positions,
                  std::vector<u32>* by_start, std::vector<u32>* order, std::vector<share_place>* places,
                  std::vector<u32>* place_of) {
  const u64 slots = extents.size();
  // By start, then by slot: counted by start (every start is a position, or
  // `positions` for a slot live everywhere past the work budget), then placed.
  by_start->assign(u64{positions} + 2, 0);
  for (u32 s = 0; s < slots; ++s)
    if (extents[s].lo != kNone) ++(*by_start)[extents[s].lo + 1];
  for (u64 p = 0; p + 1 < by_start->size(); ++p) (*by_start)[p + 1] += (*by_start)[p];
  order->resize(by_start->back());
  for (u32 s = 0; s < slots; ++s)
    if (extents[s].lo != kNone) (*order)[(*by_start)[extents[s].lo]++] = s;
  places->clear();
  place_of->assign(slots, kNone);
  using busy = std::pair<u32, u32>;  // (last position of its holder, place)
  std::priority_queue<busy, std::vector<busy>, std::greater<busy>> taken;
  // The free places by size; few sizes occur, so a lookup passes over few
  // (possibly emptied) lists.
  std::map<u32, std::vector<u32>> free;
  for (u32 s : *order) {
    const machine_stack_slot& slot = *vector_get<machine_stack_slot>(&function->stack_slots, s);
    while (!taken.empty() && taken.top().first < extents[s].lo) {
      const u32 p = taken.top().second;
      taken.pop();
      free[(*places)[p].size].push_back(p);
    }
    std::vector<u32>* from = nullptr;
    for (auto it = free.lower_bound(slot_bytes(slot)); it != free.end() && !from; ++it)
      if (!it->second.empty()) from = &it->second;
    for (auto it = free.rbegin(); it != free.rend() && !from; ++it)
      if (!it->second.empty()) from = &it->second;
    u32 p = kNone;
    if (from) {
      p = from->back();
      from->pop_back();
    } else {
      p = static_cast<u32>(places->size());
      places->push_back(share_place{});
    }
    share_place& place = (*places)[p];
    place.size = std::max(place.size, slot_bytes(slot));
    place.align = std::max(place.align, slot_align(slot));
    ++place.holders;
    (*place_of)[s] = p;
    taken.push({extents[s].hi, p});
  }
}

// The analysis's buffers, kept from function to function so that an
// ordinary function allocates nothing once the first ones have sized them.
// Not thread_local: the first use of a thread_local with a destructor
// allocates, and a failure there ends the process when memory has run out.
struct share_workspace {
  share_code code;
  share_marks marks;
  std::vector<u32> index_of;
  std::vector<u8> shared;
  std::vector<share_extent> extents, flow_extents;
  std::vector<u32> by_start, order, place_of, flow_place_of, new_id;
  std::vector<share_place> places, flow_places;
  std::vector<machine_stack_slot> kept;
};
share_workspace workspace;

// Gives every slot operand its place's slot, drops the lifetime markers and
// makes the function's slots the places (with the unshared slots), ids
// dense in the order of their first slot.
comp_status share_rewrite(comp_status* status, machine_function* function, share_workspace& w) {
  const u64 slots = function->stack_slots.count;
  std::vector<machine_stack_slot>& kept = w.kept;
  kept.clear();
  w.new_id.assign(slots, 0);  // 0: never accessed, dropped
  for (u64 s = 0; s < slots; ++s) {
    machine_stack_slot slot = *vector_get<machine_stack_slot>(&function->stack_slots, s);
    if (w.shared[s] && w.place_of[s] == kNone) continue;
    if (w.shared[s]) {
      share_place& place = w.places[w.place_of[s]];
      if (place.new_id == 0) {
        slot.size = place.size;
        slot.align = place.align;
        if (place.holders > 1) slot.object_size = 0;
        slot.id = place.new_id = static_cast<u32>(kept.size() + 1);
        kept.push_back(slot);
      }
      w.new_id[s] = place.new_id;
      continue;
    }
    slot.id = w.new_id[s] = static_cast<u32>(kept.size() + 1);
    kept.push_back(slot);
  }
  for (u64 b = 0; b < machine_function_block_count(function); ++b) {
    machine_block* block = machine_function_block(function, b);
    if (!block) continue;
    auto* instrs = static_cast<machine_instruction*>(block->instructions.data);
    u64 kept_count = 0;
    for (u64 i = 0; i < block->instructions.count; ++i) {
      machine_instruction& instr = instrs[i];
      if (instr.opcode == MACHINE_OP_LIFETIME_START || instr.opcode == MACHINE_OP_LIFETIME_END) continue;
      for (u64 k = 0; k < instr.operand_count; ++k) {
        machine_operand& op = instr.operands[k];
        if (op.kind != MACHINE_OPERAND_STACK_SLOT) continue;
        const u32 index =
            op.value > 0 && static_cast<u64>(op.value) < w.index_of.size() ? w.index_of[op.value] : kNone;
        if (index == kNone || w.new_id[index] == 0)
          internal_error("share_rewrite", "operand names stack slot %lld that the frame does not hold",
                         static_cast<long long>(op.value));
        op.value = w.new_id[index];
      }
      if (kept_count != i) instrs[kept_count] = instr;
      ++kept_count;
    }
    block->instructions.count = kept_count;
  }
  function->flags &= ~MACHINE_FUNCTION_LIFETIMES;
  vector_clear(&function->stack_slots);
  for (const machine_stack_slot& slot : kept) KX_TRY(vector_push(status, &function->stack_slots, &slot));
  return comp_status_ok(status);
}

}  // namespace

bool x64_slots_returns_twice(string_view name) {
  std::string_view n(name.data ? name.data : "", name.data ? name.length : 0);
  if (n.starts_with("__imp_")) n.remove_prefix(6);
  while (n.starts_with("_")) n.remove_prefix(1);
  static constexpr std::string_view kNames[] = {"setjmp",  "setjmpex", "setjmp3",   "sigsetjmp",
                                                "savectx", "vfork",    "getcontext"};
  return std::find(std::begin(kNames), std::end(kNames), n) != std::end(kNames);
}

comp_status x64_slots_share(comp_status* status, machine_function* function, x64_slot_set set) {
  if (!function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_slots_share");
  const u64 slots = function->stack_slots.count;
  const bool markers = (function->flags & MACHINE_FUNCTION_LIFETIMES) != 0;
  share_workspace& w = workspace;
  // Slot ids are dense, but an operand is looked up through this table all
  // the same, so any id finds its slot.
  u32 max_id = 0;
  u64 candidates = 0;
  bool dense = true;
  w.shared.assign(slots, 0);
  for (u64 s = 0; s < slots; ++s) {
    const machine_stack_slot* slot = vector_get<machine_stack_slot>(&function->stack_slots, s);
    max_id = std::max(max_id, slot->id);
    dense &= slot->id == s + 1;
    w.shared[s] = set == X64_SLOTS_OBJECTS ? !slot->is_spill : slot->is_spill != 0;
    candidates += w.shared[s];
  }
  // Selection's slots are shared in a function whose front end bounds its
  // objects by markers; elsewhere every object lives as long as the call.
  if (set == X64_SLOTS_OBJECTS && !markers) return comp_status_ok(status);
  if (candidates < 2 && !markers) return comp_status_ok(status);
  w.index_of.assign(u64{max_id} + 1, kNone);
  for (u64 s = 0; s < slots; ++s) w.index_of[vector_get<machine_stack_slot>(&function->stack_slots, s)->id] = static_cast<u32>(s);
  share_code& code = w.code;
  share_collect(function, w.index_of, w.shared, &code);
  w.extents.assign(slots, share_extent{});
  w.flow_extents.assign(slots, share_extent{});
  if (code.returns_twice) {
    // Every slot keeps its own place; only the markers go.
    w.shared.assign(slots, 0);
  } else {
    const u64 blocks = machine_function_block_count(function);
    share_marks& marks = w.marks;
    marks.stamp = 0;
    marks.event_block.assign(blocks, 0);
    marks.summary_of.assign(blocks, 0);
    marks.live_in.assign(blocks, 0);
    marks.read_in.assign(blocks, 0);
    marks.read_out.assign(blocks, 0);
    const u64 budget = kWorkPerInstruction * (u64{code.positions} + blocks + code.edges.successors.size());
    u64 work = 0;
    for (u32 s = 0; s < slots; ++s) {
      if (!w.shared[s]) continue;
      if (work > budget) {
        // Past the budget: live everywhere, when accessed at all.
        if (code.slot_events[s] != code.slot_events[s + 1])
          w.extents[s] = w.flow_extents[s] = share_extent{0, code.positions};
        continue;
      }
      share_slot_extent(code, s, marks, &work, &w.extents[s], &w.flow_extents[s]);
    }
  }
  share_colour(function, w.extents, code.positions, &w.by_start, &w.order, &w.places, &w.place_of);
  if (code.flow_differs) {
    // The flow order's colouring, kept when its frame is smaller.
    share_colour(function, w.flow_extents, code.positions, &w.by_start, &w.order, &w.flow_places, &w.flow_place_of);
    if (share_frame_bytes(w.flow_places) < share_frame_bytes(w.places)) {
      std::swap(w.places, w.flow_places);
      std::swap(w.place_of, w.flow_place_of);
    }
  }
  // Nothing to rewrite when every slot keeps a place of its own and no
  // marker is left to drop.
  bool unchanged = dense && !markers;
  for (u64 s = 0; s < slots && unchanged; ++s)
    if (w.shared[s] && (w.place_of[s] == kNone || w.places[w.place_of[s]].holders > 1)) unchanged = false;
  if (unchanged) return comp_status_ok(status);
  return share_rewrite(status, function, w);
}

}  // namespace korvex
