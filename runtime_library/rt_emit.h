// A small x86-64 machine-code emitter with named instructions, used to write
// the run-time routines as readable instruction sequences.
//
// Every instruction is one call, e.g. `rt_emit_mov_rr(code, RT_RAX, RT_RCX)`
// for "mov rax, rcx". Local jumps go to labels that are bound later and patched
// by `rt_emit_finish`. References to other symbols (routines, data, import
// slots) are recorded as REL32 relocations against the symbol's name, with the
// bytes at the site left zero; the object builder turns them into COFF
// relocations.
#pragma once

#include <string>
#include <vector>

#include "support/status.h"

namespace korvex {

// General registers in their hardware numbering.
enum rt_reg : u8 {
  RT_RAX = 0, RT_RCX, RT_RDX, RT_RBX, RT_RSP, RT_RBP, RT_RSI, RT_RDI,
  RT_R8, RT_R9, RT_R10, RT_R11, RT_R12, RT_R13, RT_R14, RT_R15,
  RT_NO_REG = 0xFF,
};

enum rt_xmm : u8 {
  RT_XMM0 = 0, RT_XMM1, RT_XMM2, RT_XMM3, RT_XMM4, RT_XMM5, RT_XMM6, RT_XMM7,
  RT_XMM8, RT_XMM9, RT_XMM10, RT_XMM11, RT_XMM12, RT_XMM13, RT_XMM14, RT_XMM15,
};

// Condition codes in their hardware numbering (the low nibble of Jcc/SETcc/CMOVcc).
enum rt_cond : u8 {
  RT_CC_O = 0, RT_CC_NO = 1, RT_CC_B = 2, RT_CC_AE = 3, RT_CC_E = 4, RT_CC_NE = 5, RT_CC_BE = 6, RT_CC_A = 7,
  RT_CC_S = 8, RT_CC_NS = 9, RT_CC_P = 10, RT_CC_NP = 11, RT_CC_L = 12, RT_CC_GE = 13, RT_CC_LE = 14, RT_CC_G = 15,
};

// Operand width of an integer instruction.
enum rt_width : u8 { RT_W32 = 4, RT_W64 = 8 };

// Memory operand [base + index*scale + disp]; index RT_NO_REG when absent.
struct rt_mem {
  rt_reg base;
  rt_reg index;
  u8 scale;  // 1, 2, 4 or 8
  i32 disp;
};

inline rt_mem rt_m(rt_reg base, i32 disp = 0) { return rt_mem{base, RT_NO_REG, 1, disp}; }
inline rt_mem rt_mi(rt_reg base, rt_reg index, u8 scale, i32 disp = 0) { return rt_mem{base, index, scale, disp}; }

struct rt_label {
  u32 id;
};

// A rel32 field at `site` that must hold (label position - (site + 4)).
struct rt_fixup {
  u32 site;
  u32 label;
};

// A REL32 field at `offset` against the symbol named `target`.
struct rt_reloc {
  u32 offset;
  std::string target;
};

// One prolog instruction, recorded for Windows x64 unwind data: a push of a
// nonvolatile register or a stack allocation, with the code offset where
// the instruction ends.
enum rt_prolog_kind : u8 { RT_PROLOG_PUSH = 0, RT_PROLOG_ALLOC = 1 };
struct rt_prolog_op {
  rt_prolog_kind kind;
  u32 end_offset;
  rt_reg reg;  // RT_PROLOG_PUSH
  u32 size;    // RT_PROLOG_ALLOC
};

// One routine being assembled.
struct rt_code {
  std::vector<u8> bytes;
  std::vector<i64> labels;  // bound position of each label, -1 while unbound
  std::vector<rt_fixup> fixups;
  std::vector<rt_reloc> relocs;
  std::vector<rt_prolog_op> prolog;  // filled by frame set-up at the routine's start
  bool misuse;  // a label bound twice or an unencodable operand was asked for
};

// ---- Labels and finishing ----

rt_label rt_emit_new_label(rt_code* code);
void rt_emit_bind(rt_code* code, rt_label label);
// Patches every local jump; status 9 when a label was never bound or the
// emitter was misused.
comp_status rt_emit_finish(comp_status* status, rt_code* code);
u32 rt_emit_size(const rt_code* code);

// ---- Moves and addresses ----

void rt_emit_mov_rr(rt_code* code, rt_reg dst, rt_reg src);    // mov r64, r64
void rt_emit_mov_rr32(rt_code* code, rt_reg dst, rt_reg src);  // mov r32, r32 (clears the upper half)
// Loads a constant with the shortest exact form: "mov r32, imm32" for
// 0..0xFFFFFFFF, "mov r64, simm32" for other 32-bit signed values, else movabs.
void rt_emit_mov_ri(rt_code* code, rt_reg dst, i64 value);
void rt_emit_load(rt_code* code, rt_width width, rt_reg dst, rt_mem mem);   // mov r, [mem]
void rt_emit_store(rt_code* code, rt_width width, rt_mem mem, rt_reg src);  // mov [mem], r
void rt_emit_store_imm(rt_code* code, rt_width width, rt_mem mem, i32 value);  // mov dword/qword [mem], simm32
void rt_emit_load_u8(rt_code* code, rt_reg dst, rt_mem mem);       // movzx r32, byte [mem]
void rt_emit_load_u16(rt_code* code, rt_reg dst, rt_mem mem);      // movzx r32, word [mem]
void rt_emit_store_u16_imm(rt_code* code, rt_mem mem, u16 value);  // mov word [mem], imm16
void rt_emit_store_u8(rt_code* code, rt_mem mem, rt_reg src);      // mov byte [mem], r8
void rt_emit_store_u8_imm(rt_code* code, rt_mem mem, u8 value);    // mov byte [mem], imm8
void rt_emit_movzx_r32_r8(rt_code* code, rt_reg dst, rt_reg src);  // movzx r32, r8
void rt_emit_lea(rt_code* code, rt_reg dst, rt_mem mem);           // lea r64, [mem]

// RIP-relative forms against a named symbol (REL32 relocation at the disp32).
void rt_emit_lea_sym(rt_code* code, rt_reg dst, const char* symbol);              // lea r64, [rip+symbol]
void rt_emit_load_sym(rt_code* code, rt_width width, rt_reg dst, const char* symbol);   // mov r, [rip+symbol]
void rt_emit_store_sym(rt_code* code, rt_width width, const char* symbol, rt_reg src);  // mov [rip+symbol], r

// ---- Integer arithmetic ----

enum rt_alu : u8 { RT_ADD = 0, RT_OR = 1, RT_AND = 4, RT_SUB = 5, RT_XOR = 6, RT_CMP = 7 };

void rt_emit_alu_rr(rt_code* code, rt_alu op, rt_width width, rt_reg dst, rt_reg src);  // op dst, src
void rt_emit_alu_ri(rt_code* code, rt_alu op, rt_width width, rt_reg dst, i32 value);   // op dst, imm
void rt_emit_test_rr(rt_code* code, rt_width width, rt_reg a, rt_reg b);                // test a, b
void rt_emit_test_mr(rt_code* code, rt_mem mem, rt_reg reg);                            // test qword [mem], r64
void rt_emit_cmp_m8_imm(rt_code* code, rt_mem mem, u8 value);                           // cmp byte [mem], imm8

inline void rt_emit_add_rr(rt_code* c, rt_reg d, rt_reg s) { rt_emit_alu_rr(c, RT_ADD, RT_W64, d, s); }
inline void rt_emit_sub_rr(rt_code* c, rt_reg d, rt_reg s) { rt_emit_alu_rr(c, RT_SUB, RT_W64, d, s); }
inline void rt_emit_cmp_rr(rt_code* c, rt_reg d, rt_reg s) { rt_emit_alu_rr(c, RT_CMP, RT_W64, d, s); }
inline void rt_emit_add_ri(rt_code* c, rt_reg d, i32 v) { rt_emit_alu_ri(c, RT_ADD, RT_W64, d, v); }
inline void rt_emit_sub_ri(rt_code* c, rt_reg d, i32 v) { rt_emit_alu_ri(c, RT_SUB, RT_W64, d, v); }
inline void rt_emit_cmp_ri(rt_code* c, rt_reg d, i32 v) { rt_emit_alu_ri(c, RT_CMP, RT_W64, d, v); }
inline void rt_emit_test(rt_code* c, rt_reg r) { rt_emit_test_rr(c, RT_W64, r, r); }
// xor r32, r32: the usual way to clear a whole 64-bit register.
inline void rt_emit_zero(rt_code* c, rt_reg r) { rt_emit_alu_rr(c, RT_XOR, RT_W32, r, r); }

void rt_emit_inc(rt_code* code, rt_reg reg);  // inc r64
void rt_emit_dec(rt_code* code, rt_reg reg);  // dec r64
void rt_emit_neg(rt_code* code, rt_reg reg);  // neg r64
void rt_emit_shr_ri(rt_code* code, rt_reg reg, u8 count);  // shr r64, imm8
void rt_emit_shl_ri(rt_code* code, rt_reg reg, u8 count);  // shl r64, imm8
void rt_emit_cqo(rt_code* code);                // sign-extend rax into rdx:rax
void rt_emit_idiv(rt_code* code, rt_reg reg);   // idiv r64: rdx:rax / reg
void rt_emit_div(rt_code* code, rt_reg reg);    // div r64
void rt_emit_mul(rt_code* code, rt_reg reg);    // mul r64: rdx:rax = rax * reg, CF and OF when rdx is not 0
void rt_emit_setcc(rt_code* code, rt_cond cond, rt_reg reg8);                 // setcc r8
void rt_emit_cmov(rt_code* code, rt_cond cond, rt_reg dst, rt_reg src);       // cmovcc r64, r64

// ---- Stack and control flow ----

void rt_emit_push(rt_code* code, rt_reg reg);
void rt_emit_pop(rt_code* code, rt_reg reg);
void rt_emit_ret(rt_code* code);
void rt_emit_jmp(rt_code* code, rt_label target);                 // jmp rel32
void rt_emit_jcc(rt_code* code, rt_cond cond, rt_label target);   // jcc rel32
void rt_emit_call_sym(rt_code* code, const char* symbol);          // call rel32 symbol
void rt_emit_jmp_sym(rt_code* code, const char* symbol);           // jmp rel32 symbol (tail call)
// call qword [rip + __imp_<function>]: a call through a KERNEL32 import slot.
void rt_emit_call_import(rt_code* code, const char* function);
// jmp qword [rip + symbol]: the 6-byte import thunk.
void rt_emit_jmp_indirect_sym(rt_code* code, const char* symbol);
void rt_emit_call_reg(rt_code* code, rt_reg reg);                  // call r64
void rt_emit_jmp_reg(rt_code* code, rt_reg reg);                   // jmp r64

// ---- SSE2 scalar doubles ----

void rt_emit_movq_xr(rt_code* code, rt_xmm dst, rt_reg src);  // movq xmm, r64
void rt_emit_movq_rx(rt_code* code, rt_reg dst, rt_xmm src);  // movq r64, xmm
void rt_emit_movsd_xm(rt_code* code, rt_xmm dst, rt_mem mem);  // movsd xmm, qword [mem]
void rt_emit_movsd_mx(rt_code* code, rt_mem mem, rt_xmm src);  // movsd qword [mem], xmm
void rt_emit_movups_xm(rt_code* code, rt_xmm dst, rt_mem mem);  // movups xmm, [mem]: all 128 bits
void rt_emit_movups_mx(rt_code* code, rt_mem mem, rt_xmm src);  // movups [mem], xmm

enum rt_sse_op : u8 { RT_ADDSD = 0x58, RT_MULSD = 0x59, RT_SUBSD = 0x5C, RT_DIVSD = 0x5E };
void rt_emit_sse_rr(rt_code* code, rt_sse_op op, rt_xmm dst, rt_xmm src);  // addsd/mulsd/subsd/divsd
void rt_emit_ucomisd(rt_code* code, rt_xmm a, rt_xmm b);
void rt_emit_cvtsi2sd(rt_code* code, rt_xmm dst, rt_reg src);   // cvtsi2sd xmm, r64
void rt_emit_cvttsd2si(rt_code* code, rt_reg dst, rt_xmm src);  // cvttsd2si r64, xmm (truncating)

// ---- x87 ----

void rt_emit_fld_m64(rt_code* code, rt_mem mem);   // fld qword [mem]
void rt_emit_fstp_m64(rt_code* code, rt_mem mem);  // fstp qword [mem]
void rt_emit_fnstcw(rt_code* code, rt_mem mem);    // fnstcw word [mem]: store the control word
void rt_emit_fldcw(rt_code* code, rt_mem mem);     // fldcw word [mem]: load the control word
// Operand-less x87 instructions, named by their mnemonic.
enum rt_x87 : u16 {
  RT_FSIN = 0xD9FE, RT_FCOS = 0xD9FF, RT_FSQRT = 0xD9FA, RT_FPTAN = 0xD9F2, RT_FPATAN = 0xD9F3,
  RT_FLD1 = 0xD9E8, RT_FLDL2E = 0xD9EA, RT_FLDLN2 = 0xD9ED, RT_FYL2X = 0xD9F1, RT_F2XM1 = 0xD9F0,
  RT_FSCALE = 0xD9FD, RT_FRNDINT = 0xD9FC,
  RT_FXCH_ST1 = 0xD9C9,   // fxch st(1)
  RT_FLD_ST0 = 0xD9C0,    // fld st(0): duplicate the top
  RT_FSTP_ST1 = 0xDDD9,   // fstp st(1): pop into st(1)
  RT_FSTP_ST0 = 0xDDD8,   // fstp st(0): drop the top
  RT_FMULP = 0xDEC9,      // fmulp st(1), st
  RT_FADDP = 0xDEC1,      // faddp st(1), st
  RT_FSUB_ST1 = 0xD8E1,   // fsub st(0), st(1): st(0) = st(0) - st(1)
};
void rt_emit_x87(rt_code* code, rt_x87 op);

}  // namespace korvex
