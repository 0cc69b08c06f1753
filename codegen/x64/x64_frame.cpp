#include "codegen/x64/x64_frame.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace korvex {

u32 frame_align_up(u32 value, u32 alignment) {
  if (alignment == 0) return value;
  if ((alignment & (alignment - 1)) != 0) return (value + alignment - 1) / alignment * alignment;
  return (value + alignment - 1) & ~(alignment - 1);
}

// Larger frames cannot be addressed with the 32-bit displacements of the
// rbp-relative slot forms.
static constexpr u64 kMaxFrameBytes = 0x40000000;

bool frame_is_nonvolatile_reg(u32 id) {
  return id == X64_REG_RBX || id == X64_REG_RSI || id == X64_REG_RDI || (id >= X64_REG_R12 && id <= X64_REG_R15);
}

bool frame_is_nonvolatile_xmm(u32 id) { return id >= X64_REG_XMM6 && id <= X64_REG_XMM15; }

i32 frame_xmm_save_offset(const x64_frame* frame, u32 id) {
  u32 pushed = 8 * static_cast<u32>(frame->saved_regs.count);
  u32 below = 0;  // saved XMM registers numbered below this one
  for (u32 r = X64_REG_XMM6; r < id; ++r)
    if (frame->saved_xmm & (1u << (r - X64_REG_XMM0))) ++below;
  return -static_cast<i32>(frame_align_up(pushed, 16) + 16 * (below + 1));
}

bool frame_saved_reg_present(const x64_frame* frame, u32 id) {
  if (!frame) return false;
  for (u64 i = 0; i < frame->saved_regs.count; ++i)
    if (*vector_get<u32>(&frame->saved_regs, i) == id) return true;
  return false;
}

comp_status frame_note_saved_reg(comp_status* status, x64_frame* frame, u32 id) {
  if (!frame) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "frame_note_saved_reg");
  if (!frame_is_nonvolatile_reg(id) || frame_saved_reg_present(frame, id)) return comp_status_ok(status);
  return vector_push(status, &frame->saved_regs, &id);
}

comp_status x64_frame_init(comp_status* status, x64_frame* frame, arena* allocator) {
  if (!frame) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_frame_init");
  *frame = x64_frame{};
  frame->alignment = 16;
  return vector_init(status, &frame->saved_regs, allocator, sizeof(u32), 4);
}

void x64_frame_dispose(x64_frame* frame) {
  if (!frame) return;
  vector_dispose(&frame->saved_regs);
  *frame = x64_frame{};
}

comp_status x64_frame_compute(comp_status* status, x64_frame* frame, machine_function* function) {
  if (!frame || !function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_frame_compute");
  frame->frame_size = 0;
  frame->saved_xmm = 0;
  frame->xmm_area = 0;
  vector_clear(&frame->saved_regs);
  // Slots lie below the saved registers, each at a multiple of its
  // alignment below a 16-byte boundary (see the pad below), so its start is
  // aligned as it asks.
  u64 total = 0, largest_align = 8;
  for (u64 i = 0; i < function->stack_slots.count; ++i) {
    auto* slot = vector_get<machine_stack_slot>(&function->stack_slots, i);
    u64 size = slot->size ? slot->size : 8;
    u64 align = slot->align ? slot->align : 8;
    largest_align = std::max(largest_align, align);
    total = (total + size + align - 1) / align * align;
    if (total > kMaxFrameBytes) return comp_status_fail(status, STATUS_CODEGEN, "stack frame too large");
    slot->offset = -static_cast<i32>(total);
  }
  // The registers noted so far, so that each is looked for in the list once.
  u64 noted = 0;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    machine_block* block = machine_function_block(function, b);
    if (!block) continue;
    const auto* instrs = static_cast<const machine_instruction*>(block->instructions.data);
    for (u64 i = 0; i < block->instructions.count; ++i) {
      const machine_instruction* instr = &instrs[i];
      for (u64 k = 0; k < instr->operand_count; ++k) {
        const machine_operand* op = &instr->operands[k];
        if (op->kind != MACHINE_OPERAND_REG) continue;
        u32 id = static_cast<u32>(op->value);
        if (op->is_xmm) {
          if (frame_is_nonvolatile_xmm(id)) frame->saved_xmm |= 1u << (id - X64_REG_XMM0);
          continue;
        }
        const u64 bit = machine_register_bit(id);
        if (bit && (noted & bit)) continue;
        noted |= bit;
        KX_TRY(frame_note_saved_reg(status, frame, id));
      }
    }
  }
  // The calls' argument area lies below every slot, at rsp itself.
  total += function->outgoing_area;
  if (total > kMaxFrameBytes) return comp_status_fail(status, STATUS_CODEGEN, "stack frame too large");
  u32 saved = static_cast<u32>(frame->saved_regs.count);
  if (frame->saved_xmm)
    frame->xmm_area = frame_align_up(8 * saved, 16) - 8 * saved + 16 * static_cast<u32>(__builtin_popcount(frame->saved_xmm));
  // rbp is 16-byte aligned (the return address and the pushed rbp are 16
  // bytes); the slots begin right below the saved registers and XMM saves,
  // on the next 16-byte boundary when a slot asks for 16.
  const u32 above_slots = frame_align_up(8 * saved + frame->xmm_area, largest_align >= 16 ? 16 : 8);
  total += above_slots - 8 * saved;
  if (total > kMaxFrameBytes) return comp_status_fail(status, STATUS_CODEGEN, "stack frame too large");
  for (u64 i = 0; i < function->stack_slots.count; ++i)
    vector_get<machine_stack_slot>(&function->stack_slots, i)->offset -= static_cast<i32>(above_slots);
  // Return address + saved rbp (16) + 8 * saved + frame_size is a multiple of 16.
  u32 pad = (saved % 2 == 1) ? 8 : 0;
  frame->frame_size = frame_align_up(static_cast<u32>(total) + pad, 16) - pad;
  return comp_status_ok(status);
}

bool frame_function_needs_frame(const x64_frame* frame, const machine_function* function) {
  if (!function) return false;
  if ((function->flags & MACHINE_FUNCTION_DYNAMIC_STACK) || function->stack_slots.count != 0) return true;
  if (frame && (frame_align_up(frame->frame_size, 8) != 0 || frame->saved_regs.count != 0 || frame->saved_xmm))
    return true;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    machine_block* block = machine_function_block(function, b);
    if (!block) continue;
    for (u64 i = 0; i < block->instructions.count; ++i) {
      auto* instr = vector_get<machine_instruction>(&block->instructions, i);
      if (instr->opcode == MACHINE_OP_CALL) return true;
      for (u64 k = 0; k < instr->operand_count; ++k) {
        const machine_operand* op = machine_instruction_operand(instr, k);
        if (op->kind == MACHINE_OPERAND_REG && !op->is_xmm && op->value == X64_REG_RBP) return true;
        if (op->kind == MACHINE_OPERAND_MEM_INDIRECT && !op->base_is_vreg && op->base == X64_REG_RBP) return true;
      }
    }
  }
  return false;
}

namespace {

machine_operand frame_reg(u32 id) { return machine_operand_make_reg(id, 64); }

struct frame_emitter {
  comp_status* status;
  vector* out;
};

bool frame_emit(frame_emitter& fe, machine_opcode opcode, std::initializer_list<machine_operand> ops);

// Saves (or restores) every callee-saved XMM register the body uses, all
// 128 bits, in its rbp-relative cell.
bool frame_emit_xmm_saves(frame_emitter& fe, const x64_frame* frame, bool restore) {
  if (!frame->saved_xmm) return true;
  for (u32 id = X64_REG_XMM6; id <= X64_REG_XMM15; ++id) {
    if (!(frame->saved_xmm & (1u << (id - X64_REG_XMM0)))) continue;
    machine_operand cell = machine_operand_make_mem_indirect(X64_REG_RBP, frame_xmm_save_offset(frame, id), 128);
    machine_operand reg = machine_operand_make_xmm(id, 128);
    bool ok = restore ? frame_emit(fe, MACHINE_OP_FMOV, {reg, cell}) : frame_emit(fe, MACHINE_OP_FMOV, {cell, reg});
    if (!ok) return false;
  }
  return true;
}

bool frame_emit(frame_emitter& fe, machine_opcode opcode, std::initializer_list<machine_operand> ops) {
  // Built in its place at the end of the list.
  auto* instr = static_cast<machine_instruction*>(vector_push_uninitialized(fe.out));
  if (!instr) {
    (void)comp_status_fail(fe.status, STATUS_NO_MEMORY, "vector_push");
    return false;
  }
  std::memset(static_cast<void*>(instr), 0, sizeof *instr);
  instr->opcode = opcode;
  instr->cond = MACHINE_COND_FRAME;
  for (const machine_operand& op : ops) instr->operands[instr->operand_count++] = op;
  return true;
}

// The prolog and epilog lists, kept from function to function so that
// they are grown once, not for each function.
struct frame_lists {
  vector prolog{nullptr, sizeof(machine_instruction), 0, 0, nullptr};
  vector epilog{nullptr, sizeof(machine_instruction), 0, 0, nullptr};
  ~frame_lists() {
    vector_dispose(&prolog);
    vector_dispose(&epilog);
  }
};
// Not thread_local: the first use of a thread_local with a destructor
// allocates, and a failure there ends the process when memory has run out.
frame_lists kept_lists;

// sub rsp, size; with page probing for large frames: the stack grows one
// page at a time and each new page is touched before the next, so the guard
// page is always hit in order.
bool frame_emit_allocation(frame_emitter& fe, u32 size) {
  u32 remaining = size;
  if (size >= X64_FRAME_PAGE_SIZE) {
    while (remaining >= X64_FRAME_PAGE_SIZE) {
      if (!frame_emit(fe, MACHINE_OP_SUB, {frame_reg(X64_REG_RSP), machine_operand_make_imm(X64_FRAME_PAGE_SIZE, 64)}))
        return false;
      if (!frame_emit(fe, MACHINE_OP_LOAD,
                      {frame_reg(X64_REG_RAX), machine_operand_make_mem_indirect(X64_REG_RSP, 0, 64)}))
        return false;
      remaining -= X64_FRAME_PAGE_SIZE;
    }
  }
  if (remaining == 0) return true;
  return frame_emit(fe, MACHINE_OP_SUB, {frame_reg(X64_REG_RSP), machine_operand_make_imm(remaining, 64)});
}

}  // namespace

namespace {

// The stack check of a function that asks for one, before anything of the
// frame is made: the bytes the prolog takes below the return address (rbp,
// the saved registers, the allocation) and the reserve the function asks to
// keep below them.
bool frame_emit_stack_check(frame_emitter& fe, const machine_function* function, const x64_frame* frame, u32 size) {
  if (function->stack_overflow.length == 0) return true;
  u64 bytes = 8 * (1 + frame->saved_regs.count) + u64{size} + function->stack_reserve;
  if (bytes > INT32_MAX) {
    (void)comp_status_fail(fe.status, STATUS_CODEGEN, "stack frame too large");
    return false;
  }
  return frame_emit(fe, MACHINE_OP_STACK_CHECK,
                    {machine_operand_make_imm(static_cast<i64>(bytes), 64),
                     machine_operand_make_symbol(function->stack_overflow, 64)});
}

// The prolog: the stack check, rbp's frame, the pushes of the saved
// registers, the allocation and the XMM saves.
bool frame_emit_prolog(frame_emitter& fe, const machine_function* function, const x64_frame* frame, u32 size) {
  u32 saved = static_cast<u32>(frame->saved_regs.count);
  bool ok = frame_emit_stack_check(fe, function, frame, size) && frame_emit(fe, MACHINE_OP_PUSH, {frame_reg(X64_REG_RBP)}) &&
            frame_emit(fe, MACHINE_OP_MOV, {frame_reg(X64_REG_RBP), frame_reg(X64_REG_RSP)});
  for (u32 i = 0; ok && i < saved; ++i)
    ok = frame_emit(fe, MACHINE_OP_PUSH, {frame_reg(*vector_get<u32>(&frame->saved_regs, i))});
  if (ok && size != 0) ok = frame_emit_allocation(fe, size);
  return ok && frame_emit_xmm_saves(fe, frame, false);
}

// What goes before every ret: the XMM restores, rsp back to the saved
// registers, their pops and rbp's.
bool frame_emit_epilog(frame_emitter& fe, const x64_frame* frame, u32 size, bool dynamic) {
  u32 saved = static_cast<u32>(frame->saved_regs.count);
  bool ok = frame_emit_xmm_saves(fe, frame, true);
  if (ok && dynamic) {
    // rsp may be anywhere below the slots: rebuild it from rbp.
    ok = frame_emit(fe, MACHINE_OP_MOV, {frame_reg(X64_REG_RSP), frame_reg(X64_REG_RBP)});
    if (ok && saved) ok = frame_emit(fe, MACHINE_OP_SUB, {frame_reg(X64_REG_RSP), machine_operand_make_imm(8 * saved, 64)});
  } else if (ok && size != 0) {
    ok = frame_emit(fe, MACHINE_OP_ADD, {frame_reg(X64_REG_RSP), machine_operand_make_imm(size, 64)});
  }
  for (u32 k = saved; ok && k-- > 0;)
    ok = frame_emit(fe, MACHINE_OP_POP, {frame_reg(*vector_get<u32>(&frame->saved_regs, k))});
  return ok && frame_emit(fe, MACHINE_OP_POP, {frame_reg(X64_REG_RBP)});
}

// Puts `prolog` (when given) at the start of the block's list and `epilog`
// before each of its `returns` rets, in the list's own storage: the body
// moves toward the end in runs, from the last instruction back, so a large
// block is neither copied into a second list nor held twice. A list in the
// function's storage that needs more room gets new room there, and the
// body's runs go straight from the old room to their places in it, instead
// of being copied over first and then moved again.
comp_status frame_insert_in_place(comp_status* status, machine_block* block, const vector* prolog,
                                  const vector* epilog, u64 returns) {
  vector* list = &block->instructions;
  u64 count = list->count;
  u64 total = count + (prolog ? prolog->count : 0) + returns * epilog->count;
  u64 size = sizeof(machine_instruction);
  const auto* from = static_cast<const machine_instruction*>(list->data);
  if (total > list->capacity && list->arena) {
    void* room = arena_alloc(list->arena, total * size, 8);
    if (!room) return comp_status_fail(status, STATUS_NO_MEMORY, "vector_reserve");
    list->data = room;
    list->capacity = total;
  } else {
    KX_TRY(vector_reserve(status, list, total));
    from = static_cast<const machine_instruction*>(list->data);
  }
  auto* at = static_cast<machine_instruction*>(list->data);
  u64 end = count;    // the body's instructions [0, end) are still where `from` holds them
  u64 write = total;  // [write, total) holds the finished tail
  while (end > 0) {
    u64 begin = end;
    while (begin > 0 && from[begin - 1].opcode != MACHINE_OP_RET) --begin;
    // [begin, end) has no ret; the ret, if any, sits at begin - 1.
    write -= end - begin;
    std::memmove(at + write, from + begin, (end - begin) * size);
    if (begin == 0) break;
    write -= 1;
    std::memmove(at + write, from + begin - 1, size);
    write -= epilog->count;
    std::memcpy(at + write, epilog->data, epilog->count * size);
    end = begin - 1;
  }
  if (prolog) std::memcpy(at, prolog->data, prolog->count * size);
  list->count = total;
  return comp_status_ok(status);
}

}  // namespace

comp_status x64_frame_lower_prolog_epilog(comp_status* status, x64_frame* frame, machine_function* function) {
  if (!frame || !function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_frame_lower_prolog_epilog");
  u32 size = frame_align_up(frame->frame_size, 8);
  if (!frame_function_needs_frame(frame, function)) return comp_status_ok(status);
  bool dynamic = (function->flags & MACHINE_FUNCTION_DYNAMIC_STACK) != 0;
  vector& prolog = kept_lists.prolog;
  vector& epilog = kept_lists.epilog;
  vector_clear(&prolog);
  vector_clear(&epilog);
  frame_emitter prolog_out{status, &prolog};
  frame_emitter epilog_out{status, &epilog};
  bool ok = frame_emit_prolog(prolog_out, function, frame, size) && frame_emit_epilog(epilog_out, frame, size, dynamic);
  for (u64 b = 0; ok && b < function->blocks.count; ++b) {
    machine_block* block = machine_function_block(function, b);
    if (!block) continue;
    u64 returns = 0;
    const auto* instrs = static_cast<const machine_instruction*>(block->instructions.data);
    for (u64 i = 0; i < block->instructions.count; ++i) returns += instrs[i].opcode == MACHINE_OP_RET;
    // A block with neither the prolog nor a return keeps its list as it is.
    if (b != 0 && returns == 0) continue;
    ok = comp_status_is_ok(frame_insert_in_place(status, block, b == 0 ? &prolog : nullptr, &epilog, returns));
  }
  return ok ? comp_status_ok(status) : *status;
}

}  // namespace korvex
