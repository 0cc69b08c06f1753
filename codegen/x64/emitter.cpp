#include "codegen/x64/emitter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/heap.h"

namespace korvex {

namespace {

// ---- One encoded instruction ----

// FIELD_TABLE: the rip-relative displacement of a jump table, a symbol the
// emitter defines in its table buffer.
enum field_kind : u8 { FIELD_NONE, FIELD_LABEL, FIELD_SYMBOL, FIELD_TABLE };

// The bytes of one instruction and, when it has one, its rel32 field: a
// label displacement resolved at pass 2 or a symbol left to the linker.
// Room for one instruction; the longest form is the stack check: 25 bytes.
constexpr u32 kEncodingRoom = 32;

struct encoding {
  u8* bytes;  // kEncodingRoom bytes: the end of the code buffer, or a scratch array
  u32 size;
  i32 field_at;  // offset of the rel32 field in `bytes`, -1 without one
  u8 field;      // field_kind
  string_view target;
  const char* error;  // null while the encoding succeeds
};

bool fail(encoding* e, const char* message) {
  if (!e->error) e->error = message;
  return false;
}

// Bytes beyond the room are counted, not written: the instruction then
// fails as too long.
void put8(encoding* e, u32 value) {
  u32 n = e->size;
  if (n < kEncodingRoom) e->bytes[n] = static_cast<u8>(value);
  e->size = n + 1;
}

void store32(u8* at, u64 value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<u8>(value >> (8 * i));
}

void put32(encoding* e, u64 value) {
  u32 n = e->size;
  if (n + 4 <= kEncodingRoom) store32(e->bytes + n, value);
  e->size = n + 4;
}

void put64(encoding* e, u64 value) {
  put32(e, value);
  put32(e, value >> 32);
}

// ---- Operands ----

const char* const UNSUPPORTED = "unsupported x64 machine instruction";

bool present(const machine_operand* op) { return op && op->kind != MACHINE_OPERAND_NONE; }

bool is_gpr(const machine_operand* op) {
  return op && op->kind == MACHINE_OPERAND_REG && !op->is_xmm && op->value >= X64_REG_RAX && op->value <= X64_REG_R15;
}

bool is_xmm(const machine_operand* op) {
  return op && op->kind == MACHINE_OPERAND_REG && op->is_xmm && op->value >= X64_REG_XMM0 && op->value <= X64_REG_XMM15;
}

bool is_imm(const machine_operand* op) { return op && op->kind == MACHINE_OPERAND_IMM; }

bool fits_i32(i64 value) { return value >= INT32_MIN && value <= INT32_MAX; }

// Hardware number of a general-purpose (rax 0 .. r15 15) or XMM register.
u32 reg_code(const machine_operand* op) {
  return static_cast<u32>(op->is_xmm ? op->value - X64_REG_XMM0 : op->value - X64_REG_RAX);
}

// An index register: any general-purpose register but rsp, scaled by 1, 2,
// 4 or 8.
bool index_ok(const machine_operand* op) {
  if (op->scale == 0) return true;
  bool scale = op->scale == 1 || op->scale == 2 || op->scale == 4 || op->scale == 8;
  return scale && !op->index_is_vreg && op->index >= X64_REG_RAX && op->index <= X64_REG_R15 &&
         op->index != X64_REG_RSP;
}

// Inlined into every family, as is put_instruction: with the opcode bytes
// and operand kinds known there, most tests fold away.
[[gnu::always_inline]] inline bool is_mem(const machine_operand* op) {
  if (!op) return false;
  switch (op->kind) {
    case MACHINE_OPERAND_SYMBOL: return true;
    case MACHINE_OPERAND_STACK_SLOT: return op->scale == 0 || index_ok(op);
    case MACHINE_OPERAND_MEM_INDIRECT:
      return !op->base_is_vreg && op->base >= X64_REG_RAX && op->base <= X64_REG_R15 && (op->scale == 0 || index_ok(op));
    default: return false;
  }
}

bool is_slot_or_base(const machine_operand* op) { return is_mem(op) && op->kind != MACHINE_OPERAND_SYMBOL; }

bool is_unallocated(const machine_operand* op) {
  return op && (op->kind == MACHINE_OPERAND_VREG || (op->kind == MACHINE_OPERAND_MEM_INDIRECT && op->base_is_vreg) ||
                (machine_operand_has_index(op) && op->index_is_vreg));
}


bool single_precision(const machine_operand* a, const machine_operand* b) {
  return (a && a->width == 32) || (b && b->width == 32);
}

// ---- ModRM forms ----

// SIB byte: scale, index and base register numbers.
u8 sib_byte(const machine_operand* rm, u32 base) {
  u32 scale = rm->scale == 8 ? 3 : rm->scale == 4 ? 2 : rm->scale == 2 ? 1 : 0;
  return static_cast<u8>((scale << 6) | (((rm->index - X64_REG_RAX) & 7) << 3) | (base & 7));
}

// The frame slot a slot operand names, or null. Slot ids are dense (the
// n-th slot has id n), so its position is tried first.
const machine_stack_slot* find_slot(const machine_function* fn, i64 id) {
  if (id <= 0 || id > UINT32_MAX) return nullptr;
  const vector& slots = fn->stack_slots;
  if (static_cast<u64>(id) <= slots.count) {
    const auto* direct = static_cast<const machine_stack_slot*>(slots.data) + (id - 1);
    if (direct->id == static_cast<u32>(id)) return direct;
  }
  return machine_function_find_stack_slot(fn, static_cast<u32>(id));
}

// The longest ModRM part: ModRM, SIB and a 32-bit displacement.
constexpr u32 kModrmRoom = 6;

// The mod field and displacement bytes of [base + displacement]: none for 0
// (unless the base is rbp or r13, whose mod 0 form means something else),
// one for a signed byte, else four. Writes the displacement at `p` and
// returns the end; `mod` gets the field, already shifted.
[[gnu::always_inline]] inline u8* put_displacement(u8* p, i64 displacement, u32 base, u32* mod) {
  if (displacement == 0 && (base & 7) != 5) {
    *mod = 0x00;
    return p;
  }
  if (displacement >= -128 && displacement <= 127) {
    *mod = 0x40;
    *p = static_cast<u8>(displacement);
    return p + 1;
  }
  *mod = 0x80;
  store32(p, static_cast<u64>(displacement));
  return p + 4;
}

// ModRM (and SIB) of [base + index * scale + displacement] at `p`, the
// displacement after them in its shortest form; returns the end.
[[gnu::always_inline]] inline u8* put_base_form(u8* p, u32 r, u32 base, const machine_operand* rm, i64 displacement) {
  const bool sib = rm->scale != 0 || (base & 7) == 4;  // rsp and r12 need a SIB byte
  u8* modrm = p++;
  if (sib) *p++ = rm->scale ? sib_byte(rm, base) : 0x24;
  u32 mod = 0;
  p = put_displacement(p, displacement, base, &mod);
  *modrm = static_cast<u8>(mod | r | (sib ? 4 : (base & 7)));
  return p;
}

// The r/m part: a register (mod 3), a stack slot [rbp + disp], a symbol
// [rip + rel32] with a fixup, or [base + disp] (SIB 24 for rsp and r12);
// with an index, a SIB byte names base, index and scale. A displacement
// takes no bytes, one or four, as it needs. `p` is where it goes, with
// kModrmRoom bytes of room; returns the end, or null on failure.
u8* put_modrm(encoding* e, u8* p, const machine_function* fn, u32 reg, const machine_operand* rm) {
  u32 r = (reg & 7) << 3;
  if (rm->kind == MACHINE_OPERAND_REG) {
    *p = static_cast<u8>(0xC0 | r | (reg_code(rm) & 7));
    return p + 1;
  }
  switch (rm->kind) {
    case MACHINE_OPERAND_STACK_SLOT: {
      const machine_stack_slot* slot = find_slot(fn, rm->value);
      // A slot the frame does not know has no address; refuse rather than guess.
      if (!slot) return fail(e, "unknown stack slot"), nullptr;
      i64 offset = static_cast<i64>(slot->offset) + rm->displacement;
      if (!fits_i32(offset)) return fail(e, "stack slot displacement out of range"), nullptr;
      return put_base_form(p, r, 5, rm, offset);
    }
    case MACHINE_OPERAND_SYMBOL:
      if (!rm->name.data || rm->name.length == 0) return fail(e, "symbol operand without a name"), nullptr;
      *p++ = static_cast<u8>(0x00 | r | 5);
      e->field_at = static_cast<i32>(p - e->bytes);
      e->field = FIELD_SYMBOL;
      e->target = rm->name;
      store32(p, 0);
      return p + 4;
    case MACHINE_OPERAND_MEM_INDIRECT:
      return put_base_form(p, r, (rm->base - X64_REG_RAX) & 7, rm, rm->displacement);
    default: return fail(e, UNSUPPORTED), nullptr;
  }
}

u32 rm_high_bit(const machine_operand* rm) {
  if (rm->kind == MACHINE_OPERAND_REG) return (reg_code(rm) >> 3) & 1;
  if (rm->kind == MACHINE_OPERAND_MEM_INDIRECT) return ((rm->base - X64_REG_RAX) >> 3) & 1;
  return 0;
}

// REX.X: the high bit of an index register.
u32 index_high_bit(const machine_operand* rm) {
  return machine_operand_has_index(rm) ? (((rm->index - X64_REG_RAX) >> 3) & 1) << 1 : 0;
}

struct op_bytes {
  u8 prefix;  // 0x66, 0xF2, 0xF3 or 0 for none
  bool w;     // REX.W
  bool force_rex;  // a byte register spl/bpl/sil/dil needs the plain 40
  u8 opcode[3];
  u8 opcode_length;
};

// The longest [prefix] [REX] opcode ModRM... form.
constexpr u32 kInstructionRoom = 1 + 1 + 3 + kModrmRoom;

// [prefix] [REX] opcode ModRM... with `reg` in ModRM.reg and `rm` as r/m.
// The bytes go through a local cursor, checked against the room once.
[[gnu::always_inline]] inline bool put_instruction(encoding* e, const machine_function* fn, const op_bytes& ob,
                                                   u32 reg, const machine_operand* rm) {
  if (e->size + kInstructionRoom > kEncodingRoom) return fail(e, UNSUPPORTED);
  u8* p = e->bytes + e->size;
  if (ob.prefix) *p++ = ob.prefix;
  u32 rex = 0x40 | (ob.w ? 8 : 0) | (((reg >> 3) & 1) << 2) | index_high_bit(rm) | rm_high_bit(rm);
  if (rex != 0x40 || ob.force_rex) *p++ = static_cast<u8>(rex);
  p[0] = ob.opcode[0];
  p[1] = ob.opcode[1];
  p[2] = ob.opcode[2];
  p += ob.opcode_length;
  p = put_modrm(e, p, fn, reg, rm);
  if (!p) return false;
  e->size = static_cast<u32>(p - e->bytes);
  return true;
}

op_bytes ops(bool w, u8 op) { return op_bytes{0, w, false, {op, 0, 0}, 1}; }
op_bytes ops2(u8 prefix, bool w, u8 op1, u8 op2) { return op_bytes{prefix, w, false, {op1, op2, 0}, 2}; }

// ---- Families ----

bool encode_mov(encoding* e, const machine_function* fn, const machine_operand* d, const machine_operand* s) {
  if (!present(d) || !present(s)) return fail(e, "mov requires two operands");
  if (is_gpr(d) && is_imm(s)) {
    // The shortest form: mov r32, imm32 (which clears the upper half) for
    // values 0 to 2^32 - 1, mov r64, simm32 for other values that fit a
    // sign-extended 32-bit field, movabs otherwise. None touches the flags.
    u32 r = reg_code(d);
    u64 v = static_cast<u64>(s->value);
    if (v <= UINT32_MAX) {
      if (r >= 8) put8(e, 0x41);
      put8(e, 0xB8 + (r & 7));
      put32(e, v);
      return true;
    }
    if (fits_i32(s->value)) {
      if (!put_instruction(e, fn, ops(true, 0xC7), 0, d)) return false;
      put32(e, v);
      return true;
    }
    put8(e, 0x48 | ((r >> 3) & 1));
    put8(e, 0xB8 + (r & 7));
    put64(e, v);
    return true;
  }
  if (is_gpr(d) && is_gpr(s)) return put_instruction(e, fn, ops(true, 0x89), reg_code(s), d);
  if (is_gpr(d) && is_mem(s)) return put_instruction(e, fn, ops(true, 0x8B), reg_code(d), s);
  if (is_mem(d) && is_gpr(s)) return put_instruction(e, fn, ops(true, 0x89), reg_code(s), d);
  if (is_slot_or_base(d) && is_imm(s)) {
    if (!fits_i32(s->value)) return fail(e, "immediate does not fit a 32-bit field");
    if (!put_instruction(e, fn, ops(true, 0xC7), 0, d)) return false;
    put32(e, static_cast<u64>(s->value));
    return true;
  }
  return fail(e, "unsupported mov form");
}

// load: zero- or sign-extending reads of 8, 16, 32 and 64 bits.
bool encode_load(encoding* e, const machine_function* fn, const machine_instruction* in, const machine_operand* d,
                 const machine_operand* s) {
  if (!present(d) || !present(s)) return fail(e, "memory transfer requires two operands");
  if (!is_gpr(d) || !(is_mem(s) || is_gpr(s))) return fail(e, "unsupported memory transfer");
  bool sign = (in->cond & EMITTER_LOAD_SIGN_EXTEND) != 0;
  u32 r = reg_code(d);
  // From a register, the same forms extend its low byte, word or doubleword
  // (movsx/movzx/movsxd r64, r); a plain copy of the low doubleword (which
  // clears the upper half) or of the whole register takes mov's usual
  // register-to-register form.
  u32 width = emitter_access_width(s->width);
  if (is_gpr(s) && (width == 64 || (width == 32 && !sign)))
    return put_instruction(e, fn, ops(width == 64, 0x89), reg_code(s), d);
  switch (width) {
    case 8: return put_instruction(e, fn, ops2(0, true, 0x0F, sign ? 0xBE : 0xB6), r, s);   // movzx/movsx r64, m8
    case 16: return put_instruction(e, fn, ops2(0, true, 0x0F, sign ? 0xBF : 0xB7), r, s);  // movzx/movsx r64, m16
    case 32: return sign ? put_instruction(e, fn, ops(true, 0x63), r, s)                    // movsxd r64, m32
                         : put_instruction(e, fn, ops(false, 0x8B), r, s);                  // mov r32, m32
    default: return put_instruction(e, fn, ops(true, 0x8B), r, s);
  }
}

// store: writes exactly the width of the memory operand.
bool encode_store(encoding* e, const machine_function* fn, const machine_operand* d, const machine_operand* s) {
  if (!present(d) || !present(s)) return fail(e, "memory transfer requires two operands");
  if (!is_mem(d)) return fail(e, "unsupported memory transfer");
  u32 width = emitter_access_width(d->width);
  if (is_gpr(s)) {
    u32 r = reg_code(s);
    op_bytes ob = ops(width == 64, width == 8 ? 0x88 : 0x89);
    if (width == 16) ob.prefix = 0x66;
    ob.force_rex = width == 8 && r >= 4;  // spl, bpl, sil, dil rather than ah..bh
    return put_instruction(e, fn, ob, r, d);
  }
  // An immediate would follow a symbol's rel32 field, which must be last.
  if (is_imm(s) && is_slot_or_base(d)) {
    if (width == 64 && !fits_i32(s->value)) return fail(e, "immediate does not fit a 32-bit field");
    op_bytes ob = ops(width == 64, width == 8 ? 0xC6 : 0xC7);
    if (width == 16) ob.prefix = 0x66;
    if (!put_instruction(e, fn, ob, 0, d)) return false;
    u64 v = static_cast<u64>(s->value);
    if (width == 8) put8(e, v & 0xFF);
    else if (width == 16) put8(e, v & 0xFF), put8(e, (v >> 8) & 0xFF);
    else put32(e, v);
    return true;
  }
  return fail(e, "unsupported memory transfer");
}

// A 64-bit address unless `wide` is false: then its low half, with the
// upper half cleared (32-bit arithmetic formed by the address unit).
bool encode_lea(encoding* e, const machine_function* fn, const machine_operand* d, const machine_operand* s, bool wide) {
  if (!present(d) || !present(s)) return fail(e, "memory transfer requires two operands");
  if (!is_gpr(d) || !is_mem(s)) return fail(e, "unsupported memory transfer");
  return put_instruction(e, fn, ops(wide, 0x8D), reg_code(d), s);
}

struct arith_codes {
  u8 ext;    // /digit of the 81 immediate form
  u8 rr;     // op r/m, r
  u8 rm;     // op r, r/m
};

arith_codes arith_codes_of(machine_opcode opcode) {
  switch (opcode) {
    case MACHINE_OP_ADD: return {0, 0x01, 0x03};
    case MACHINE_OP_OR: return {1, 0x09, 0x0B};
    case MACHINE_OP_AND: return {4, 0x21, 0x23};
    case MACHINE_OP_SUB: return {5, 0x29, 0x2B};
    case MACHINE_OP_XOR: return {6, 0x31, 0x33};
    case MACHINE_OP_CMP: return {7, 0x39, 0x3B};
    default: break;
  }
  internal_error("arith_codes_of", "%s is not an ALU opcode", machine_op(opcode).name);
}

// A 64-bit operation unless `wide` is false (a 32-bit compare). An
// immediate that fits a signed byte takes the short 83 /digit ib form.
bool encode_arith(encoding* e, const machine_function* fn, machine_opcode opcode, const machine_operand* d,
                  const machine_operand* s, bool wide) {
  arith_codes c = arith_codes_of(opcode);
  if (!is_gpr(d)) return fail(e, UNSUPPORTED);
  if (is_imm(s)) {
    if (!fits_i32(s->value)) return fail(e, "immediate does not fit a 32-bit field");
    bool byte = s->value >= -128 && s->value <= 127;
    if (!put_instruction(e, fn, ops(wide, byte ? 0x83 : 0x81), c.ext, d)) return false;
    if (byte)
      put8(e, static_cast<u64>(s->value) & 0xFF);
    else
      put32(e, static_cast<u64>(s->value));
    return true;
  }
  if (is_gpr(s)) return put_instruction(e, fn, ops(wide, c.rr), reg_code(s), d);
  if (is_mem(s)) return put_instruction(e, fn, ops(wide, c.rm), reg_code(d), s);
  return fail(e, UNSUPPORTED);
}

bool encode_test(encoding* e, const machine_function* fn, const machine_operand* d, const machine_operand* s,
                 bool wide) {
  if (!is_gpr(d)) return fail(e, "unsupported x64 opcode");
  if (is_gpr(s)) return put_instruction(e, fn, ops(wide, 0x85), reg_code(s), d);
  if (is_mem(s)) return put_instruction(e, fn, ops(wide, 0x85), reg_code(d), s);
  if (is_imm(s) && fits_i32(s->value)) {
    if (!put_instruction(e, fn, ops(wide, 0xF7), 0, d)) return false;
    put32(e, static_cast<u64>(s->value));
    return true;
  }
  return fail(e, "unsupported x64 opcode");
}

// imul d, s; imul d, imm (d = d * imm); imul d, s, imm (d = s * imm). An
// immediate that fits a signed byte takes the short 6B form. Each has a
// 32-bit form (wide false), which clears the upper half.
bool encode_imul(encoding* e, const machine_function* fn, const machine_operand* d, const machine_operand* s,
                 const machine_operand* factor, bool wide) {
  if (!is_gpr(d)) return fail(e, "unsupported imul form");
  if (factor && (!is_imm(factor) || !(is_gpr(s) || is_mem(s)))) return fail(e, "unsupported imul form");
  if (!factor && (is_gpr(s) || is_mem(s))) return put_instruction(e, fn, ops2(0, wide, 0x0F, 0xAF), reg_code(d), s);
  const machine_operand* imm = factor ? factor : s;
  const machine_operand* source = factor ? s : d;
  if (is_imm(imm)) {
    if (!fits_i32(imm->value)) return fail(e, "immediate does not fit a 32-bit field");
    bool byte = imm->value >= -128 && imm->value <= 127;
    if (!put_instruction(e, fn, ops(wide, byte ? 0x6B : 0x69), reg_code(d), source)) return false;
    if (byte)
      put8(e, static_cast<u64>(imm->value) & 0xFF);
    else
      put32(e, static_cast<u64>(imm->value));
    return true;
  }
  return fail(e, "unsupported imul form");
}

// The /digit of the F7 group: mul, imul, div and idiv of rdx:rax.
u32 f7_group_digit(machine_opcode opcode) {
  switch (opcode) {
    case MACHINE_OP_MUL: return 4;
    case MACHINE_OP_IMUL_WIDE: return 5;
    case MACHINE_OP_DIV: return 6;
    case MACHINE_OP_IDIV: return 7;
    default: break;
  }
  internal_error("f7_group_digit", "%s is not a widening multiply or a divide", machine_op(opcode).name);
}

bool encode_div_like(encoding* e, const machine_function* fn, machine_opcode opcode, const machine_operand* d) {
  if (!is_gpr(d) && !is_mem(d)) return fail(e, "unsupported div/idiv operand");
  return put_instruction(e, fn, ops(true, 0xF7), f7_group_digit(opcode), d);
}

// The /digit of the C1 and D3 shift forms.
u32 shift_digit(machine_opcode opcode) {
  switch (opcode) {
    case MACHINE_OP_SHL: return 4;
    case MACHINE_OP_SHR: return 5;
    case MACHINE_OP_SAR: return 7;
    default: break;
  }
  internal_error("shift_digit", "%s is not a shift", machine_op(opcode).name);
}

// A 64-bit shift unless `wide` is false (a 32-bit one, which clears the
// upper half).
bool encode_shift(encoding* e, const machine_function* fn, machine_opcode opcode, const machine_operand* d,
                  const machine_operand* s, bool wide) {
  u32 ext = shift_digit(opcode);
  if (!is_gpr(d)) return fail(e, UNSUPPORTED);
  if (is_imm(s)) {
    if (!put_instruction(e, fn, ops(wide, 0xC1), ext, d)) return false;
    put8(e, static_cast<u64>(s->value) & 0xFF);
    return true;
  }
  if (is_gpr(s)) {
    if (s->value != X64_REG_RCX) return fail(e, "unsupported shift operand");
    return put_instruction(e, fn, ops(wide, 0xD3), ext, d);
  }
  return fail(e, UNSUPPORTED);
}

bool encode_setcc(encoding* e, const machine_function* fn, const machine_instruction* in, const machine_operand* d) {
  if (!present(d)) return fail(e, "setcc requires target");
  if (!is_gpr(d)) return fail(e, "setcc requires register destination");
  op_bytes ob = ops2(0, false, 0x0F, static_cast<u8>(0x90 + (in->cond & 15)));
  ob.force_rex = reg_code(d) >= 4;
  return put_instruction(e, fn, ob, 0, d);
}

// jmp/jcc/call to a block label or a symbol: opcode bytes, then rel32.
bool encode_branch_or_call(encoding* e, const machine_instruction* in, const machine_operand* t) {
  u32 op = in->opcode;
  if (!present(t)) {
    return fail(e, op == MACHINE_OP_JMP ? "jmp requires target" : op == MACHINE_OP_JCC ? "jcc requires target"
                                                                                       : "call requires target");
  }
  if (t->kind != MACHINE_OPERAND_LABEL && t->kind != MACHINE_OPERAND_SYMBOL) return fail(e, "unsupported branch target");
  if (!t->name.data || t->name.length == 0) return fail(e, "unsupported branch target");
  if (op == MACHINE_OP_JMP) {
    put8(e, 0xE9);
  } else if (op == MACHINE_OP_JCC) {
    put8(e, 0x0F);
    put8(e, 0x80 + (in->cond & 15));
  } else if (t->kind == MACHINE_OPERAND_SYMBOL && (in->cond & MACHINE_CALL_IMPORT)) {
    put8(e, 0xFF);  // call qword [rip + slot]
    put8(e, 0x15);
  } else {
    put8(e, 0xE8);
  }
  e->field_at = static_cast<i32>(e->size);
  e->field = t->kind == MACHINE_OPERAND_LABEL ? FIELD_LABEL : FIELD_SYMBOL;
  e->target = t->name;
  put32(e, 0);
  return true;
}

bool encode_call(encoding* e, const machine_function* fn, const machine_instruction* in, const machine_operand* t) {
  if (is_gpr(t) || is_slot_or_base(t)) return put_instruction(e, fn, ops(false, 0xFF), 2, t);
  return encode_branch_or_call(e, in, t);
}

// stack_check: mov r11, gs:[stack bottom]; add r11, bytes; cmp rsp, r11;
// jb routine (rel32, left to the linker). The bottom is raised rather than
// rsp lowered, so a stack near address 0 cannot wrap. 25 bytes.
bool encode_stack_check(encoding* e, const machine_operand* bytes, const machine_operand* routine) {
  if (!is_imm(bytes) || bytes->value <= 0 || !fits_i32(bytes->value))
    return fail(e, "stack_check requires a byte count");
  if (!present(routine) || routine->kind != MACHINE_OPERAND_SYMBOL || routine->name.length == 0)
    return fail(e, "stack_check requires a routine");
  put8(e, 0x65);  // mov r11, gs:[disp32]
  put8(e, 0x4C);
  put8(e, 0x8B);
  put8(e, 0x1C);
  put8(e, 0x25);
  put32(e, X64_THREAD_STACK_BOTTOM);
  put8(e, 0x49);  // add r11, imm32
  put8(e, 0x81);
  put8(e, 0xC3);
  put32(e, static_cast<u64>(bytes->value));
  put8(e, 0x4C);  // cmp rsp, r11
  put8(e, 0x39);
  put8(e, 0xDC);
  put8(e, 0x0F);  // jb rel32
  put8(e, 0x80 + X64_CC_B);
  e->field_at = static_cast<i32>(e->size);
  e->field = FIELD_SYMBOL;
  e->target = routine->name;
  put32(e, 0);
  return true;
}

// jtab: the table's address into one of r10/r11, the entry (a 32-bit offset
// from the table) sign-extended into the other, the table address added,
// and an indirect jump. The index register may be either of them.
bool encode_jtab(encoding* e, const machine_function* fn, const machine_instruction* in, const machine_operand* index) {
  u64 entries = 0;
  if (!machine_jump_table_entries(fn, in, &entries)) return fail(e, "jump table outside the function's labels");
  if (!is_gpr(index) || index->value == X64_REG_RSP) return fail(e, "jtab requires an index register");
  u32 x = reg_code(index);
  if (u32 held = in->cond & MACHINE_JTAB_BASE) {
    // The table's address is in a register already.
    machine_operand base_reg = machine_operand_make_reg(held, 64);
    if (!is_gpr(&base_reg) || held == X64_REG_RSP) return fail(e, "jtab requires an address register");
    u32 base = reg_code(&base_reg);
    u32 target = machine_jtab_entry_register(static_cast<u32>(index->value), held) - X64_REG_RAX;
    put8(e, 0x48 | (((target >> 3) & 1) << 2) | (((x >> 3) & 1) << 1) | ((base >> 3) & 1));  // movsxd target, [base + index * 4]
    put8(e, 0x63);
    if ((base & 7) == 5) {  // rbp and r13 take a zero displacement byte
      put8(e, 0x44 | ((target & 7) << 3));
      put8(e, (2 << 6) | ((x & 7) << 3) | (base & 7));
      put8(e, 0);
    } else {
      put8(e, 0x04 | ((target & 7) << 3));
      put8(e, (2 << 6) | ((x & 7) << 3) | (base & 7));
    }
    put8(e, 0x48 | (((base >> 3) & 1) << 2) | ((target >> 3) & 1));  // add target, base
    put8(e, 0x01);
    put8(e, 0xC0 | ((base & 7) << 3) | (target & 7));
    if (target >= 8) put8(e, 0x41);  // jmp target
    put8(e, 0xFF);
    put8(e, 0xE0 | (target & 7));
    e->field = FIELD_TABLE;  // the table is laid out, its address read elsewhere
    return true;
  }
  u32 base = x == 11 ? 10 : 11;  // r11, or r10 when the index is in r11
  u32 target = base == 11 ? 10 : 11;
  put8(e, 0x4C);  // lea base, [rip + table]
  put8(e, 0x8D);
  put8(e, ((base & 7) << 3) | 5);
  e->field_at = static_cast<i32>(e->size);
  e->field = FIELD_TABLE;
  put32(e, 0);
  put8(e, 0x4D | (((x >> 3) & 1) << 1));  // movsxd target, dword [base + index * 4]
  put8(e, 0x63);
  put8(e, ((target & 7) << 3) | 4);
  put8(e, (2 << 6) | ((x & 7) << 3) | (base & 7));
  put8(e, 0x4D);  // add target, base
  put8(e, 0x01);
  put8(e, 0xC0 | ((base & 7) << 3) | (target & 7));
  put8(e, 0x41);  // jmp target
  put8(e, 0xFF);
  put8(e, 0xE0 | (target & 7));
  return true;
}

// jtab_addr: lea dst, [rip + table].
bool encode_jtab_addr(encoding* e, const machine_function* fn, const machine_instruction* in,
                      const machine_operand* d) {
  u64 entries = 0;
  if (!machine_jump_table_entries(fn, in, &entries)) return fail(e, "jump table outside the function's labels");
  if (!is_gpr(d)) return fail(e, "jtab_addr requires a register");
  u32 r = reg_code(d);
  put8(e, 0x48 | (((r >> 3) & 1) << 2));
  put8(e, 0x8D);
  put8(e, ((r & 7) << 3) | 5);
  e->field_at = static_cast<i32>(e->size);
  e->field = FIELD_TABLE;
  put32(e, 0);
  return true;
}

bool encode_push_pop(encoding* e, machine_opcode opcode, const machine_operand* r) {
  if (!is_gpr(r)) return fail(e, opcode == MACHINE_OP_PUSH ? "push requires register operand" : "pop requires register operand");
  u32 code = reg_code(r);
  if (code >= 8) put8(e, 0x41);
  put8(e, (opcode == MACHINE_OP_PUSH ? 0x50 : 0x58) + (code & 7));
  return true;
}

// Second opcode byte of scalar SSE arithmetic (after F2/F3 0F).
u8 sse_arith_byte(machine_opcode opcode) {
  switch (opcode) {
    case MACHINE_OP_FADD: return 0x58;
    case MACHINE_OP_FMUL: return 0x59;
    case MACHINE_OP_FSUB: return 0x5C;
    case MACHINE_OP_FDIV: return 0x5E;
    default: break;
  }
  internal_error("sse_arith_byte", "%s is not scalar float arithmetic", machine_op(opcode).name);
}

// Scalar SSE: xmm destination with an xmm or memory source.
bool encode_sse(encoding* e, const machine_function* fn, machine_opcode opcode, const machine_operand* d,
                const machine_operand* s) {
  bool single = single_precision(d, s);
  u8 scalar = single ? 0xF3 : 0xF2;
  if (opcode == MACHINE_OP_FMOV) {
    // Width 128: the whole register (movups), as prolog and epilog save and
    // restore the callee-saved XMM registers.
    bool whole = (d && d->width == 128) || (s && s->width == 128);
    if (whole && is_xmm(d) && is_mem(s)) return put_instruction(e, fn, ops2(0, false, 0x0F, 0x10), reg_code(d), s);
    if (whole && is_mem(d) && is_xmm(s)) return put_instruction(e, fn, ops2(0, false, 0x0F, 0x11), reg_code(s), d);
    if (is_xmm(d) && is_xmm(s)) return put_instruction(e, fn, ops2(single ? 0 : 0x66, false, 0x0F, 0x28), reg_code(d), s);
    if (is_xmm(d) && is_mem(s)) return put_instruction(e, fn, ops2(scalar, false, 0x0F, 0x10), reg_code(d), s);
    if (is_mem(d) && is_xmm(s)) return put_instruction(e, fn, ops2(scalar, false, 0x0F, 0x11), reg_code(s), d);
    return fail(e, "unsupported sse form");
  }
  if (!is_xmm(d) || !(is_xmm(s) || is_mem(s))) return fail(e, "unsupported sse form");
  if (opcode == MACHINE_OP_FCMP) return put_instruction(e, fn, ops2(single ? 0 : 0x66, false, 0x0F, 0x2E), reg_code(d), s);
  return put_instruction(e, fn, ops2(scalar, false, 0x0F, sse_arith_byte(opcode)), reg_code(d), s);
}

// fcvt: the destination decides the direction. Between an integer and a
// float, the float side alone decides the precision, so an integer operand
// that carries its own width 32 does not turn a double conversion single.
bool encode_convert(encoding* e, const machine_function* fn, const machine_operand* d, const machine_operand* s) {
  if (!present(d) || !present(s)) return fail(e, "unsupported fcvt form");
  const machine_operand* float_side = is_xmm(d) ? d : s;
  u8 scalar = float_side->width == 32 ? 0xF3 : 0xF2;
  if (is_xmm(d) && is_xmm(s)) {
    // cvtss2sd from a single-precision source, cvtsd2ss otherwise.
    return put_instruction(e, fn, ops2(s->width == 32 ? 0xF3 : 0xF2, false, 0x0F, 0x5A), reg_code(d), s);
  }
  // cvtsi2sd/ss from a 64-bit integer in a register or in memory, after
  // xorps d, d: the conversion keeps the register's upper bits, so without
  // it the result would wait for whatever last wrote the register (often
  // the previous round of a loop's float arithmetic).
  if (is_xmm(d) && (is_gpr(s) || is_mem(s))) {
    if (!put_instruction(e, fn, ops2(0, false, 0x0F, 0x57), reg_code(d), d)) return false;
    return put_instruction(e, fn, ops2(scalar, true, 0x0F, 0x2A), reg_code(d), s);
  }
  // cvttsd2si/cvttss2si to a 64-bit integer, truncating.
  if (is_gpr(d) && (is_xmm(s) || is_mem(s))) return put_instruction(e, fn, ops2(scalar, true, 0x0F, 0x2C), reg_code(d), s);
  return fail(e, "unsupported fcvt form");
}

bool encode_movq(encoding* e, const machine_function* fn, const machine_operand* d, const machine_operand* s) {
  if (is_xmm(d) && is_gpr(s)) return put_instruction(e, fn, ops2(0x66, true, 0x0F, 0x6E), reg_code(d), s);
  if (is_gpr(d) && is_xmm(s)) return put_instruction(e, fn, ops2(0x66, true, 0x0F, 0x7E), reg_code(s), d);
  if (is_xmm(d) && (is_xmm(s) || is_mem(s))) return put_instruction(e, fn, ops2(0xF3, false, 0x0F, 0x7E), reg_code(d), s);
  if (is_mem(d) && is_xmm(s)) return put_instruction(e, fn, ops2(0x66, false, 0x0F, 0xD6), reg_code(s), d);
  return fail(e, UNSUPPORTED);
}

// Encodes one instruction into `e`. Label fields are left zero; the caller
// resolves them once the instruction's position is known.
// Encodes into the kEncodingRoom bytes at e->bytes.
bool emitter_encode_instruction(encoding* e, const machine_function* fn, const machine_instruction* in) {
  u8* bytes = e->bytes;
  *e = encoding{};
  e->bytes = bytes;
  e->field_at = -1;
  const machine_operand* d = machine_instruction_operand(in, 0);
  const machine_operand* s = machine_instruction_operand(in, 1);
  if (is_unallocated(d) || is_unallocated(s)) return fail(e, "virtual register reached the emitter");
  bool ok = false;
  switch (in->opcode) {
    case MACHINE_OP_MOV: ok = encode_mov(e, fn, d, s); break;
    case MACHINE_OP_LOAD: ok = encode_load(e, fn, in, d, s); break;
    case MACHINE_OP_STORE: ok = encode_store(e, fn, d, s); break;
    case MACHINE_OP_LEA: ok = encode_lea(e, fn, d, s, !(in->cond & MACHINE_COND_32BIT)); break;
    case MACHINE_OP_ADD:
    case MACHINE_OP_SUB:
    case MACHINE_OP_AND:
    case MACHINE_OP_OR:
    case MACHINE_OP_XOR:
    case MACHINE_OP_CMP: ok = encode_arith(e, fn, in->opcode, d, s, !(in->cond & MACHINE_COND_32BIT)); break;
    case MACHINE_OP_TEST:
      if (machine_test_is_byte_form(in)) {
        // test r8, imm8: a byte register past bl needs a REX prefix.
        op_bytes ob = ops(false, 0xF6);
        ob.force_rex = reg_code(d) >= 4;
        ok = put_instruction(e, fn, ob, 0, d);
        if (ok) put8(e, static_cast<u64>(s->value));
        break;
      }
      ok = encode_test(e, fn, d, s, !(in->cond & MACHINE_COND_32BIT));
      break;
    case MACHINE_OP_IMUL:
      ok = encode_imul(e, fn, d, s, machine_instruction_operand(in, 2), !(in->cond & MACHINE_COND_32BIT));
      break;
    case MACHINE_OP_CQO:
      put8(e, 0x48);
      put8(e, 0x99);
      ok = true;
      break;
    case MACHINE_OP_DIV:
    case MACHINE_OP_IDIV:
    case MACHINE_OP_MUL:
    case MACHINE_OP_IMUL_WIDE: ok = encode_div_like(e, fn, in->opcode, d); break;
    case MACHINE_OP_SHL:
    case MACHINE_OP_SHR:
    case MACHINE_OP_SAR: ok = encode_shift(e, fn, in->opcode, d, s, !(in->cond & MACHINE_COND_32BIT)); break;
    case MACHINE_OP_SETCC: ok = encode_setcc(e, fn, in, d); break;
    case MACHINE_OP_JMP:
    case MACHINE_OP_JCC: ok = encode_branch_or_call(e, in, d); break;
    case MACHINE_OP_JTAB: ok = encode_jtab(e, fn, in, d); break;
    case MACHINE_OP_JTAB_ADDR: ok = encode_jtab_addr(e, fn, in, d); break;
    case MACHINE_OP_STACK_CHECK: ok = encode_stack_check(e, d, s); break;
    case MACHINE_OP_CMOV:
      ok = is_gpr(d) && is_gpr(s) ? put_instruction(e, fn, ops2(0, true, 0x0F, static_cast<u8>(0x40 + (in->cond & 15))),
                                                    reg_code(d), s)
                                  : fail(e, "cmov requires two registers");
      break;
    case MACHINE_OP_CALL:
    case MACHINE_OP_PROBE: ok = encode_call(e, fn, in, d); break;
    case MACHINE_OP_RET:
      put8(e, 0xC3);
      ok = true;
      break;
    case MACHINE_OP_PUSH:
    case MACHINE_OP_POP: ok = encode_push_pop(e, in->opcode, d); break;
    case MACHINE_OP_NOP:
      put8(e, 0x90);
      ok = true;
      break;
    case MACHINE_OP_FMOV:
    case MACHINE_OP_FADD:
    case MACHINE_OP_FSUB:
    case MACHINE_OP_FMUL:
    case MACHINE_OP_FDIV:
    case MACHINE_OP_FCMP: ok = encode_sse(e, fn, in->opcode, d, s); break;
    case MACHINE_OP_FCVT: ok = encode_convert(e, fn, d, s); break;
    case MACHINE_OP_MOVQ: ok = encode_movq(e, fn, d, s); break;
    // Negation needs a sign-mask constant that no single instruction has.
    case MACHINE_OP_FNEG: ok = fail(e, is_xmm(d) ? "unsupported x64 opcode" : "fneg requires xmm operand"); break;
    case MACHINE_OP_INVALID:
    case MACHINE_OP_RESERVED:
    // Slot sharing drops the lifetime markers right after selection.
    case MACHINE_OP_LIFETIME_START:
    case MACHINE_OP_LIFETIME_END: ok = fail(e, UNSUPPORTED); break;
  }
  // A number outside the opcode table matches no case.
  if (in->opcode >= MACHINE_OP_COUNT) ok = fail(e, UNSUPPORTED);
  if (ok && e->size > kEncodingRoom) ok = fail(e, UNSUPPORTED);
  return ok;
}

// A NUL-terminated heap copy of `name` (null data when out of memory).
string_view heap_copy(string_view name) {
  char* copy = static_cast<char*>(heap_alloc(name.length + 1));
  if (!copy) return string_view{nullptr, 0};
  if (name.length) std::memcpy(copy, name.data, name.length);
  copy[name.length] = '\0';
  return string_view{copy, name.length};
}

// A rel32 fixup in `list` (the code's or the tables') against `symbol`.
comp_status emitter_push_fixup_to(comp_status* status, vector* list, u64 offset, string_view symbol, i64 addend) {
  string_view copy = heap_copy(symbol);
  if (!copy.data) return comp_status_fail(status, STATUS_NO_MEMORY, "emitter_push_fixup");
  emitter_fixup fixup{EMITTER_FIXUP_REL32, offset, copy, addend};
  comp_status st = vector_push(status, list, &fixup);
  if (!comp_status_is_ok(&st)) std::free(const_cast<char*>(copy.data));
  return st;
}

comp_status emitter_push_fixup(comp_status* status, x64_emitter* emitter, u64 offset, string_view symbol) {
  return emitter_push_fixup_to(status, &emitter->fixups, offset, symbol, 0);
}

// A rel32 field of a jump, filled in once every block's offset is known.
struct label_field {
  u64 at;  // offset of the field in the code
  u64 end;  // offset of the end of the instruction
  string_view target;
  u32 block;   // the target's block position, once the labels are looked up
  u8 saving;   // bytes its two-byte form saves: 3 for jmp, 4 for jcc, 0 for a call
  bool is_short;  // takes the two-byte form (jmp rel8, jcc rel8)
};

// Bytes the two-byte form of a jump saves over its rel32 form.
constexpr u8 kJmpSaving = 5 - 2, kJccSaving = 6 - 2;

// A jtab that reads its table's address from a register has no field.
constexpr u64 kNoField = UINT64_MAX;

// The table address field of a jtab (or jtab_addr), and the table it names.
struct table_field {
  u64 at;
  const machine_instruction* jump;
};

}  // namespace

// Above this many blocks a function's working lists are not kept.
constexpr u64 kKeptScratchBlocks = u64{1} << 14;

struct emitter_scratch {
  machine_label_index labels;
  std::vector<u64> block_offsets;  // by block position
  std::vector<label_field> jumps;
  std::vector<table_field> tables;
  // By block position: how many of `jumps` come before the block's own;
  // whether it is a loop header, aligned (empty when no block is), the
  // padding bytes before it, and whether its last instruction ends the
  // flow (a jmp, a table jump, a ret).
  std::vector<u32> first_jump;
  std::vector<u8> headers, padding, ends_flow;
  u64 code_end = 0;  // the end of the function's code as first encoded
  // The offsets once short jumps are in place: of each block, and of the
  // end of each jump.
  std::vector<u64> new_offsets, new_ends;
};

namespace {

// The offset of the first block labelled `label`, or null.
const u64* emitter_block_offset(const emitter_scratch& scratch, string_view label) {
  u32 position = machine_find_label(scratch.labels, label);
  return position == machine_label_index::kNoBlock ? nullptr : &scratch.block_offsets[position];
}

}  // namespace

u32 emitter_access_width(u32 width) {
  if (width >= 1 && width <= 8) return 8;
  if (width >= 9 && width <= 16) return 16;
  if (width >= 17 && width <= 32) return 32;
  return 64;
}

u32 emitter_instruction_size(const machine_function* function, const machine_instruction* instr) {
  if (!function || !instr) return 0;
  u8 bytes[kEncodingRoom];
  encoding e{};
  e.bytes = bytes;
  return emitter_encode_instruction(&e, function, instr) ? e.size : 0;
}

comp_status x64_emitter_init(comp_status* status, x64_emitter* emitter, arena* allocator) {
  if (!emitter) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_emitter_init");
  *emitter = x64_emitter{};
  emitter->allocator = allocator;
  // The code and its fixups grow with the whole file and are released with
  // the emitter, so they live on the heap: growth in an arena would leave
  // every outgrown copy behind until the end of the compile.
  KX_TRY(byte_buffer_init(status, &emitter->code, nullptr, 256));
  comp_status st = vector_init(status, &emitter->fixups, nullptr, sizeof(emitter_fixup), 16);
  if (comp_status_is_ok(&st)) st = byte_buffer_init(status, &emitter->tables, nullptr, 0);
  if (comp_status_is_ok(&st)) st = vector_init(status, &emitter->table_fixups, nullptr, sizeof(emitter_fixup), 0);
  if (comp_status_is_ok(&st))
    st = vector_init(status, &emitter->table_symbols, nullptr, sizeof(emitter_table_symbol), 0);
  if (!comp_status_is_ok(&st)) x64_emitter_dispose(emitter);
  return st;
}

namespace {

// How far each of the emitter's lists had come before a function.
struct emitter_mark {
  u64 code, fixups, tables, table_fixups, table_symbols;
};

emitter_mark emitter_mark_of(const x64_emitter* emitter) {
  return {emitter->code.size, emitter->fixups.count, emitter->tables.size, emitter->table_fixups.count,
          emitter->table_symbols.count};
}

void free_fixups_from(vector* fixups, u64 from) {
  for (u64 i = from; i < fixups->count; ++i) std::free(const_cast<char*>(vector_get<emitter_fixup>(fixups, i)->symbol.data));
  fixups->count = std::min(fixups->count, from);
}

// Takes back what a failed function added: its code, tables and fixups.
void emitter_roll_back(x64_emitter* emitter, const emitter_mark& mark) {
  free_fixups_from(&emitter->fixups, mark.fixups);
  free_fixups_from(&emitter->table_fixups, mark.table_fixups);
  for (u64 i = mark.table_symbols; i < emitter->table_symbols.count; ++i)
    std::free(const_cast<char*>(vector_get<emitter_table_symbol>(&emitter->table_symbols, i)->name.data));
  emitter->table_symbols.count = std::min(emitter->table_symbols.count, mark.table_symbols);
  emitter->code.size = mark.code;
  emitter->tables.size = mark.tables;
}

// Lays out each table the function's jumps go through, once, in the table
// buffer: entry k of a table at T, for a target at offset t of a function
// whose code starts at F, is a rel32 against the function with t - F + 4k + 4
// in place, which the linker turns into target - T. Each jump's lea reads
// its table through a rel32 against the table's symbol.
comp_status emitter_append_jump_tables(comp_status* status, x64_emitter* emitter, const machine_function* function,
                                       u64 function_start, const emitter_scratch& scratch,
                                       const std::vector<table_field>& tables) {
  std::unordered_map<i64, std::string> placed;  // first entry -> table symbol
  for (const table_field& field : tables) {
    const i64 first = field.jump->operands[1].value;
    auto known = placed.find(first);
    if (known == placed.end()) {
      u64 count = 0;
      const string_view* entries = machine_jump_table_entries(function, field.jump, &count);
      std::string name;
      try {
        name = machine_jump_table_symbol(function, field.jump);
        known = placed.emplace(first, name).first;
      } catch (...) {
        return comp_status_fail(status, STATUS_NO_MEMORY, "emitter_append_jump_tables");
      }
      while (emitter->tables.size % 4) KX_TRY(byte_buffer_append_u8(status, &emitter->tables, 0));
      emitter_table_symbol symbol{heap_copy(string_view{name.data(), name.size()}), emitter->tables.size};
      if (!symbol.name.data) return comp_status_fail(status, STATUS_NO_MEMORY, "emitter_append_jump_tables");
      comp_status st = vector_push(status, &emitter->table_symbols, &symbol);
      if (!comp_status_is_ok(&st)) {
        std::free(const_cast<char*>(symbol.name.data));
        return st;
      }
      for (u64 k = 0; k < count; ++k) {
        const u64* found = emitter_block_offset(scratch, entries[k]);
        if (!found) return comp_status_fail(status, STATUS_ENCODING, "unknown local label");
        i64 addend = static_cast<i64>(*found - function_start + 4 * k + 4);
        KX_TRY(emitter_push_fixup_to(status, &emitter->table_fixups, emitter->tables.size, function->name, addend));
        KX_TRY(byte_buffer_append_u32(status, &emitter->tables, static_cast<u32>(addend)));
      }
    }
    if (field.at != kNoField)
      KX_TRY(emitter_push_fixup(status, emitter, field.at, string_view{known->second.data(), known->second.size()}));
  }
  return comp_status_ok(status);
}

// The recommended nop of each length from 1 to 9 bytes (nop, then 0F 1F
// with growing address forms, the 66 prefix adding a byte).
constexpr u8 kNops[9][9] = {
    {0x90},
    {0x66, 0x90},
    {0x0F, 0x1F, 0x00},
    {0x0F, 0x1F, 0x40, 0x00},
    {0x0F, 0x1F, 0x44, 0x00, 0x00},
    {0x66, 0x0F, 0x1F, 0x44, 0x00, 0x00},
    {0x0F, 0x1F, 0x80, 0x00, 0x00, 0x00, 0x00},
    {0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x66, 0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00},
};

// Pads the code to the next multiple of `alignment` with as few nops as
// cover the gap.
comp_status emitter_pad_with_nops(comp_status* status, byte_buffer* code, u64 alignment) {
  u64 gap = (alignment - code->size % alignment) % alignment;
  while (gap > 0) {
    u64 n = std::min<u64>(gap, 9);
    KX_TRY(byte_buffer_append(status, code, kNops[n - 1], n));
    gap -= n;
  }
  return comp_status_ok(status);
}

// The offset `at` rounded up to a multiple of `alignment`.
u64 aligned(u64 at, u64 alignment) { return at + (alignment - at % alignment) % alignment; }

bool is_header(const emitter_scratch& scratch, u64 block) {
  return block < scratch.headers.size() && scratch.headers[block];
}

// The bytes of the run of code that starts at loop header `header`, with
// the jumps marked short taking two: its blocks up to the first that ends
// the flow, or up to the next header; counted only as far as one line.
u64 header_run(const emitter_scratch& scratch, u64 header) {
  const u64 blocks = scratch.block_offsets.size();
  u64 run = 0;
  for (u64 b = header; b < blocks && run <= MACHINE_LOOP_LINE; ++b) {
    if (b != header && is_header(scratch, b)) break;
    const u64 end = b + 1 < blocks ? scratch.block_offsets[b + 1] - scratch.padding[b + 1] : scratch.code_end;
    run += end - scratch.block_offsets[b];
    for (u32 j = scratch.first_jump[b]; j < scratch.first_jump[b + 1]; ++j)
      if (scratch.jumps[j].is_short) run -= scratch.jumps[j].saving;
    if (scratch.ends_flow[b]) break;
  }
  return run;
}

// Where a loop header goes when the padding before it starts at `at`: on
// the loop alignment, and on to the next line when its run fits one line
// but would cross into the next from the line's last aligned place. Moving
// it on from further back would cost more padding than the crossing is
// worth in loops that are not hot.
u64 header_offset(const emitter_scratch& scratch, u64 header, u64 at) {
  at = aligned(at, MACHINE_LOOP_ALIGNMENT);
  const u64 in_line = at % MACHINE_LOOP_LINE;
  if (in_line + MACHINE_LOOP_ALIGNMENT < MACHINE_LOOP_LINE) return at;
  const u64 run = header_run(scratch, header);
  if (run <= MACHINE_LOOP_LINE && in_line + run > MACHINE_LOOP_LINE) at = aligned(at, MACHINE_LOOP_LINE);
  return at;
}

// Where every block and the end of every jump lie once the jumps marked
// short take two bytes and each loop header's padding is what it needs
// there: into scratch.new_offsets and scratch.new_ends. No offset grows,
// since the first encoding padded every header to a whole line.
void lay_out(emitter_scratch& scratch) {
  i64 delta = 0;  // new offset minus old, where the walk stands
  const u64 blocks = scratch.block_offsets.size();
  for (u64 b = 0; b < blocks; ++b) {
    const u64 start = scratch.block_offsets[b];
    if (is_header(scratch, b))
      delta = static_cast<i64>(header_offset(scratch, b, start - scratch.padding[b] + delta)) - static_cast<i64>(start);
    scratch.new_offsets[b] = start + delta;
    for (u32 j = scratch.first_jump[b]; j < scratch.first_jump[b + 1]; ++j) {
      const label_field& jump = scratch.jumps[j];
      if (jump.is_short) delta -= jump.saving;
      scratch.new_ends[j] = jump.end + delta;
    }
  }
}

// Gives each jump to a block of its function the two-byte form where its
// displacement fits a signed byte, and each loop header the padding it
// needs, moving the code back. Every candidate jump starts short; one whose
// displacement does not fit in the resulting layout takes its rel32 form
// again, until none changes (a jump only ever grows, so this ends). The
// code from `function_start` on, the blocks' offsets, the jumps' ends, the
// table fields and the fixups from `first_fixup` on follow. The two-byte
// forms get their opcode here and their displacement from the caller.
void settle_layout(x64_emitter* emitter, emitter_scratch& scratch, u64 function_start, u64 first_fixup) {
  std::vector<label_field>& jumps = scratch.jumps;
  bool any = !scratch.headers.empty();
  for (const label_field& jump : jumps) any = any || jump.is_short;
  if (!any) return;
  scratch.code_end = emitter->code.size;
  scratch.new_offsets.resize(scratch.block_offsets.size());
  scratch.new_ends.resize(jumps.size());
  for (bool changed = true; changed;) {
    lay_out(scratch);
    changed = false;
    for (u64 j = 0; j < jumps.size(); ++j) {
      if (!jumps[j].is_short) continue;
      i64 displacement = static_cast<i64>(scratch.new_offsets[jumps[j].block]) - static_cast<i64>(scratch.new_ends[j]);
      if (displacement < -128 || displacement > 127) jumps[j].is_short = false, changed = true;
    }
  }
  // Move the code back, run by run, between the bytes that go: the old
  // padding of each loop header and the short jumps' rel32 forms. Each run
  // moves to an offset at or before its own, in order, so none overwrites
  // a byte still to be read. A fixup or table field moves with the run
  // that holds it; both lists are in the order of the code.
  u8* code = emitter->code.data;
  u64 from = function_start, to = function_start;
  vector& fixups = emitter->fixups;
  u64 next_fixup = first_fixup, next_table = 0;
  auto move_run = [&](u64 run_end) {
    std::memmove(code + to, code + from, run_end - from);
    for (; next_fixup < fixups.count; ++next_fixup) {
      emitter_fixup* fixup = vector_get<emitter_fixup>(&fixups, next_fixup);
      if (fixup->offset >= run_end) break;
      fixup->offset = fixup->offset - from + to;
    }
    for (; next_table < scratch.tables.size(); ++next_table) {
      table_field& table = scratch.tables[next_table];
      if (table.at == kNoField) continue;
      if (table.at >= run_end) break;
      table.at = table.at - from + to;
    }
    to += run_end - from;
    from = run_end;
  };
  const u64 blocks = scratch.block_offsets.size();
  for (u64 b = 0; b < blocks; ++b) {
    const u64 start = scratch.block_offsets[b];
    if (is_header(scratch, b)) {
      move_run(start - scratch.padding[b]);
      const u64 gap = scratch.new_offsets[b] - to;
      for (u64 done = 0; done < gap;) {
        const u64 n = std::min<u64>(gap - done, 9);
        std::memcpy(code + to + done, kNops[n - 1], n);
        done += n;
      }
      to += gap;
      from = start;
    }
    for (u32 j = scratch.first_jump[b]; j < scratch.first_jump[b + 1]; ++j) {
      const label_field& jump = jumps[j];
      if (!jump.is_short) continue;
      const u64 jump_start = jump.end - 4 - (jump.saving == kJmpSaving ? 1 : 2);
      move_run(jump_start);
      // jmp rel8 is EB; jcc rel8 is 70 + cc where the rel32 form has 0F 80 + cc.
      code[to] = jump.saving == kJmpSaving ? 0xEB : static_cast<u8>(code[jump_start + 1] - 0x10);
      to += 2;
      from = jump.end;
    }
  }
  move_run(emitter->code.size);
  emitter->code.size = to;
  for (u64 b = 0; b < blocks; ++b) scratch.block_offsets[b] = scratch.new_offsets[b];
  for (u64 j = 0; j < jumps.size(); ++j) {
    jumps[j].end = scratch.new_ends[j];
    jumps[j].at = scratch.new_ends[j] - 4;
  }
}

// One pass encodes the function behind the code so far, noting each block's
// offset (the first block with a given label wins) and each jump's field;
// the layout is settled and the jumps are filled in at the end.
comp_status emitter_encode_function(comp_status* status, x64_emitter* emitter, const machine_function* function) {
  u64 block_count = machine_function_block_count(function);
  const u64 function_start = emitter->code.size;
  try {
    if (!emitter->scratch) emitter->scratch = new emitter_scratch;
    machine_index_labels(&emitter->scratch->labels, function);
    emitter->scratch->block_offsets.assign(block_count, 0);
    emitter->scratch->jumps.clear();
    emitter->scratch->tables.clear();
    emitter->scratch->first_jump.assign(block_count + 1, 0);
    emitter->scratch->padding.assign(block_count, 0);
    emitter->scratch->ends_flow.assign(block_count, 0);
  } catch (...) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "emitter_measure_labels");
  }
  std::vector<u64>& block_offsets = emitter->scratch->block_offsets;
  std::vector<label_field>& jumps = emitter->scratch->jumps;
  const u64 first_fixup = emitter->fixups.count;
  std::vector<table_field>& tables = emitter->scratch->tables;
  std::vector<u8>& headers = emitter->scratch->headers;
  try {
    headers.clear();
    if (function->flags & MACHINE_FUNCTION_ALIGN_LOOPS) headers = machine_function_loop_headers(function);
  } catch (...) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "emitter_measure_labels");
  }
  for (u64 b = 0; b < block_count; ++b) {
    const machine_block* block = machine_function_block(function, b);
    if (block && b < headers.size() && headers[b]) {
      const u64 before = emitter->code.size;
      // A whole line for now: the layout settled below gives back what the
      // header does not need.
      KX_TRY(emitter_pad_with_nops(status, &emitter->code, MACHINE_LOOP_LINE));
      emitter->scratch->padding[b] = static_cast<u8>(emitter->code.size - before);
    }
    block_offsets[b] = emitter->code.size;
    emitter->scratch->first_jump[b] = static_cast<u32>(jumps.size());
    if (!block) continue;
    const auto* instructions = static_cast<const machine_instruction*>(block->instructions.data);
    const u64 count = block->instructions.count;
    emitter->scratch->ends_flow[b] = count > 0 && machine_op_ends_flow(instructions[count - 1].opcode);
    // The encodings write bytes, which may alias anything: the code's end
    // and room are kept here, and the buffer gets its size back after the
    // block (a failure rolls the code back to before the function anyway).
    byte_buffer* code = &emitter->code;
    u64 size = code->size, room = code->capacity - size;
    for (u64 i = 0; i < count; ++i) {
      // Each instruction is encoded in place at the end of the code.
      if (room < kEncodingRoom) {
        code->size = size;  // the bytes that a move to larger storage keeps
        KX_TRY(byte_buffer_reserve(status, code, buffer_next_capacity(code->capacity, size + kEncodingRoom)));
        room = code->capacity - size;
      }
      encoding e;
      e.bytes = code->data + size;
      if (!emitter_encode_instruction(&e, function, &instructions[i]))
        return comp_status_fail(status, STATUS_ENCODING, e.error);
      const u64 position = size;
      size += e.size;
      room -= e.size;
      if (e.field == FIELD_LABEL) {
        try {
          const u32 opcode = instructions[i].opcode;
          const u8 saving = opcode == MACHINE_OP_JMP ? kJmpSaving : opcode == MACHINE_OP_JCC ? kJccSaving : 0;
          jumps.push_back(label_field{position + static_cast<u64>(e.field_at), position + e.size, e.target, 0, saving,
                                      saving != 0});
        } catch (...) {
          return comp_status_fail(status, STATUS_NO_MEMORY, "emitter_measure_labels");
        }
      } else if (e.field == FIELD_SYMBOL) {
        KX_TRY(emitter_push_fixup(status, emitter, position + static_cast<u64>(e.field_at), e.target));
      } else if (e.field == FIELD_TABLE) {
        try {
          tables.push_back(table_field{e.field_at < 0 ? kNoField : position + static_cast<u64>(e.field_at),
                                       &instructions[i]});
        } catch (...) {
          return comp_status_fail(status, STATUS_NO_MEMORY, "emitter_measure_labels");
        }
      }
    }
    code->size = size;
  }
  emitter->scratch->first_jump[block_count] = static_cast<u32>(jumps.size());
  for (label_field& jump : jumps) {
    u32 position = machine_find_label(emitter->scratch->labels, jump.target);
    if (position == machine_label_index::kNoBlock) return comp_status_fail(status, STATUS_ENCODING, "unknown local label");
    jump.block = position;
  }
  try {
    settle_layout(emitter, *emitter->scratch, function_start, first_fixup);
  } catch (...) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "emitter_settle_layout");
  }
  for (const label_field& jump : jumps) {
    i64 displacement = static_cast<i64>(block_offsets[jump.block]) - static_cast<i64>(jump.end);
    u8* code = emitter->code.data;
    if (jump.is_short) {
      code[jump.end - 1] = static_cast<u8>(displacement);
      continue;
    }
    if (!fits_i32(displacement)) return comp_status_fail(status, STATUS_ENCODING, "branch displacement out of range");
    for (u64 k = 0; k < 4; ++k) code[jump.at + k] = static_cast<u8>(static_cast<u64>(displacement) >> (8 * k));
  }
  return emitter_append_jump_tables(status, emitter, function, function_start, *emitter->scratch, tables);
}

}  // namespace

// A function that cannot be encoded leaves the code and fixups as they were.
comp_status x64_emitter_emit_function(comp_status* status, x64_emitter* emitter, const machine_function* function) {
  if (!emitter || !function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_emitter_emit_function");
  const emitter_mark mark = emitter_mark_of(emitter);
  comp_status st = emitter_encode_function(status, emitter, function);
  if (!comp_status_is_ok(&st)) emitter_roll_back(emitter, mark);
  // The working lists of a huge function are freed rather than kept through
  // the functions after it.
  if (machine_function_block_count(function) > kKeptScratchBlocks) {
    delete emitter->scratch;
    emitter->scratch = nullptr;
  }
  return st;
}

comp_status x64_emitter_finalize_section(comp_status* status, x64_emitter* emitter) {
  if (!emitter) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_emitter_finalize_section");
  return comp_status_ok(status);
}

void x64_emitter_dispose(x64_emitter* emitter) {
  if (!emitter) return;
  free_fixups_from(&emitter->fixups, 0);
  free_fixups_from(&emitter->table_fixups, 0);
  for (u64 i = 0; i < emitter->table_symbols.count; ++i)
    std::free(const_cast<char*>(vector_get<emitter_table_symbol>(&emitter->table_symbols, i)->name.data));
  vector_dispose(&emitter->fixups);
  vector_dispose(&emitter->table_fixups);
  vector_dispose(&emitter->table_symbols);
  byte_buffer_dispose(&emitter->code);
  byte_buffer_dispose(&emitter->tables);
  delete emitter->scratch;
  *emitter = x64_emitter{};
}

}  // namespace korvex
