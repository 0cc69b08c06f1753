// Building blocks of instruction encoding: register numbering and classes,
// prefixes, ModRM/SIB/displacement with RIP-relative fixups, operand sizes,
// and the shared operand forms (r/m with register, register with r/m, r/m
// with immediate, mov and lea).
#pragma once

#include <string>

#include "assembler/encoder.h"

namespace korvex {

struct enc_reg_info {
  u8 ok;         // a register operand with a hardware index
  u8 is_xmm;
  u8 index;      // 0..15
  u8 size;       // bits; 128 for an unsized xmm, 64 for another unsized register
  u8 needs_rex;  // spl, bpl, sil, dil and r8b..r15b need a REX prefix
  u8 high_byte;  // ah, ch, dh, bh: index 4..7 and no REX prefix allowed
};

struct enc_rm {
  u8 present;
  u8 mod;
  u8 rm;
  u8 has_sib;
  u8 sib;
  u64 disp_length;  // 0, 1 or 4
  u8 disp[4];
  u8 rex_b;
  u8 rex_x;
  u8 needs_rex;
  u8 has_fixup;
  u32 fixup_kind;
  string_view fixup_symbol;
  i64 fixup_addend;
  u8 high_byte;  // the r/m is a high-byte register
};

bool enc_sv_equal_ci(string_view text, const char* word);
comp_status enc_error(comp_status* status, const assembler_encoder* encoder, text_span span, const char* message);
// An error about one name (a mnemonic, a label): the message, then the name
// quoted ("unsupported instruction mnemonic 'movx'").
comp_status enc_error_named(comp_status* status, const assembler_encoder* encoder, text_span span, const char* message,
                            string_view name);
// An immediate its operand cannot hold, named by its value ("... '256'").
comp_status enc_immediate_too_wide(comp_status* status, const assembler_encoder* encoder, text_span span,
                                   i64 value);

bool enc_is_xmm_reg(u32 id);
bool enc_is_simd_reg(u32 id);
bool enc_is_gpr(u32 id);
bool enc_reg_index(u32 id, u8* index);
enc_reg_info enc_operand_reg(const asm_operand* operand);
// A register operand naming a general register (ids 1..16).
bool enc_operand_is_gpr(const asm_operand* operand);
// A register operand naming an xmm register (ids 18..33; ymm is refused elsewhere).
bool enc_operand_is_xmm(const asm_operand* operand);

bool enc_int8(i64 value);
bool enc_int32(i64 value);
// The immediate can be written in `size` bits (8, 16 or 32 bits: signed or
// unsigned reading; 64 bits: a sign-extended 32-bit immediate).
bool enc_imm_fits(i64 value, u32 size);

// The value the processor sees for an immediate written in `size` bits
// (16 or 32): 0xFFFFFFFF in a 32-bit operation is -1, so it fits imm8.
i64 enc_sign_extend_imm(i64 value, u32 size);

comp_status enc_init_temp(comp_status* status, byte_buffer* code, fixup_table* fixups, arena* a);
comp_status enc_emit_rex(comp_status* status, byte_buffer* buffer, bool w, bool r, bool x, bool b, bool force);
// As enc_emit_rex, refusing a REX prefix when a high-byte register takes part.
comp_status enc_emit_rex_checked(comp_status* status, const assembler_encoder* encoder, byte_buffer* buffer, bool w,
                                 bool r, bool x, bool b, bool force, bool high_byte, text_span span);
comp_status enc_emit_prefix_for_size(comp_status* status, byte_buffer* buffer, u32 size);
comp_status enc_emit_imm(comp_status* status, byte_buffer* buffer, i64 value, u32 length);

comp_status enc_build_rm(comp_status* status, const assembler_encoder* encoder, const asm_operand* operand,
                         enc_rm* out, text_span span);
// enc_build_rm that also requires a register operand to be a general register.
comp_status enc_build_rm_gpr(comp_status* status, const assembler_encoder* encoder, const asm_operand* operand,
                             enc_rm* out, text_span span);
// enc_build_rm that also requires a register operand to be an xmm register.
comp_status enc_build_rm_xmm(comp_status* status, const assembler_encoder* encoder, const asm_operand* operand,
                             enc_rm* out, text_span span);

comp_status enc_emit_modrm_rm(comp_status* status, byte_buffer* buffer, u8 reg, const enc_rm* rm);
comp_status enc_add_fixup(comp_status* status, fixup_table* table, u32 kind, u64 offset, string_view symbol,
                          i64 addend, text_span span);
comp_status enc_emit_modrm_rm_with_fixup(comp_status* status, byte_buffer* buffer, u8 reg, const enc_rm* rm,
                                         fixup_table* fixups, text_span span);
// As above, for an instruction whose encoding ends in an immediate of
// `imm_length` bytes after the r/m: a RIP-relative displacement counts from
// the end of the instruction, so the fixup's addend is reduced by that length.
comp_status enc_emit_modrm_rm_with_fixup_imm(comp_status* status, byte_buffer* buffer, u8 reg, const enc_rm* rm,
                                             fixup_table* fixups, text_span span, u32 imm_length);

u32 enc_infer_size(const asm_operand* first, const asm_operand* second, u32 fallback);
// A label's address in fewer than 64 bits ("mov eax, msg", "dd msg"): an
// image lies above 4 GiB, so the address never fits and the link would
// fail at a relocation; refused here at the operand, naming the label and
// saying what to write instead (`in_data`: a data directive's value).
comp_status enc_refuse_narrow_address(comp_status* status, const assembler_encoder* encoder, const asm_operand* label,
                                      text_span span, bool in_data);
// The size of an operation on `first` (and `second`): a register operand's,
// else a size word's. A memory operand that neither sizes is refused at
// that operand, naming the instruction ("inc [rax]", "mov [rax], 1"), as
// GNU as and llvm-mc refuse it; no size is guessed. Without a memory
// operand (or any operand) the size is 64.
comp_status enc_operation_size(comp_status* status, const assembler_encoder* encoder, string_view mnemonic,
                               const asm_operand* first, const asm_operand* second, text_span span, u32* size);
// How an operand is written, for messages: a general register by its name
// at its size (eax), memory by its size word (dword ptr [...]).
std::string enc_operand_text(const asm_operand* op);
// Two register/memory operands whose stated sizes differ are refused,
// naming both.
comp_status enc_check_same_size(comp_status* status, const assembler_encoder* encoder, const asm_operand* a,
                                const asm_operand* b, text_span span);

// One complete r/m instruction: [66 for 16-bit] [mandatory prefix] [REX]
// opcode bytes, ModRM with `reg` (full 4-bit index) and the r/m.
struct enc_rm_form {
  u8 size16;            // emit the operand-size prefix
  u8 mandatory_prefix;  // 0, or F2/F3/66 of SSE forms
  u8 rex_w;
  u8 reg;               // reg field: register index or group digit
  u8 reg_needs_rex;     // the reg operand is a byte register that needs REX
  u8 reg_high_byte;     // the reg operand is a high-byte register
  u8 opcode[3];
  u8 opcode_length;
  u32 imm_length;       // immediate bytes that the caller appends afterwards
};
comp_status enc_emit_rm_form(comp_status* status, const assembler_encoder* encoder, const enc_rm_form* form,
                             const enc_rm* rm, byte_buffer* buffer, fixup_table* fixups, text_span span);

comp_status enc_encode_rm_r(comp_status* status, const assembler_encoder* encoder, const asm_operand* rm_operand,
                            const asm_operand* reg_operand, u32 size, u8 opcode, byte_buffer* buffer,
                            fixup_table* fixups, text_span span);
comp_status enc_encode_r_rm(comp_status* status, const assembler_encoder* encoder, const asm_operand* reg_operand,
                            const asm_operand* rm_operand, u32 size, u8 opcode, byte_buffer* buffer,
                            fixup_table* fixups, text_span span);
comp_status enc_encode_group_imm(comp_status* status, const assembler_encoder* encoder, const asm_operand* rm_operand,
                                 u32 size, u8 digit, i64 immediate, byte_buffer* buffer, fixup_table* fixups,
                                 text_span span);
comp_status enc_encode_mov_rm_imm(comp_status* status, const assembler_encoder* encoder, const asm_operand* rm_operand,
                                  u32 size, i64 immediate, byte_buffer* buffer, fixup_table* fixups, text_span span);
comp_status enc_encode_mov(comp_status* status, const assembler_encoder* encoder, const asm_operand* destination,
                           const asm_operand* source, byte_buffer* buffer, fixup_table* fixups, text_span span);
comp_status enc_encode_lea(comp_status* status, const assembler_encoder* encoder, const asm_operand* destination,
                           const asm_operand* source, byte_buffer* buffer, fixup_table* fixups, text_span span);

}  // namespace korvex
