#include "codegen/x64/machine_ir.h"

#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "support/heap.h"

namespace korvex {

comp_status machine_module_init(comp_status* status, machine_module* module, arena* allocator,
                                const target_info* target) {
  if (!module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "machine_module_init");
  *module = machine_module{};
  module->allocator = allocator;
  if (target) module->target = *target;
  return vector_init(status, &module->functions, allocator, sizeof(machine_function*), 8);
}

// ---- function storage --------------------------------------------------------
//
// A function's blocks and instruction lists come from an arena of its own, so
// selection asks the heap for nothing per block and freeing the function
// frees nothing one by one. A freed function's arena waits for the next
// function; one that needed several pieces comes back as a single piece of
// their whole size, so a run of similar functions settles on one piece
// whose memory is touched already.
namespace {

// The first piece of a fresh arena: a small function fits in it. Each later
// piece is as large as all before it together, so a large function takes
// few. The pool keeps enough arenas for the functions compiled in one batch.
// Not thread_local: the first use of a thread_local with a destructor
// allocates, and a failure there ends the process when memory has run out.
arena_pool storage_pool{16 * 1024, u64{32} << 20};

// `bytes` of the function's storage, taken from the pool on first use; null
// when memory is exhausted.
void* storage_alloc(machine_function* function, u64 bytes) {
  if (!function->storage) function->storage = arena_pool_acquire(&storage_pool);
  arena* a = function->storage;
  if (!a) return nullptr;
  if (a->block_size < a->total_capacity) a->block_size = a->total_capacity;
  return arena_alloc(a, bytes, alignof(machine_instruction));
}

}  // namespace

// Blocks live in the function's storage; a list that a pass handed over
// whole is the block's own heap memory.
static void machine_block_free(machine_block* block) {
  if (block) vector_dispose(&block->instructions);
}

static void machine_function_free(machine_function* function) {
  if (!function) return;
  for (u64 i = 0; i < function->blocks.count; ++i)
    machine_block_free(*vector_get<machine_block*>(&function->blocks, i));
  vector_dispose(&function->blocks);
  vector_dispose(&function->stack_slots);
  vector_dispose(&function->jump_labels);
  arena_pool_release(&storage_pool, function->storage);
  std::free(function);
}

void machine_module_dispose(machine_module* module) {
  if (!module) return;
  for (u64 i = 0; i < module->functions.count; ++i)
    machine_function_free(*vector_get<machine_function*>(&module->functions, i));
  vector_dispose(&module->functions);
  module->allocator = nullptr;
}

void machine_module_release_last_function(machine_module* module) {
  if (!module || module->functions.count == 0) return;
  machine_function_free(*vector_get<machine_function*>(&module->functions, module->functions.count - 1));
  --module->functions.count;
}

u64 machine_implicit_reads(const machine_function* function, u32 opcode) {
  if (opcode != MACHINE_OP_RET || !function) return machine_op(opcode).implicit_reads;
  switch (function->return_kind) {
    case MACHINE_RETURN_INTEGER: return MACHINE_REGS_RAX | MACHINE_REGS_RSP;
    case MACHINE_RETURN_FLOAT: return machine_register_bit(X64_REG_XMM0) | MACHINE_REGS_RSP;
    case MACHINE_RETURN_VOID: return MACHINE_REGS_RSP;
    case MACHINE_RETURN_UNKNOWN: break;
  }
  return MACHINE_REGS_RET_READ;
}

machine_function* machine_create_function(machine_module* module, const string_view* name) {
  if (!module) return nullptr;
  auto* function = static_cast<machine_function*>(heap_calloc(1, sizeof(machine_function)));
  if (!function) return nullptr;
  if (name) function->name = *name;
  function->next_vreg = 1;
  comp_status s;
  const bool ok = comp_status_is_ok(vector_init(&s, &function->blocks, module->allocator, sizeof(machine_block*), 8)) &&
                  comp_status_is_ok(
                      vector_init(&s, &function->stack_slots, module->allocator, sizeof(machine_stack_slot), 8)) &&
                  comp_status_is_ok(vector_init(&s, &function->jump_labels, nullptr, sizeof(string_view), 0)) &&
                  comp_status_is_ok(vector_push(&s, &module->functions, &function));
  if (!ok) {
    vector_dispose(&function->blocks);
    vector_dispose(&function->stack_slots);
    vector_dispose(&function->jump_labels);
    std::free(function);
    return nullptr;
  }
  return function;
}

machine_block* machine_create_block(machine_function* function, const string_view* label) {
  if (!function) return nullptr;
  auto* block = static_cast<machine_block*>(storage_alloc(function, sizeof(machine_block)));
  if (!block) return nullptr;
  *block = machine_block{};
  if (label) block->label = *label;
  block->index = static_cast<u32>(function->blocks.count);
  // Room comes with the first instruction (4, then doubling): selection
  // makes every block before it fills any, and gives each a list of its
  // own length.
  block->instructions = vector{nullptr, sizeof(machine_instruction), 0, 0, function->storage};
  comp_status s;
  if (!comp_status_is_ok(vector_push(&s, &function->blocks, &block))) return nullptr;
  return block;
}

machine_instruction* machine_function_take_list(machine_function* function, u64 count) {
  if (!function || count == 0 || count > UINT64_MAX / sizeof(machine_instruction)) return nullptr;
  return static_cast<machine_instruction*>(storage_alloc(function, count * sizeof(machine_instruction)));
}

void machine_function_drop_blocks(machine_function* function, const u8* drop, u64 count) {
  if (!function || !drop) return;
  u64 kept = 0;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    machine_block* block = *vector_get<machine_block*>(&function->blocks, b);
    if (b < count && drop[b]) {
      machine_block_free(block);
      continue;
    }
    block->index = static_cast<u32>(kept);
    *vector_get<machine_block*>(&function->blocks, kept++) = block;
  }
  function->blocks.count = kept;
}

comp_status machine_function_add_jump_table(comp_status* status, machine_function* function,
                                            const string_view* labels, u64 count, u64* first) {
  if (!function || !first || (count && !labels))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "machine_function_add_jump_table");
  *first = function->jump_labels.count;
  for (u64 i = 0; i < count; ++i) {
    comp_status s = vector_push(status, &function->jump_labels, &labels[i]);
    if (!comp_status_is_ok(&s)) {
      function->jump_labels.count = *first;
      return s;
    }
  }
  return comp_status_ok(status);
}

string_view* machine_jump_table_entries(const machine_function* function, const machine_instruction* instr,
                                        u64* count) {
  *count = 0;
  if (!function || !instr || (instr->opcode != MACHINE_OP_JTAB && instr->opcode != MACHINE_OP_JTAB_ADDR) ||
      instr->operand_count != 3)
    return nullptr;
  const machine_operand* first = &instr->operands[1];
  const machine_operand* size = &instr->operands[2];
  if (first->kind != MACHINE_OPERAND_IMM || size->kind != MACHINE_OPERAND_IMM || first->value < 0 || size->value <= 0)
    return nullptr;
  u64 start = static_cast<u64>(first->value), n = static_cast<u64>(size->value);
  if (start > function->jump_labels.count || n > function->jump_labels.count - start) return nullptr;
  *count = n;
  return static_cast<string_view*>(function->jump_labels.data) + start;
}

std::string machine_jump_table_symbol(const machine_function* function, const machine_instruction* instr) {
  return ".jt." + std::string(function->name.data ? function->name.data : "", function->name.length) + "." +
         std::to_string(instr->operand_count > 1 ? instr->operands[1].value : 0);
}

machine_instruction machine_instruction_clone(const machine_instruction* instr) {
  return instr ? *instr : machine_instruction{};
}

comp_status machine_append_instr(comp_status* status, machine_block* block, const machine_instruction* instr) {
  if (!block || !instr) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "machine_append_instr");
  vector* list = &block->instructions;
  if (list->count < list->capacity) {
    // A copy of known size, which the compiler makes without a call.
    static_cast<machine_instruction*>(list->data)[list->count++] = *instr;
    return comp_status_ok(status);
  }
  return vector_push(status, list, instr);
}

comp_status machine_instruction_init(comp_status* status, machine_instruction* instr, machine_opcode opcode) {
  if (!instr) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "machine_instruction_init");
  *instr = machine_instruction{};
  instr->opcode = opcode;
  return comp_status_ok(status);
}

comp_status machine_instruction_add_operand(comp_status* status, machine_instruction* instr,
                                            const machine_operand* operand) {
  if (!instr || !operand || instr->operand_count >= MACHINE_MAX_OPERANDS)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "machine_instruction_add_operand");
  instr->operands[instr->operand_count++] = *operand;
  return comp_status_ok(status);
}

void machine_instruction_dispose(machine_instruction* instr) {
  if (instr) instr->operand_count = 0;
}

u32 machine_function_new_vreg(machine_function* function) {
  if (!function) return 0;
  if (function->next_vreg == 0) function->next_vreg = 1;
  return function->next_vreg++;
}

comp_status machine_function_add_stack_slot(comp_status* status, machine_function* function, u32 size,
                                            u32 align, u8 is_spill, u32* out_id) {
  if (!function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "machine_function_add_stack_slot");
  machine_stack_slot slot{};
  slot.id = static_cast<u32>(function->stack_slots.count) + 1;
  slot.size = size;
  slot.align = align;
  slot.is_spill = is_spill;
  KX_TRY(vector_push(status, &function->stack_slots, &slot));
  if (out_id) *out_id = slot.id;
  return comp_status_ok(status);
}

machine_stack_slot* machine_function_find_stack_slot(const machine_function* function, u32 id) {
  if (!function) return nullptr;
  // Ids are dense (the n-th slot has id n), so try the direct position first.
  auto* slots = const_cast<vector*>(&function->stack_slots);
  if (id >= 1) {
    auto* direct = vector_get<machine_stack_slot>(slots, id - 1);
    if (direct && direct->id == id) return direct;
  }
  for (u64 i = 0; i < slots->count; ++i) {
    auto* slot = vector_get<machine_stack_slot>(slots, i);
    if (slot->id == id) return slot;
  }
  return nullptr;
}

// A zero-filled operand of the given kind and width; the makers below fill
// in what distinguishes them.
static machine_operand operand_of(machine_operand_kind kind, u32 width) {
  machine_operand op{};
  op.kind = kind;
  op.width = width;
  return op;
}

machine_operand machine_operand_make_imm(i64 value, u32 width) {
  machine_operand op = operand_of(MACHINE_OPERAND_IMM, width);
  op.value = value;
  return op;
}

machine_operand machine_operand_make_reg(u32 register_id, u32 width) {
  machine_operand op = operand_of(MACHINE_OPERAND_REG, width);
  op.value = register_id;
  return op;
}

machine_operand machine_operand_make_xmm(u32 register_id, u32 width) {
  machine_operand op = machine_operand_make_reg(register_id, width);
  op.is_xmm = 1;
  return op;
}

machine_operand machine_operand_make_vreg(u32 vreg, u32 width) {
  machine_operand op = operand_of(MACHINE_OPERAND_VREG, width);
  op.value = vreg;
  return op;
}

machine_operand machine_operand_make_label(string_view name, u32 width) {
  machine_operand op = operand_of(MACHINE_OPERAND_LABEL, width);
  op.name = name;
  return op;
}

machine_operand machine_operand_make_symbol(string_view name, u32 width) {
  machine_operand op = operand_of(MACHINE_OPERAND_SYMBOL, width);
  op.name = name;
  return op;
}

machine_operand machine_operand_make_stack_slot(u32 slot_id, u32 width) {
  machine_operand op = operand_of(MACHINE_OPERAND_STACK_SLOT, width);
  op.value = slot_id;
  return op;
}

machine_operand machine_operand_make_mem_indirect(u32 base_register, i32 displacement, u32 width) {
  machine_operand op = operand_of(MACHINE_OPERAND_MEM_INDIRECT, width);
  op.base = base_register;
  op.displacement = displacement;
  return op;
}

machine_operand machine_operand_with_index(machine_operand memory, u32 index, u8 index_is_vreg, u8 scale) {
  memory.index = index;
  memory.index_is_vreg = index_is_vreg;
  memory.scale = scale;
  return memory;
}

machine_operand machine_operand_make_mem_vreg(u32 base_vreg, i32 displacement, u32 width) {
  machine_operand op = machine_operand_make_mem_indirect(base_vreg, displacement, width);
  op.base_is_vreg = 1;
  return op;
}

bool machine_operand_is_memory_like(const machine_operand* operand) {
  if (!operand) return false;
  return operand->kind == MACHINE_OPERAND_SYMBOL || operand->kind == MACHINE_OPERAND_STACK_SLOT ||
         operand->kind == MACHINE_OPERAND_MEM_INDIRECT;
}

bool machine_operand_is_register_like(const machine_operand* operand) {
  if (!operand) return false;
  return operand->kind == MACHINE_OPERAND_REG || operand->kind == MACHINE_OPERAND_VREG;
}

bool machine_opcode_writes_binary_dst(u32 opcode) {
  const machine_op_info& op = machine_op(opcode);
  return op.writes_dst && op.operands == 2;
}

void machine_edges_reverse(machine_edges* edges, u64 blocks) {
  // Counted, then placed.
  edges->predecessor_start.assign(blocks + 1, 0);
  for (u32 s : edges->successors) ++edges->predecessor_start[s + 1];
  for (u64 b = 0; b < blocks; ++b) edges->predecessor_start[b + 1] += edges->predecessor_start[b];
  edges->predecessors.resize(edges->successors.size());
  std::vector<u32> fill(edges->predecessor_start.begin(), edges->predecessor_start.end() - 1);
  for (u64 b = 0; b < blocks; ++b)
    for (u32 k = edges->successor_start[b]; k < edges->successor_start[b + 1]; ++k)
      edges->predecessors[fill[edges->successors[k]]++] = static_cast<u32>(b);
}

std::vector<u8> machine_function_loop_headers(const machine_function* function) {
  const u64 block_count = machine_function_block_count(function);
  std::vector<u8> header(block_count, 0);
  std::unordered_map<std::string_view, u64> position;
  position.reserve(block_count);
  for (u64 b = 0; b < block_count; ++b) {
    const machine_block* block = machine_function_block(function, b);
    if (block && block->label.data) position.emplace(std::string_view(block->label.data, block->label.length), b);
  }
  // The successors of each block: the blocks its jumps name, and the next
  // one when its last instruction lets control fall through.
  std::vector<std::vector<u64>> successors(block_count);
  for (u64 b = 0; b < block_count; ++b) {
    const machine_block* block = machine_function_block(function, b);
    u64 n = block ? block->instructions.count : 0;
    for (u64 i = 0; i < n; ++i) {
      machine_for_each_jump_label(function, vector_get<machine_instruction>(&block->instructions, i),
                                  [&](string_view label) {
                                    auto found = position.find(std::string_view(label.data, label.length));
                                    if (found != position.end()) successors[b].push_back(found->second);
                                  });
    }
    bool ends = n > 0 && machine_op_ends_flow(vector_get<machine_instruction>(&block->instructions, n - 1)->opcode);
    if (!ends && b + 1 < block_count) successors[b].push_back(b + 1);
  }
  // A depth-first walk from the entry: an edge to a block still on the walk's
  // path closes a loop, whose head that block is.
  enum : u8 { kUnseen, kOnPath, kDone };
  constexpr u64 kUnseenBlock = UINT64_MAX;
  std::vector<u8> state(block_count, kUnseen);
  // By head: when the loop's last block falls through to it, the first of
  // the blocks that run on one into the next up to it (kUnseenBlock
  // otherwise).
  std::vector<u64> first_inside(block_count, kUnseenBlock);
  auto falls_through = [&](u64 b) {
    const machine_block* block = machine_function_block(function, b);
    u64 n = block ? block->instructions.count : 0;
    return n == 0 || !machine_op_ends_flow(vector_get<machine_instruction>(&block->instructions, n - 1)->opcode);
  };
  // By block: the first of the blocks that run on one into the next up to
  // it, found once (a walk back from each loop's last block would cost the
  // square of a function made of such blocks).
  std::vector<u64> run_start(block_count, 0);
  for (u64 b = 1; b < block_count; ++b) run_start[b] = falls_through(b - 1) ? run_start[b - 1] : b;
  std::vector<std::pair<u64, u64>> path;  // block, next successor to visit
  if (block_count) {
    state[0] = kOnPath;
    path.emplace_back(0, 0);
  }
  while (!path.empty()) {
    auto& [b, next] = path.back();
    if (next == successors[b].size()) {
      state[b] = kDone;
      path.pop_back();
      continue;
    }
    u64 s = successors[b][next++];
    if (state[s] == kOnPath) {
      header[s] = 1;
      if (s == b + 1 && falls_through(b)) first_inside[s] = run_start[b];
    }
    if (state[s] != kUnseen) continue;
    state[s] = kOnPath;
    path.emplace_back(s, 0);
  }
  // A head that the loop's last block falls through to (a test laid out at
  // the bottom) is run into on every turn: the loop's first block in line,
  // which the blocks before it do not run into, is aligned instead, where no
  // turn runs the padding.
  for (u64 b = 0; b < block_count; ++b) {
    if (first_inside[b] >= b || first_inside[b] == 0) continue;
    header[b] = 0;
    header[first_inside[b]] = 1;
  }
  return header;
}

namespace {

// A block without a label is found by the empty label.
string_view label_of(const machine_block* block) {
  return block->label.data ? block->label : string_view{"", 0};
}

}  // namespace

void machine_index_labels(machine_label_index* index, const machine_function* function) {
  using entry = machine_label_index::entry;
  u64 n = machine_function_block_count(function);
  u64 slots = 16;
  while (slots < 2 * n) slots *= 2;
  index->function = function;
  index->entries.assign(slots, entry{0, machine_label_index::kNoBlock});
  index->labels.resize(n);
  index->duplicate_labels = false;
  u64 mask = slots - 1;
  for (u64 b = 0; b < n; ++b) {
    const machine_block* block = machine_function_block(function, b);
    if (!block) continue;
    string_view label = label_of(block);
    index->labels[b] = label;
    u32 hash = machine_label_hash(label);
    for (u64 k = hash & mask;; k = (k + 1) & mask) {
      entry& e = index->entries[k];
      if (e.position == machine_label_index::kNoBlock) {
        e = entry{hash, static_cast<u32>(b)};
        break;
      }
      if (e.hash == hash && machine_same_label(index->labels[e.position], label)) {
        index->duplicate_labels = true;
        break;
      }
    }
  }
}


}  // namespace korvex
