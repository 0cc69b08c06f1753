/*
 * Derives Windows x64 unwind data for a function from its machine instructions.
 * x64_unwind_build_function scans the entry block from its start for instructions shaped like a
 * prolog, adds up their encoded sizes, then walks back over them and appends one or more unwind
 * codes for each that needs any. The code offsets come from the size table here, not from emitted
 * bytes, so that table and the emitter must agree. A builder is initialized before the first
 * build, and it lists the functions whose builds succeeded.
 */
#include "codegen/x64/x64_unwind.h"

namespace korvex {

namespace {

bool unwind_is_reg(const machine_operand* op, u32 id) {
  return op && op->kind == MACHINE_OPERAND_REG && !op->is_xmm && op->value == id;
}

// The page probe that frame layout puts between the parts of a large
// allocation: mov rax, [rsp]. It belongs to the prolog but needs no code.
bool unwind_is_probe(const machine_instruction* instr) {
  // An accepted probe adds its 8 bytes to the prolog size, so the offsets of the instructions
  // after it stay right.
  if (instr->opcode != MACHINE_OP_LOAD) return false;
  const machine_operand* mem = machine_instruction_operand(instr, 1);
  return unwind_is_reg(machine_instruction_operand(instr, 0), X64_REG_RAX) && mem &&
         mem->kind == MACHINE_OPERAND_MEM_INDIRECT && !mem->base_is_vreg && mem->base == X64_REG_RSP &&
         mem->displacement == 0;
}

// The three bytes are stored as given: for an operation they are offset, opcode and info, but the
// extra entries of a large allocation carry plain data in the first two.
comp_status unwind_append(comp_status* status, unwind_info* info, u8 a, u8 b, u8 c) {
  unwind_code code{a, b, c};
  return vector_push(status, &info->codes, &code);
}

}  // namespace

// Register ids run one above the hardware codes, so id 6 gives 5. An id outside the range gives 0,
// the same result as for rax, so callers can't tell the two apart.
u8 unwind_reg_code(u32 id) {
  if (id >= X64_REG_RAX && id <= X64_REG_R15) return static_cast<u8>(id - 1);
  return 0;
}

// Every shape accepted here needs a nonzero size in unwind_prologue_instruction_size, or all
// offsets past it would be short.
bool unwind_is_prologue_instruction(const machine_instruction* instr) {
  if (!instr) return false;
  const machine_operand* a = machine_instruction_operand(instr, 0);
  const machine_operand* b = machine_instruction_operand(instr, 1);
  switch (instr->opcode) {
    case MACHINE_OP_MOV: return unwind_is_reg(a, X64_REG_RBP) && unwind_is_reg(b, X64_REG_RSP);
    case MACHINE_OP_SUB: return unwind_is_reg(a, X64_REG_RSP) && b && b->kind == MACHINE_OPERAND_IMM;
    case MACHINE_OP_PUSH: return true;
    case MACHINE_OP_LOAD: return unwind_is_probe(instr);
    default: return false;
  }
}

u32 unwind_prologue_instruction_size(const machine_instruction* instr) {
  if (!instr) return 0;
  const machine_operand* a = machine_instruction_operand(instr, 0);
  const machine_operand* b = machine_instruction_operand(instr, 1);
  auto is_reg = [](const machine_operand* op) { return op && op->kind == MACHINE_OPERAND_REG; };
  switch (instr->opcode) {
    case MACHINE_OP_PUSH:
    case MACHINE_OP_POP:
      // r8 to r15 need a REX prefix, which adds one byte.
      if (is_reg(a) && a->value >= X64_REG_R8 && a->value <= X64_REG_R15) return 2;
      return 1;
    case MACHINE_OP_MOV:
      if (is_reg(a) && is_reg(b)) return 3;
      if (is_reg(a) && b && b->kind == MACHINE_OPERAND_IMM) return 10;
      if (is_reg(a) && b && b->kind == MACHINE_OPERAND_STACK_SLOT) return 7;
      return 0;
    case MACHINE_OP_ADD:
    case MACHINE_OP_SUB:
      // REX, opcode, ModRM and a four-byte immediate: 7 bytes are counted even when the value
      // would fit in one byte.
      if (is_reg(a) && b && b->kind == MACHINE_OPERAND_IMM) return 7;
      if (is_reg(a) && is_reg(b)) return 3;
      return 0;
    case MACHINE_OP_LOAD:
      // REX.W 8B ModRM SIB disp32 for [rsp+0], as the emitter writes it.
      return unwind_is_probe(instr) ? 8 : 0;
    default: return 0;
  }
}

comp_status unwind_push_code(comp_status* status, unwind_info* info, u8 offset, u8 reg) {
  if (!info) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "unwind_push_code");
  return unwind_append(status, info, offset, UWOP_PUSH_NONVOL, reg);
}

comp_status unwind_set_fpreg(comp_status* status, unwind_info* info, u8 offset, u8 reg, u8 frame_offset) {
  if (!info) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "unwind_set_fpreg");
  info->frame_register = reg;
  info->frame_offset = frame_offset;
  return unwind_append(status, info, offset, UWOP_SET_FPREG, reg);
}

comp_status unwind_alloc(comp_status* status, unwind_info* info, u8 offset, u32 size) {
  if (!info) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "unwind_alloc");
  // The small form holds size / 8 - 1 in its info, so 40 bytes become 4 and the limit of 128
  // becomes 15, the most that four bits hold.
  if (size <= 128 && size % 8 == 0 && size != 0)
    return unwind_append(status, info, offset, UWOP_ALLOC_SMALL, static_cast<u8>(size / 8 - 1));
  if (size > 32760) {
    // Info 1 means that the unscaled size follows in two 16-bit entries, low half first, each with
    // its low byte first: 0x12340 gives 0x40, 0x23 and then 0x01, 0x00.
    KX_TRY(unwind_append(status, info, offset, UWOP_ALLOC_LARGE, 1));
    KX_TRY(unwind_append(status, info, static_cast<u8>(size & 0xff), static_cast<u8>((size >> 8) & 0xff), 0));
    return unwind_append(status, info, static_cast<u8>((size >> 16) & 0xff), static_cast<u8>((size >> 24) & 0xff), 0);
  }
  KX_TRY(unwind_append(status, info, offset, UWOP_ALLOC_LARGE, 0));
  // Info 0 means that one entry follows with the size in units of 8: 4096 gives 512, stored as
  // 0x00, 0x02.
  u32 slots = (size / 8) & 0xffff;
  return unwind_append(status, info, static_cast<u8>(slots & 0xff), static_cast<u8>(slots >> 8), 0);
}

comp_status x64_unwind_builder_init(comp_status* status, x64_unwind_builder* builder, arena* allocator) {
  if (!builder) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_unwind_builder_init");
  *builder = x64_unwind_builder{};
  builder->allocator = allocator;
  return vector_init(status, &builder->functions, allocator, sizeof(machine_function*), 8);
}

void x64_unwind_builder_dispose(x64_unwind_builder* builder) {
  if (!builder) return;
  vector_dispose(&builder->functions);
  *builder = x64_unwind_builder{};
}

comp_status x64_unwind_build_function(comp_status* status, x64_unwind_builder* builder,
                                      const machine_function* function, unwind_info* out) {
  if (!builder || !function || !out)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_unwind_build_function");
  *out = unwind_info{};
  out->version = 1;
  // The codes take the builder's allocator, but x64_unwind_builder_dispose handles only the
  // function list.
  KX_TRY(vector_init(status, &out->codes, builder->allocator, sizeof(unwind_code), 4));
  machine_block* entry = machine_function_block(function, 0);
  u64 count = 0;
  u32 size = 0;
  // Without an entry block both totals stay 0, the loop below never runs, and the function is
  // still recorded with no codes.
  if (entry) {
    while (count < entry->instructions.count &&
           unwind_is_prologue_instruction(vector_get<machine_instruction>(&entry->instructions, count))) {
      size += unwind_prologue_instruction_size(vector_get<machine_instruction>(&entry->instructions, count));
      ++count;
    }
  }
  out->prolog_size = static_cast<u8>(size);
  u32 end = size;
  // Codes must be listed from the highest offset down, since unwinding undoes the last step first.
  // Each offset is where its instruction ends: push rbp, mov rbp, rsp and sub rsp, imm take 1, 3
  // and 7 bytes, so the codes are appended with offsets 11, 4 and 1.
  for (u64 k = count; k-- > 0;) {
    const auto* instr = vector_get<machine_instruction>(&entry->instructions, k);
    u8 offset = static_cast<u8>(end);
    end -= unwind_prologue_instruction_size(instr);
    const machine_operand* a = machine_instruction_operand(instr, 0);
    const machine_operand* b = machine_instruction_operand(instr, 1);
    if (instr->opcode == MACHINE_OP_MOV) {
      // 5 is the hardware code of rbp, and the frame offset is 0 because the mov copies rsp
      // unchanged.
      KX_TRY(unwind_set_fpreg(status, out, offset, 5, 0));
    } else if (instr->opcode == MACHINE_OP_SUB) {
      KX_TRY(unwind_alloc(status, out, offset, static_cast<u32>(b->value)));
    } else if (instr->opcode == MACHINE_OP_PUSH) {
      u32 reg = a && a->kind == MACHINE_OPERAND_REG ? static_cast<u32>(a->value) : 0;
      // Only the first push of rbp is the frame's own save.
      if (reg == X64_REG_RBP && k != 0) continue;
      KX_TRY(unwind_push_code(status, out, offset, unwind_reg_code(reg)));
    }
  }
  const machine_function* entry_function = function;
  return vector_push(status, &builder->functions, &entry_function);
}

}  // namespace korvex
