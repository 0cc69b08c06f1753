// Encodings of the named instructions. The helpers below build the REX
// prefix and the ModRM/SIB/displacement bytes; each public function states
// its instruction and passes its opcode.
#include "runtime_library/rt_emit.h"

namespace korvex {

namespace {

void put8(rt_code* code, u8 value) { code->bytes.push_back(value); }

void put32(rt_code* code, u32 value) {
  for (int i = 0; i < 4; ++i) put8(code, static_cast<u8>(value >> (8 * i)));
}

void put64(rt_code* code, u64 value) {
  for (int i = 0; i < 8; ++i) put8(code, static_cast<u8>(value >> (8 * i)));
}

bool fits_i8(i64 value) { return value >= -128 && value <= 127; }

// REX prefix: W selects 64-bit operands, R/X/B extend the ModRM reg, SIB
// index and base fields. `force` emits an empty REX (0x40), which byte
// operations on spl/bpl/sil/dil need.
void put_rex(rt_code* code, bool w, u8 reg, u8 index, u8 base, bool force) {
  u8 rex = 0x40;
  if (w) rex |= 0x08;
  if (reg != RT_NO_REG && (reg & 8)) rex |= 0x04;
  if (index != RT_NO_REG && (index & 8)) rex |= 0x02;
  if (base != RT_NO_REG && (base & 8)) rex |= 0x01;
  if (rex != 0x40 || force) put8(code, rex);
}

// A byte register operand numbered 4..7 means spl/bpl/sil/dil only with a REX prefix.
bool needs_byte_rex(u8 reg) { return reg >= 4 && reg <= 7; }

void put_modrm_reg(rt_code* code, u8 reg, u8 rm) { put8(code, static_cast<u8>(0xC0 | ((reg & 7) << 3) | (rm & 7))); }

u8 scale_bits(rt_code* code, u8 scale) {
  switch (scale) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: code->misuse = true; return 0;
  }
}

// ModRM (+SIB, +displacement) for a register field and a memory operand.
// rsp/r12 as base need a SIB byte; rbp/r13 as base need a displacement even
// when it is 0.
void put_modrm_mem(rt_code* code, u8 reg, rt_mem mem) {
  if (mem.base == RT_NO_REG || mem.index == RT_RSP) {
    code->misuse = true;
    return;
  }
  u8 mod;
  if (mem.disp == 0 && (mem.base & 7) != 5) mod = 0;
  else if (fits_i8(mem.disp)) mod = 1;
  else mod = 2;
  bool sib = mem.index != RT_NO_REG || (mem.base & 7) == 4;
  put8(code, static_cast<u8>((mod << 6) | ((reg & 7) << 3) | (sib ? 4 : (mem.base & 7))));
  if (sib) {
    u8 index = mem.index == RT_NO_REG ? 4 : (mem.index & 7);
    u8 scale = mem.index == RT_NO_REG ? 0 : scale_bits(code, mem.scale);
    put8(code, static_cast<u8>((scale << 6) | (index << 3) | (mem.base & 7)));
  }
  if (mod == 1) put8(code, static_cast<u8>(mem.disp));
  if (mod == 2) put32(code, static_cast<u32>(mem.disp));
}

// ModRM for [rip + disp32] with the disp32 left zero under a REL32
// relocation. REL32 is relative to the end of the 4-byte field, so no
// instruction that uses this form may have an immediate after it.
void put_rip_sym(rt_code* code, u8 reg, const char* symbol) {
  put8(code, static_cast<u8>(((reg & 7) << 3) | 5));
  code->relocs.push_back(rt_reloc{static_cast<u32>(code->bytes.size()), symbol});
  put32(code, 0);
}

// opcode /r with a register destination/source pair (reg field, rm field).
void op_rr(rt_code* code, bool w, u8 opcode, u8 reg, u8 rm) {
  put_rex(code, w, reg, RT_NO_REG, rm, false);
  put8(code, opcode);
  put_modrm_reg(code, reg, rm);
}

void op_rm(rt_code* code, bool w, u8 opcode, u8 reg, rt_mem mem, bool byte_reg = false) {
  put_rex(code, w, reg, mem.index, mem.base, byte_reg && needs_byte_rex(reg));
  put8(code, opcode);
  put_modrm_mem(code, reg, mem);
}

// Two-byte opcode 0F xx with a memory operand (no REX.W).
void op0f_rm(rt_code* code, u8 opcode, u8 reg, rt_mem mem) {
  put_rex(code, false, reg, mem.index, mem.base, false);
  put8(code, 0x0F);
  put8(code, opcode);
  put_modrm_mem(code, reg, mem);
}

// Two-byte opcode 0F xx with register operands.
void op0f_rr(rt_code* code, bool w, u8 opcode, u8 reg, u8 rm, bool byte_rm = false) {
  put_rex(code, w, reg, RT_NO_REG, rm, byte_rm && needs_byte_rex(rm));
  put8(code, 0x0F);
  put8(code, opcode);
  put_modrm_reg(code, reg, rm);
}

// SSE instruction: mandatory prefix, optional REX, 0F, opcode, ModRM.
void sse_rr(rt_code* code, u8 prefix, bool w, u8 opcode, u8 reg, u8 rm) {
  put8(code, prefix);
  put_rex(code, w, reg, RT_NO_REG, rm, false);
  put8(code, 0x0F);
  put8(code, opcode);
  put_modrm_reg(code, reg, rm);
}

void sse_rm(rt_code* code, u8 prefix, u8 opcode, u8 reg, rt_mem mem) {
  put8(code, prefix);
  put_rex(code, false, reg, mem.index, mem.base, false);
  put8(code, 0x0F);
  put8(code, opcode);
  put_modrm_mem(code, reg, mem);
}

void put_label_rel32(rt_code* code, rt_label target) {
  if (target.id >= code->labels.size()) code->misuse = true;
  code->fixups.push_back(rt_fixup{static_cast<u32>(code->bytes.size()), target.id});
  put32(code, 0);
}

void put_sym_rel32(rt_code* code, const char* symbol) {
  code->relocs.push_back(rt_reloc{static_cast<u32>(code->bytes.size()), symbol});
  put32(code, 0);
}

}  // namespace

// ---- Labels and finishing ----

rt_label rt_emit_new_label(rt_code* code) {
  code->labels.push_back(-1);
  return rt_label{static_cast<u32>(code->labels.size() - 1)};
}

void rt_emit_bind(rt_code* code, rt_label label) {
  if (label.id >= code->labels.size() || code->labels[label.id] >= 0) {
    code->misuse = true;
    return;
  }
  code->labels[label.id] = static_cast<i64>(code->bytes.size());
}

comp_status rt_emit_finish(comp_status* status, rt_code* code) {
  if (code->misuse) return comp_status_fail(status, STATUS_ENCODING, "rt_emit_finish");
  for (const rt_fixup& fixup : code->fixups) {
    if (fixup.label >= code->labels.size() || code->labels[fixup.label] < 0) {
      return comp_status_fail(status, STATUS_ENCODING, "rt_emit_finish");
    }
    i64 delta = code->labels[fixup.label] - (static_cast<i64>(fixup.site) + 4);
    u32 field = static_cast<u32>(static_cast<i32>(delta));
    for (int i = 0; i < 4; ++i) code->bytes[fixup.site + i] = static_cast<u8>(field >> (8 * i));
  }
  code->fixups.clear();
  return comp_status_ok(status);
}

u32 rt_emit_size(const rt_code* code) { return static_cast<u32>(code->bytes.size()); }

// ---- Moves and addresses ----

void rt_emit_mov_rr(rt_code* code, rt_reg dst, rt_reg src) { op_rr(code, true, 0x89, src, dst); }

void rt_emit_mov_rr32(rt_code* code, rt_reg dst, rt_reg src) { op_rr(code, false, 0x89, src, dst); }

void rt_emit_mov_ri(rt_code* code, rt_reg dst, i64 value) {
  if (value >= 0 && value <= 0xFFFFFFFFll) {
    // B8+r imm32: mov r32, imm32 zero-extends into the whole register.
    put_rex(code, false, RT_NO_REG, RT_NO_REG, dst, false);
    put8(code, static_cast<u8>(0xB8 | (dst & 7)));
    put32(code, static_cast<u32>(value));
  } else if (value >= INT32_MIN && value <= INT32_MAX) {
    // REX.W C7 /0 imm32: mov r/m64, sign-extended imm32.
    put_rex(code, true, RT_NO_REG, RT_NO_REG, dst, false);
    put8(code, 0xC7);
    put_modrm_reg(code, 0, dst);
    put32(code, static_cast<u32>(value));
  } else {
    // REX.W B8+r imm64: movabs.
    put_rex(code, true, RT_NO_REG, RT_NO_REG, dst, false);
    put8(code, static_cast<u8>(0xB8 | (dst & 7)));
    put64(code, static_cast<u64>(value));
  }
}

void rt_emit_load(rt_code* code, rt_width width, rt_reg dst, rt_mem mem) {
  op_rm(code, width == RT_W64, 0x8B, dst, mem);
}

void rt_emit_store(rt_code* code, rt_width width, rt_mem mem, rt_reg src) {
  op_rm(code, width == RT_W64, 0x89, src, mem);
}

void rt_emit_store_imm(rt_code* code, rt_width width, rt_mem mem, i32 value) {
  op_rm(code, width == RT_W64, 0xC7, 0, mem);
  put32(code, static_cast<u32>(value));
}

void rt_emit_load_u8(rt_code* code, rt_reg dst, rt_mem mem) { op0f_rm(code, 0xB6, dst, mem); }
void rt_emit_load_u16(rt_code* code, rt_reg dst, rt_mem mem) { op0f_rm(code, 0xB7, dst, mem); }

void rt_emit_store_u16_imm(rt_code* code, rt_mem mem, u16 value) {
  put8(code, 0x66);  // operand-size prefix: 16-bit store
  op_rm(code, false, 0xC7, 0, mem);
  put8(code, static_cast<u8>(value));
  put8(code, static_cast<u8>(value >> 8));
}

void rt_emit_store_u8(rt_code* code, rt_mem mem, rt_reg src) { op_rm(code, false, 0x88, src, mem, true); }

void rt_emit_store_u8_imm(rt_code* code, rt_mem mem, u8 value) {
  op_rm(code, false, 0xC6, 0, mem);
  put8(code, value);
}

void rt_emit_movzx_r32_r8(rt_code* code, rt_reg dst, rt_reg src) { op0f_rr(code, false, 0xB6, dst, src, true); }

void rt_emit_lea(rt_code* code, rt_reg dst, rt_mem mem) { op_rm(code, true, 0x8D, dst, mem); }

void rt_emit_lea_sym(rt_code* code, rt_reg dst, const char* symbol) {
  put_rex(code, true, dst, RT_NO_REG, RT_NO_REG, false);
  put8(code, 0x8D);
  put_rip_sym(code, dst, symbol);
}

void rt_emit_load_sym(rt_code* code, rt_width width, rt_reg dst, const char* symbol) {
  put_rex(code, width == RT_W64, dst, RT_NO_REG, RT_NO_REG, false);
  put8(code, 0x8B);
  put_rip_sym(code, dst, symbol);
}

void rt_emit_store_sym(rt_code* code, rt_width width, const char* symbol, rt_reg src) {
  put_rex(code, width == RT_W64, src, RT_NO_REG, RT_NO_REG, false);
  put8(code, 0x89);
  put_rip_sym(code, src, symbol);
}

// ---- Integer arithmetic ----

void rt_emit_alu_rr(rt_code* code, rt_alu op, rt_width width, rt_reg dst, rt_reg src) {
  // op r/m, r: opcode 01 (add), 09 (or), 21 (and), 29 (sub), 31 (xor), 39 (cmp).
  op_rr(code, width == RT_W64, static_cast<u8>((op << 3) | 1), src, dst);
}

void rt_emit_alu_ri(rt_code* code, rt_alu op, rt_width width, rt_reg dst, i32 value) {
  // 83 /op ib with a sign-extended byte; else the accumulator's own form
  // (op<<3 | 5) id for rax/eax, or 81 /op id.
  bool short_form = fits_i8(value);
  if (!short_form && dst == RT_RAX) {
    if (width == RT_W64) put8(code, 0x48);
    put8(code, static_cast<u8>((op << 3) | 5));
    put32(code, static_cast<u32>(value));
    return;
  }
  put_rex(code, width == RT_W64, RT_NO_REG, RT_NO_REG, dst, false);
  put8(code, short_form ? 0x83 : 0x81);
  put_modrm_reg(code, op, dst);
  if (short_form) put8(code, static_cast<u8>(value));
  else put32(code, static_cast<u32>(value));
}

void rt_emit_test_rr(rt_code* code, rt_width width, rt_reg a, rt_reg b) { op_rr(code, width == RT_W64, 0x85, b, a); }

void rt_emit_test_mr(rt_code* code, rt_mem mem, rt_reg reg) { op_rm(code, true, 0x85, reg, mem); }

void rt_emit_cmp_m8_imm(rt_code* code, rt_mem mem, u8 value) {
  op_rm(code, false, 0x80, 7, mem);
  put8(code, value);
}

// FF /0 inc, FF /1 dec, F7 /3 neg.
void rt_emit_inc(rt_code* code, rt_reg reg) { op_rr(code, true, 0xFF, 0, reg); }
void rt_emit_dec(rt_code* code, rt_reg reg) { op_rr(code, true, 0xFF, 1, reg); }
void rt_emit_neg(rt_code* code, rt_reg reg) { op_rr(code, true, 0xF7, 3, reg); }

// C1 /5 shr, C1 /4 shl.
void rt_emit_shr_ri(rt_code* code, rt_reg reg, u8 count) {
  op_rr(code, true, 0xC1, 5, reg);
  put8(code, count);
}
void rt_emit_shl_ri(rt_code* code, rt_reg reg, u8 count) {
  op_rr(code, true, 0xC1, 4, reg);
  put8(code, count);
}

void rt_emit_cqo(rt_code* code) {
  put8(code, 0x48);
  put8(code, 0x99);
}

// F7 /7 idiv, F7 /6 div.
void rt_emit_idiv(rt_code* code, rt_reg reg) { op_rr(code, true, 0xF7, 7, reg); }
void rt_emit_div(rt_code* code, rt_reg reg) { op_rr(code, true, 0xF7, 6, reg); }
void rt_emit_mul(rt_code* code, rt_reg reg) { op_rr(code, true, 0xF7, 4, reg); }

void rt_emit_setcc(rt_code* code, rt_cond cond, rt_reg reg8) {
  op0f_rr(code, false, static_cast<u8>(0x90 | cond), 0, reg8, true);
}

void rt_emit_cmov(rt_code* code, rt_cond cond, rt_reg dst, rt_reg src) {
  op0f_rr(code, true, static_cast<u8>(0x40 | cond), dst, src);
}

// ---- Stack and control flow ----

void rt_emit_push(rt_code* code, rt_reg reg) {
  put_rex(code, false, RT_NO_REG, RT_NO_REG, reg, false);
  put8(code, static_cast<u8>(0x50 | (reg & 7)));
}

void rt_emit_pop(rt_code* code, rt_reg reg) {
  put_rex(code, false, RT_NO_REG, RT_NO_REG, reg, false);
  put8(code, static_cast<u8>(0x58 | (reg & 7)));
}

void rt_emit_ret(rt_code* code) { put8(code, 0xC3); }

void rt_emit_jmp(rt_code* code, rt_label target) {
  put8(code, 0xE9);
  put_label_rel32(code, target);
}

void rt_emit_jcc(rt_code* code, rt_cond cond, rt_label target) {
  put8(code, 0x0F);
  put8(code, static_cast<u8>(0x80 | cond));
  put_label_rel32(code, target);
}

void rt_emit_call_sym(rt_code* code, const char* symbol) {
  put8(code, 0xE8);
  put_sym_rel32(code, symbol);
}

void rt_emit_jmp_sym(rt_code* code, const char* symbol) {
  put8(code, 0xE9);
  put_sym_rel32(code, symbol);
}

void rt_emit_call_import(rt_code* code, const char* function) {
  // FF /2 with [rip + disp32].
  put8(code, 0xFF);
  put_rip_sym(code, 2, (std::string("__imp_") + function).c_str());
}

void rt_emit_jmp_indirect_sym(rt_code* code, const char* symbol) {
  // FF /4 with [rip + disp32].
  put8(code, 0xFF);
  put_rip_sym(code, 4, symbol);
}

void rt_emit_call_reg(rt_code* code, rt_reg reg) { op_rr(code, false, 0xFF, 2, reg); }
void rt_emit_jmp_reg(rt_code* code, rt_reg reg) { op_rr(code, false, 0xFF, 4, reg); }

// ---- SSE2 scalar doubles ----

void rt_emit_movq_xr(rt_code* code, rt_xmm dst, rt_reg src) { sse_rr(code, 0x66, true, 0x6E, dst, src); }
void rt_emit_movq_rx(rt_code* code, rt_reg dst, rt_xmm src) { sse_rr(code, 0x66, true, 0x7E, src, dst); }
void rt_emit_movsd_xm(rt_code* code, rt_xmm dst, rt_mem mem) { sse_rm(code, 0xF2, 0x10, dst, mem); }
void rt_emit_movsd_mx(rt_code* code, rt_mem mem, rt_xmm src) { sse_rm(code, 0xF2, 0x11, src, mem); }
void rt_emit_movups_xm(rt_code* code, rt_xmm dst, rt_mem mem) { op0f_rm(code, 0x10, dst, mem); }
void rt_emit_movups_mx(rt_code* code, rt_mem mem, rt_xmm src) { op0f_rm(code, 0x11, src, mem); }
void rt_emit_sse_rr(rt_code* code, rt_sse_op op, rt_xmm dst, rt_xmm src) { sse_rr(code, 0xF2, false, op, dst, src); }
void rt_emit_ucomisd(rt_code* code, rt_xmm a, rt_xmm b) { sse_rr(code, 0x66, false, 0x2E, a, b); }
void rt_emit_cvtsi2sd(rt_code* code, rt_xmm dst, rt_reg src) { sse_rr(code, 0xF2, true, 0x2A, dst, src); }
void rt_emit_cvttsd2si(rt_code* code, rt_reg dst, rt_xmm src) { sse_rr(code, 0xF2, true, 0x2C, dst, src); }

// ---- x87 ----

void rt_emit_fld_m64(rt_code* code, rt_mem mem) { op_rm(code, false, 0xDD, 0, mem); }
void rt_emit_fstp_m64(rt_code* code, rt_mem mem) { op_rm(code, false, 0xDD, 3, mem); }
void rt_emit_fnstcw(rt_code* code, rt_mem mem) { op_rm(code, false, 0xD9, 7, mem); }
void rt_emit_fldcw(rt_code* code, rt_mem mem) { op_rm(code, false, 0xD9, 5, mem); }

void rt_emit_x87(rt_code* code, rt_x87 op) {
  put8(code, static_cast<u8>(op >> 8));
  put8(code, static_cast<u8>(op & 0xFF));
}

}  // namespace korvex
