/*
 * Supplies the building blocks that turn operands into x86-64 instruction bytes, along with
 * complete encoders for mov, lea and the common register, memory and immediate forms. An r/m
 * operand is first translated into an enc_rm, holding the ModRM, SIB, displacement and REX parts,
 * and is then joined with an opcode description in enc_emit_rm_form, which writes the bytes in the
 * order the processor expects. An immediate is appended afterwards by the caller, but its length
 * has to be announced beforehand, because it shifts the point from which relative displacements
 * count. Symbol addresses are written as zeros and recorded as fixups whose offsets count from the
 * start of the buffer passed in. Errors go to the diagnostic sink, if there is one, and are
 * returned as a status too.
 */
#include "assembler/encoder_emit.h"

#include <cctype>
#include <cstring>
#include <string>

namespace korvex {

bool enc_sv_equal_ci(string_view text, const char* word) { return asm_sv_equal_ci(text, word); }

// Reports the error at `span` and returns it as an encoding failure. The message pointer itself is
// passed on, so a text built at run time needs storage that outlives the call; enc_error_named
// uses the arena for that.
comp_status enc_error(comp_status* status, const assembler_encoder* encoder, text_span span, const char* message) {
  if (encoder && encoder->sink) {
    diagnostic d{};
    d.severity = DIAG_ERROR;
    d.code = 1;
    d.span = span;
    d.message = sv(message);
    d.category = sv("assembler.encoder");
    comp_status ignored;
    (void)diagnostic_emit(&ignored, encoder->sink, &d);  // the failure returned below stands for it
  }
  return comp_status_fail(status, STATUS_ENCODING, message);
}

// Appends the name in single quotes, as in "duplicate symbol definition 'start'". Without an
// encoder or an arena there is no place to keep the joined text, and the plain message is reported
// instead.
comp_status enc_error_named(comp_status* status, const assembler_encoder* encoder, text_span span, const char* message,
                            string_view name) {
  if (!encoder || !encoder->arena) return enc_error(status, encoder, span, message);
  const std::string text = std::string(message) + " '" + std::string(name.data, name.length) + "'";
  const string_view view{text.data(), text.size()};
  // The joined string dies with this function, while the status and the diagnostic still refer to
  // the text; hence the copy in the arena.
  const char* kept = arena_strdup(encoder->arena, &view);
  if (!kept) return comp_status_fail(status, STATUS_NO_MEMORY, "assembler message");
  return enc_error(status, encoder, span, kept);
}

comp_status enc_immediate_too_wide(comp_status* status, const assembler_encoder* encoder, text_span span,
                                   i64 value) {
  const std::string written = std::to_string(value);
  return enc_error_named(status, encoder, span, "immediate value does not fit the operand size",
                         string_view{written.data(), written.size()});
}

// Covers the ymm registers as well as the xmm ones; enc_operand_is_xmm is the test that stops at
// xmm15.
bool enc_is_xmm_reg(u32 id) { return id >= ASM_REG_XMM0 && id <= ASM_REG_YMM15; }
bool enc_is_simd_reg(u32 id) { return enc_is_xmm_reg(id) || (id >= ASM_REG_MM0 && id <= ASM_REG_MM7); }
bool enc_is_gpr(u32 id) { return id >= ASM_REG_RAX && id <= ASM_REG_R15; }

// Turns a register id into its number within its class, the value whose low three bits go into
// ModRM, SIB or the opcode and whose fourth goes into REX. The bounds are literal ids, so they
// must be kept in step with the numbering of the register constants. Id 10 gives 9, and id 20
// gives 2. Ids outside the four ranges are refused, and `index` may be null when just the check is
// wanted.
bool enc_reg_index(u32 id, u8* index) {
  u8 v;
  if (id >= 1 && id <= 16) v = static_cast<u8>(id - 1);
  else if (id >= 18 && id <= 33) v = static_cast<u8>(id - 18);
  else if (id >= 34 && id <= 49) v = static_cast<u8>(id - 34);
  else if (id >= 58 && id <= 65) v = static_cast<u8>(id - 58);
  else return false;
  if (index) *index = v;
  return true;
}

// Collects what an encoder needs to know about a register operand. Whatever is no usable register,
// null included, comes back with `ok` at 0, so callers test that before reading the other members.
enc_reg_info enc_operand_reg(const asm_operand* operand) {
  enc_reg_info info{};
  if (!operand || operand->kind != ASM_OPERAND_REGISTER) return info;
  u8 index = 0;
  if (!enc_reg_index(operand->register_id, &index)) return info;
  info.ok = 1;
  info.is_xmm = enc_is_xmm_reg(operand->register_id) ? 1 : 0;
  info.index = index;
  u32 size = operand->size;
  // An operand without a size of its own is taken at 128 bits for the vector registers and at 64
  // for the rest.
  if (size == 0) size = info.is_xmm ? 128 : 64;
  info.size = static_cast<u8>(size);
  // The first four register ids are the ones that have a high byte. For ah the index goes from 0
  // to 4, for bh from 3 to 7.
  if (operand->high_byte && operand->register_id <= ASM_REG_RBX) {
    // ah, ch, dh, bh are encoded as indices 4..7 without any REX prefix.
    info.index = static_cast<u8>(index + 4);
    info.high_byte = 1;
    info.size = 8;
  } else {
    // As byte registers, the numbers 4 to 7 mean spl, bpl, sil and dil only when a REX prefix is
    // present; without one they mean ah, ch, dh and bh. The flag forces a prefix even if none of
    // its bits is needed.
    info.needs_rex = (!info.is_xmm && size == 8 && index >= 4) ? 1 : 0;
  }
  return info;
}

bool enc_operand_is_gpr(const asm_operand* operand) {
  return operand && operand->kind == ASM_OPERAND_REGISTER && enc_is_gpr(operand->register_id);
}

bool enc_operand_is_xmm(const asm_operand* operand) {
  return operand && operand->kind == ASM_OPERAND_REGISTER && operand->register_id >= ASM_REG_XMM0 &&
         operand->register_id <= ASM_REG_XMM15;
}

bool enc_int8(i64 value) { return value >= -128 && value <= 127; }
bool enc_int32(i64 value) { return value >= INT32_MIN && value <= INT32_MAX; }

// Reads the value as a signed number of the operand's size, so that 0xFFFF at 16 bits becomes -1
// and qualifies for a one-byte immediate. Size 8 comes back unchanged; enc_encode_group_imm does
// not depend on the result there.
i64 enc_sign_extend_imm(i64 value, u32 size) {
  if (size == 16) return static_cast<i16>(static_cast<u16>(value));
  if (size == 32) return static_cast<i32>(static_cast<u32>(value));
  return value;
}

// Up to 32 bits, both the signed and the unsigned reading of a value are accepted. At 64 bits the
// instructions using this check carry a 32-bit immediate that the processor sign-extends, so
// 0xFFFFFFFF is refused: it would turn into -1.
bool enc_imm_fits(i64 value, u32 size) {
  switch (size) {
    case 8: return value >= -128 && value <= 255;
    case 16: return value >= -32768 && value <= 65535;
    case 32: return value >= INT32_MIN && value <= static_cast<i64>(UINT32_MAX);
    default: return enc_int32(value);
  }
}

// Sets up just those outputs that are still all zero. A buffer or table already in use keeps its
// contents, so encoders can append to it, and either pointer may be null.
comp_status enc_init_temp(comp_status* status, byte_buffer* code, fixup_table* fixups, arena* a) {
  if (code && !code->data && code->size == 0 && code->capacity == 0) {
    KX_TRY(byte_buffer_init(status, code, a, 16));
  }
  if (fixups && !fixups->fixups.data && fixups->fixups.count == 0 && fixups->fixups.capacity == 0 &&
      fixups->fixups.elem_size == 0) {
    KX_TRY(fixup_table_init(status, fixups, a));
  }
  return comp_status_ok(status);
}

// Writes nothing when no bit is set and the prefix is not forced. The bits W, R, X and B add 8, 4,
// 2 and 1 to 0x40: W with B gives 0x49, and a forced prefix without bits is 0x40.
comp_status enc_emit_rex(comp_status* status, byte_buffer* buffer, bool w, bool r, bool x, bool b, bool force) {
  if (!w && !r && !x && !b && !force) return comp_status_ok(status);
  u8 rex = static_cast<u8>(0x40 | (w ? 8 : 0) | (r ? 4 : 0) | (x ? 2 : 0) | (b ? 1 : 0));
  return byte_buffer_append_u8(status, buffer, rex);
}

comp_status enc_emit_rex_checked(comp_status* status, const assembler_encoder* encoder, byte_buffer* buffer, bool w,
                                 bool r, bool x, bool b, bool force, bool high_byte, text_span span) {
  // Any REX prefix would turn the codes of ah, ch, dh and bh into spl, bpl, sil and dil. A pair
  // such as ah with r8b therefore has no encoding and is refused, instead of silently naming
  // another register.
  if (high_byte && (w || r || x || b || force))
    return enc_error(status, encoder, span, "high-byte register cannot be encoded with a REX prefix");
  return enc_emit_rex(status, buffer, w, r, x, b, force);
}

// Writes the operand-size prefix that selects 16 bits. It must be called before the REX prefix is
// written, as REX has to stand directly before the opcode.
comp_status enc_emit_prefix_for_size(comp_status* status, byte_buffer* buffer, u32 size) {
  if (size == 16) return byte_buffer_append_u8(status, buffer, 0x66);
  return comp_status_ok(status);
}

// Keeps the low `length` bytes and does not look at the range, which callers check first. Lengths
// other than 1, 2, 4 and 8 write nothing.
comp_status enc_emit_imm(comp_status* status, byte_buffer* buffer, i64 value, u32 length) {
  u64 v = static_cast<u64>(value);
  switch (length) {
    case 1: return byte_buffer_append_u8(status, buffer, static_cast<u8>(v));
    case 2: return byte_buffer_append_u16(status, buffer, static_cast<u16>(v));
    case 4: return byte_buffer_append_u32(status, buffer, static_cast<u32>(v));
    case 8: return byte_buffer_append_u64(status, buffer, v);
    default: return comp_status_ok(status);
  }
}

namespace {

// Gives the two-bit scale field of the SIB byte, the base-2 logarithm of the factor. A scale of 0,
// where none was set, counts as 1.
u8 scale_bits(u8 scale, bool* ok) {
  *ok = true;
  switch (scale) {
    case 0:
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: *ok = false; return 0;
  }
}

// Stores the lowest byte first, as x86 expects: 0x12345678 becomes 78 56 34 12.
void set_disp32(enc_rm* out, u32 value) {
  out->disp_length = 4;
  for (int i = 0; i < 4; ++i) out->disp[i] = static_cast<u8>(value >> (8 * i));
}

}  // namespace

// Translates a register or memory operand into the parts that enc_emit_rm_form and
// enc_emit_modrm_rm write later; no byte is emitted here. The order of the memory cases matters:
// rip-relative forms and bare symbols come first, then addresses without any register, then an
// index alone, and last those with a base.
comp_status enc_build_rm(comp_status* status, const assembler_encoder* encoder, const asm_operand* operand,
                         enc_rm* out, text_span span) {
  *out = enc_rm{};
  if (!operand) return enc_error(status, encoder, span, "missing r/m operand");
  if (operand->kind == ASM_OPERAND_REGISTER) {
    enc_reg_info info = enc_operand_reg(operand);
    if (!info.ok) return enc_error(status, encoder, span, "invalid register operand");
    out->present = 1;
    // Mod 3 means that the r/m field names a register. Its fourth bit travels separately, in
    // REX.B.
    out->mod = 3;
    out->rm = info.index & 7;
    out->rex_b = (info.index >> 3) & 1;
    out->needs_rex = info.is_xmm ? 0 : info.needs_rex;
    out->high_byte = info.high_byte;
    return comp_status_ok(status);
  }
  if (operand->kind != ASM_OPERAND_MEMORY) return enc_error(status, encoder, span, "expected register or memory operand");
  // A rip base is not an ordinary register: it has no register number for ModRM and takes the
  // rip-relative branch below.
  bool has_base = operand->base != 0 && operand->base != ASM_REG_RIP;
  bool has_index = operand->index != 0;
  bool has_symbol = operand->symbol.length != 0;
  u8 base = 0, index = 0;
  if (has_base && !(enc_is_gpr(operand->base) && enc_reg_index(operand->base, &base)))
    return enc_error(status, encoder, span, "invalid base register in memory operand");
  if (has_index) {
    if (!(enc_is_gpr(operand->index) && enc_reg_index(operand->index, &index)))
      return enc_error(status, encoder, span, "invalid index register in memory operand");
    // The index field 100 without REX.X means "no index": rsp alone cannot
    // index. r12 (100 with REX.X) is an index like any other.
    if (index == 4) return enc_error(status, encoder, span, "rsp cannot be used as an index register");
  }
  bool scale_ok;
  u8 ss = scale_bits(operand->scale, &scale_ok);
  if (!scale_ok) return enc_error(status, encoder, span, "invalid scale in memory operand");
  out->present = 1;
  u32 disp = static_cast<u32>(operand->displacement);
  // A bare symbol such as [count] is addressed relative to rip, even if rip is not written.
  if (operand->rip_relative || operand->base == ASM_REG_RIP || (has_symbol && !has_base && !has_index)) {
    if (has_index)
      return enc_error(status, encoder, span, "rip-relative symbolic addressing cannot use an index register");
    // In 64-bit mode, mod 0 with r/m 5 means a 32-bit displacement from the end of the
    // instruction.
    out->mod = 0;
    out->rm = 5;
    if (has_symbol) {
      // With a symbol, the written displacement moves into the fixup and the four bytes stay zero
      // until it is applied: [table + 8] gives the addend 8.
      set_disp32(out, 0);
      out->has_fixup = 1;
      out->fixup_kind = ASM_FIXUP_REL32;
      out->fixup_symbol = operand->symbol;
      out->fixup_addend = operand->displacement;
    } else {
      set_disp32(out, disp);
    }
    return comp_status_ok(status);
  }
  // What is left here is a symbol combined with a base or an index, for which no fixup is made.
  if (has_symbol)
    return enc_error(status, encoder, span, "symbolic memory operands currently require rip-relative form");
  if (!has_base && !has_index) {
    // A plain address cannot use r/m 5, which means rip-relative. It goes through a SIB byte
    // instead: in 0x25, index 4 stands for no index and base 5, under mod 0, for no base.
    out->mod = 0;
    out->rm = 4;
    out->has_sib = 1;
    out->sib = 0x25;
    set_disp32(out, disp);
    return comp_status_ok(status);
  }
  if (!has_base) {
    // Under mod 0, base 5 in the SIB byte means no base and calls for four displacement bytes,
    // even if the displacement is zero. [rcx*4] has scale bits 2 and index 1, which gives the SIB
    // byte 0x8D.
    out->mod = 0;
    out->rm = 4;
    out->has_sib = 1;
    out->sib = static_cast<u8>((ss << 6) | ((index & 7) << 3) | 5);
    out->rex_x = (index >> 3) & 1;
    set_disp32(out, disp);
    return comp_status_ok(status);
  }
  // rbp and r13 both end in the bits 101, which under mod 0 stand for "no base" or rip. They fall
  // through to the next case, so [rbp] is written with a one-byte displacement of 0.
  if (operand->displacement == 0 && (base & 7) != 5) {
    out->mod = 0;
  } else if (enc_int8(operand->displacement)) {
    // The processor sign-extends a one-byte displacement, so [rbx - 8] takes the single byte 0xF8
    // while [rbx + 200] needs the four-byte form.
    out->mod = 1;
    out->disp_length = 1;
    out->disp[0] = static_cast<u8>(disp);
  } else {
    out->mod = 2;
    set_disp32(out, disp);
  }
  out->rex_b = (base >> 3) & 1;
  // An r/m of 4 announces a SIB byte, so rsp and r12 as a base need one even without an index.
  if (has_index || (base & 7) == 4) {
    out->rm = 4;
    out->has_sib = 1;
    // 0x20 puts 4 into the index field, which means no index as long as REX.X is clear. [rsp]
    // gives 0x24, and [rax + rcx*8] gives 0xC8.
    out->sib = static_cast<u8>((ss << 6) | (has_index ? (index & 7) << 3 : 0x20) | (base & 7));
    if (has_index) out->rex_x = (index >> 3) & 1;
  } else {
    out->rm = base & 7;
  }
  return comp_status_ok(status);
}

// Refuses registers of other classes before building; otherwise their numbers would be encoded as
// if they were general registers. Memory operands pass straight on.
comp_status enc_build_rm_gpr(comp_status* status, const assembler_encoder* encoder, const asm_operand* operand,
                             enc_rm* out, text_span span) {
  if (operand && operand->kind == ASM_OPERAND_REGISTER && !enc_is_gpr(operand->register_id))
    return enc_error(status, encoder, span, "expected general-purpose register or memory operand");
  return enc_build_rm(status, encoder, operand, out, span);
}

// The counterpart for vector instructions. It accepts xmm0 to xmm15 or memory, so a ymm register
// is refused here.
comp_status enc_build_rm_xmm(comp_status* status, const assembler_encoder* encoder, const asm_operand* operand,
                             enc_rm* out, text_span span) {
  if (operand && operand->kind == ASM_OPERAND_REGISTER && !enc_operand_is_xmm(operand))
    return enc_error(status, encoder, span, "expected xmm register or memory operand");
  return enc_build_rm(status, encoder, operand, out, span);
}

// Writes ModRM, then SIB, then the displacement, the order the processor reads them in. `reg` is
// cut to its low three bits, so the caller must already have put the fourth into REX.R: r9 as
// `reg` with rbx as a register r/m gives 0xCB.
comp_status enc_emit_modrm_rm(comp_status* status, byte_buffer* buffer, u8 reg, const enc_rm* rm) {
  u8 modrm = static_cast<u8>((rm->mod << 6) | ((reg << 3) & 0x38) | (rm->rm & 7));
  comp_status s = byte_buffer_append_u8(status, buffer, modrm);
  if (comp_status_is_ok(&s) && rm->has_sib) s = byte_buffer_append_u8(status, buffer, rm->sib);
  if (comp_status_is_ok(&s) && rm->disp_length) s = byte_buffer_append(status, buffer, rm->disp, rm->disp_length);
  return s;
}

comp_status enc_add_fixup(comp_status* status, fixup_table* table, u32 kind, u64 offset, string_view symbol,
                          i64 addend, text_span span) {
  asm_fixup f{};
  f.kind = kind;
  f.offset = offset;
  f.symbol = symbol;
  f.addend = addend;
  f.span = span;
  return fixup_table_add(status, table, &f);
}

// Writes the operand and, for a symbol, records the fixup of its displacement. `imm_length` is the
// number of immediate bytes still to follow. The processor counts from the end of the instruction,
// which lies that much further on than the end of the displacement, so it is taken off the addend:
// a one-byte immediate turns an addend of 0 into -1.
comp_status enc_emit_modrm_rm_with_fixup_imm(comp_status* status, byte_buffer* buffer, u8 reg, const enc_rm* rm,
                                             fixup_table* fixups, text_span span, u32 imm_length) {
  u64 start = buffer->size;
  KX_TRY(enc_emit_modrm_rm(status, buffer, reg, rm));
  if (rm->has_fixup && rm->disp_length) {
    // The displacement starts after the ModRM byte and the SIB byte, if there is one.
    u64 offset = start + 1 + (rm->has_sib ? 1 : 0);
    return enc_add_fixup(status, fixups, rm->fixup_kind, offset, rm->fixup_symbol,
                         rm->fixup_addend - static_cast<i64>(imm_length), span);
  }
  return comp_status_ok(status);
}

// For instructions that end with their displacement. If an immediate follows, the variant with
// `imm_length` is needed, or the address would be off by its length.
comp_status enc_emit_modrm_rm_with_fixup(comp_status* status, byte_buffer* buffer, u8 reg, const enc_rm* rm,
                                         fixup_table* fixups, text_span span) {
  return enc_emit_modrm_rm_with_fixup_imm(status, buffer, reg, rm, fixups, span, 0);
}

// Looks for a size among the registers first, then the memory operands, then whatever else carries
// one; within each group the first operand goes before the second. With [rbx] and ecx the result
// is 32, from the register. Operands that are null or have no size are passed over, and `fallback`
// is returned when none has one.
u32 enc_infer_size(const asm_operand* first, const asm_operand* second, u32 fallback) {
  const asm_operand* order[6] = {nullptr};
  auto of_kind = [](const asm_operand* op, u32 kind) { return op && op->kind == kind ? op : nullptr; };
  order[0] = of_kind(first, ASM_OPERAND_REGISTER);
  order[1] = of_kind(second, ASM_OPERAND_REGISTER);
  order[2] = of_kind(first, ASM_OPERAND_MEMORY);
  order[3] = of_kind(second, ASM_OPERAND_MEMORY);
  order[4] = first;
  order[5] = second;
  for (const asm_operand* op : order) {
    if (op && op->size != 0) return op->size;
  }
  return fallback;
}

// Refuses a label's address in fewer than 64 bits and tells how to write it instead. The advice
// depends on `in_data`: dq for a data directive, a 64-bit mov or lea for an instruction. The error
// points at the label if its written text is known, otherwise at the statement.
comp_status enc_refuse_narrow_address(comp_status* status, const assembler_encoder* encoder, const asm_operand* label,
                                      text_span span, bool in_data) {
  const std::string name(label->name.data, label->name.length);
  const std::string message =
      in_data ? "a label's address takes 64 bits, as the image lies above 4 GiB: write it with dq"
              : "a label's address takes 64 bits, as the image lies above 4 GiB: write mov rax, " + name +
                    " or lea rax, [" + name + "]";
  return enc_error_named(status, encoder, label->written.length ? label->span : span, message.c_str(), label->name);
}

// Settles the operand size or refuses to guess. If neither operand has a size and one of them is
// memory, as in mov [rax], 5, the number of bytes to write is unknown and the error names the
// mnemonic. Without a memory operand the size becomes 64.
comp_status enc_operation_size(comp_status* status, const assembler_encoder* encoder, string_view mnemonic,
                               const asm_operand* first, const asm_operand* second, text_span span, u32* size) {
  *size = enc_infer_size(first, second, 0);
  if (*size != 0) return comp_status_ok(status);
  *size = 64;
  for (const asm_operand* op : {first, second}) {
    if (!op || op->kind != ASM_OPERAND_MEMORY) continue;
    return enc_error_named(status, encoder, op->written.length ? op->span : span,
                           "ambiguous operand size for instruction (give the memory operand a size: byte, word, "
                           "dword or qword ptr)",
                           mnemonic);
  }
  return comp_status_ok(status);
}

// Renders an operand for error messages. A memory operand is reduced to its size and "[...]",
// since sizes are what these messages are about.
std::string enc_operand_text(const asm_operand* op) {
  if (!op) return "";
  static const char* const kLegacy[8][4] = {
      {"rax", "eax", "ax", "al"}, {"rcx", "ecx", "cx", "cl"}, {"rdx", "edx", "dx", "dl"},
      {"rbx", "ebx", "bx", "bl"}, {"rsp", "esp", "sp", "spl"}, {"rbp", "ebp", "bp", "bpl"},
      {"rsi", "esi", "si", "sil"}, {"rdi", "edi", "di", "dil"}};
  // Picks the column of the name tables; sizes other than 64, 32 and 16 use the byte column.
  const int width = op->size == 64 ? 0 : op->size == 32 ? 1 : op->size == 16 ? 2 : 3;
  switch (op->kind) {
    case ASM_OPERAND_REGISTER: {
      if (!enc_is_gpr(op->register_id)) return asm_register_name(op->register_id);
      // Relies on the general registers being numbered in encoding order (rax, rcx, rdx, rbx, rsp
      // and so on), the order of the rows above.
      const u32 index = op->register_id - ASM_REG_RAX;
      static const char* const kHigh[4] = {"ah", "ch", "dh", "bh"};
      if (op->high_byte && index < 4) return kHigh[index];
      if (index < 8) return kLegacy[index][width];
      static const char* const kSuffix[4] = {"", "d", "w", "b"};
      // Registers from number 8 on are named by rule: number 10 at 32 bits gives "r10d".
      return "r" + std::to_string(index) + kSuffix[width];
    }
    case ASM_OPERAND_MEMORY: {
      static const char* const kWord[4] = {"qword", "dword", "word", "byte"};
      return op->size == 0 ? "[...]" : std::string(kWord[width]) + " ptr [...]";
    }
    case ASM_OPERAND_IMMEDIATE: return std::to_string(op->value);
    default: return std::string(op->name.data ? op->name.data : "", op->name.length);
  }
}

// Refuses two operands whose known sizes differ. eax with bx is reported as "operand size
// mismatch: a 32-bit and a 16-bit operand 'eax, bx'".
comp_status enc_check_same_size(comp_status* status, const assembler_encoder* encoder, const asm_operand* a,
                                const asm_operand* b, text_span span) {
  // Only general registers and memory are compared; a register of another
  // class gets its own refusal from the form encoder.
  auto sized = [](const asm_operand* op) {
    return op && op->size != 0 &&
           ((op->kind == ASM_OPERAND_REGISTER && enc_is_gpr(op->register_id)) || op->kind == ASM_OPERAND_MEMORY);
  };
  // An operand without a size agrees with any other, so [rbx] takes its size from the register
  // beside it.
  if (!sized(a) || !sized(b) || a->size == b->size) return comp_status_ok(status);
  // Without an arena the detailed text could not be kept, so a fixed message is used.
  if (!encoder || !encoder->arena) return enc_error(status, encoder, span, "operand size mismatch");
  const std::string message = "operand size mismatch: a " + std::to_string(a->size) + "-bit and a " +
                              std::to_string(b->size) + "-bit operand";
  const std::string operands = enc_operand_text(a) + ", " + enc_operand_text(b);
  return enc_error_named(status, encoder, span, message.c_str(), string_view{operands.data(), operands.size()});
}

// Writes an instruction from its prefixes up to the displacement. The caller must then append
// exactly `form->imm_length` bytes of immediate, since the fixup has already been adjusted for
// them.
comp_status enc_emit_rm_form(comp_status* status, const assembler_encoder* encoder, const enc_rm_form* form,
                             const enc_rm* rm, byte_buffer* buffer, fixup_table* fixups, text_span span) {
  // A symbol's displacement counts from the end of the instruction, past
  // the immediate: what is left must still fit its four bytes.
  if (rm->has_fixup && !enc_int32(rm->fixup_addend - static_cast<i64>(form->imm_length)))
    return enc_error_named(status, encoder, span,
                           "memory displacement does not fit 32 signed bits once counted from the end of the "
                           "instruction",
                           rm->fixup_symbol);
  // Both prefixes go before REX: a REX prefix that does not stand directly before the opcode is
  // ignored by the processor.
  if (form->size16) KX_TRY(byte_buffer_append_u8(status, buffer, 0x66));
  if (form->mandatory_prefix) KX_TRY(byte_buffer_append_u8(status, buffer, form->mandatory_prefix));
  // Brings together the high register bits of both sides, R from the reg field and X and B from
  // the r/m operand. A high-byte register on either side is checked against the whole prefix, as
  // one operand may need a REX that the other forbids.
  KX_TRY(enc_emit_rex_checked(status, encoder, buffer, form->rex_w, (form->reg >> 3) & 1, rm->rex_x, rm->rex_b,
                              form->reg_needs_rex || rm->needs_rex, form->reg_high_byte || rm->high_byte, span));
  KX_TRY(byte_buffer_append(status, buffer, form->opcode, form->opcode_length));
  return enc_emit_modrm_rm_with_fixup_imm(status, buffer, form->reg, rm, fixups, span, form->imm_length);
}

namespace {

// Shared body of the r/m-with-register forms: `reg_operand` goes into the
// ModRM reg field, `rm_operand` into the r/m.
comp_status encode_reg_and_rm(comp_status* status, const assembler_encoder* encoder, const asm_operand* rm_operand,
                              const asm_operand* reg_operand, u32 size, u8 opcode, byte_buffer* buffer,
                              fixup_table* fixups, text_span span, const char* reg_message) {
  // `ok` is tested before the operand's own members are read, and it is 0 for a null operand.
  enc_reg_info reg = enc_operand_reg(reg_operand);
  if (!reg.ok || !enc_is_gpr(reg_operand->register_id)) return enc_error(status, encoder, span, reg_message);
  enc_rm rm;
  KX_TRY(enc_build_rm_gpr(status, encoder, rm_operand, &rm, span));
  enc_rm_form form{};
  // 16 bits are selected by the 0x66 prefix and 64 by REX.W. For 8 bits the caller has to pass a
  // different opcode.
  form.size16 = size == 16;
  form.rex_w = size == 64;
  form.reg = reg.index;
  form.reg_needs_rex = reg.needs_rex;
  form.reg_high_byte = reg.high_byte;
  form.opcode[0] = opcode;
  form.opcode_length = 1;
  return enc_emit_rm_form(status, encoder, &form, &rm, buffer, fixups, span);
}

}  // namespace

// For opcodes that store the register into the r/m operand: mov [rbx], ecx is 89 0B.
comp_status enc_encode_rm_r(comp_status* status, const assembler_encoder* encoder, const asm_operand* rm_operand,
                            const asm_operand* reg_operand, u32 size, u8 opcode, byte_buffer* buffer,
                            fixup_table* fixups, text_span span) {
  return encode_reg_and_rm(status, encoder, rm_operand, reg_operand, size, opcode, buffer, fixups, span,
                           "expected general-purpose register source");
}

// The same layout with the roles swapped. The direction lies in the opcode alone: mov ecx, [rbx]
// is 8B 0B.
comp_status enc_encode_r_rm(comp_status* status, const assembler_encoder* encoder, const asm_operand* reg_operand,
                            const asm_operand* rm_operand, u32 size, u8 opcode, byte_buffer* buffer,
                            fixup_table* fixups, text_span span) {
  return encode_reg_and_rm(status, encoder, rm_operand, reg_operand, size, opcode, buffer, fixups, span,
                           "expected general-purpose register destination");
}

// Encodes the instructions that share the opcodes 0x80, 0x81 and 0x83 and are told apart by
// `digit`, which takes the place of a register in the ModRM reg field. The shortest immediate that
// yields the same value is chosen.
comp_status enc_encode_group_imm(comp_status* status, const assembler_encoder* encoder, const asm_operand* rm_operand,
                                 u32 size, u8 digit, i64 immediate, byte_buffer* buffer, fixup_table* fixups,
                                 text_span span) {
  if (!enc_imm_fits(immediate, size)) return enc_immediate_too_wide(status, encoder, span, immediate);
  enc_rm rm;
  KX_TRY(enc_build_rm_gpr(status, encoder, rm_operand, &rm, span));
  enc_rm_form form{};
  form.size16 = size == 16;
  form.rex_w = size == 64;
  form.reg = digit;
  form.opcode_length = 1;
  u32 imm_length;
  if (size == 8) {
    form.opcode[0] = 0x80;
    imm_length = 1;
  } else if (enc_int8(enc_sign_extend_imm(immediate, size))) {
    // 0x83 carries one byte that the processor sign-extends to the operand size. At 16 bits 0xFFFF
    // reads as -1 and is written as FF; 200 at 32 bits does not fit a signed byte and takes four
    // bytes with 0x81.
    form.opcode[0] = 0x83;
    imm_length = 1;
  } else {
    form.opcode[0] = 0x81;
    // A 64-bit operation has a four-byte immediate too, sign-extended; enc_imm_fits has already
    // refused what that cannot express.
    imm_length = size == 16 ? 2 : 4;
  }
  form.imm_length = imm_length;
  KX_TRY(enc_emit_rm_form(status, encoder, &form, &rm, buffer, fixups, span));
  return enc_emit_imm(status, buffer, immediate, imm_length);
}

// Stores an immediate in memory or a register through the r/m form. Unlike the group instructions,
// mov has no variant with a sign-extended byte, so the immediate takes the operand's full width,
// up to four bytes.
comp_status enc_encode_mov_rm_imm(comp_status* status, const assembler_encoder* encoder, const asm_operand* rm_operand,
                                  u32 size, i64 immediate, byte_buffer* buffer, fixup_table* fixups, text_span span) {
  // Tested before the general range check so that 64-bit operands get a message that states the
  // limit.
  if (size == 64 && !enc_int32(immediate))
    return enc_error(status, encoder, span, "mov r/m64, imm requires a sign-extendable imm32");
  if (!enc_imm_fits(immediate, size)) return enc_immediate_too_wide(status, encoder, span, immediate);
  enc_rm rm;
  KX_TRY(enc_build_rm_gpr(status, encoder, rm_operand, &rm, span));
  enc_rm_form form{};
  form.size16 = size == 16;
  form.rex_w = size == 64;
  form.opcode[0] = size == 8 ? 0xC6 : 0xC7;
  form.opcode_length = 1;
  form.imm_length = size == 8 ? 1 : size == 16 ? 2 : 4;
  KX_TRY(enc_emit_rm_form(status, encoder, &form, &rm, buffer, fixups, span));
  return enc_emit_imm(status, buffer, immediate, form.imm_length);
}

// Chooses the encoding from the kinds of the two operands: an immediate or a label into a
// register, an immediate into memory, a register into a register or memory, and memory into a
// register. Other pairs, such as memory to memory, are refused at the end.
comp_status enc_encode_mov(comp_status* status, const assembler_encoder* encoder, const asm_operand* destination,
                           const asm_operand* source, byte_buffer* buffer, fixup_table* fixups, text_span span) {
  u32 size = 0;
  KX_TRY(enc_operation_size(status, encoder, sv("mov"), destination, source, span, &size));
  if (destination->kind == ASM_OPERAND_REGISTER &&
      (source->kind == ASM_OPERAND_IMMEDIATE || source->kind == ASM_OPERAND_SYMBOL)) {
    bool is_immediate = source->kind == ASM_OPERAND_IMMEDIATE;
    enc_reg_info reg = enc_operand_reg(destination);
    if (!reg.ok || !enc_is_gpr(destination->register_id))
      return enc_error(status, encoder, span,
                       is_immediate ? "mov immediate requires general-purpose register destination"
                                    : "mov label requires general-purpose register destination");
    // A 64-bit register takes any value, since this form carries the full eight bytes.
    if (is_immediate && size != 64 && !enc_imm_fits(source->value, size))
      return enc_immediate_too_wide(status, encoder, span, source->value);
    if (!is_immediate && size != 64) return enc_refuse_narrow_address(status, encoder, source, span, false);
    KX_TRY(enc_emit_prefix_for_size(status, buffer, size));
    KX_TRY(enc_emit_rex_checked(status, encoder, buffer, size == 64, false, false, (reg.index >> 3) & 1, reg.needs_rex,
                                reg.high_byte, span));
    // The register number is part of the opcode, with its fourth bit in REX.B. mov r9, 1 starts
    // with 49 B9 and goes on with eight immediate bytes.
    u8 opcode = static_cast<u8>((size == 8 ? 0xB0 : 0xB8) + (reg.index & 7));
    KX_TRY(byte_buffer_append_u8(status, buffer, opcode));
    u32 length = size / 8;
    if (is_immediate) return enc_emit_imm(status, buffer, source->value, length);
    // A label's address is not known yet: eight zero bytes hold its place, and the offset is taken
    // before they are written so that the fixup covers them.
    u64 offset = buffer->size;
    KX_TRY(enc_emit_imm(status, buffer, 0, length));
    return enc_add_fixup(status, fixups, ASM_FIXUP_ABS64, offset, source->name, 0, span);
  }
  if (destination->kind == ASM_OPERAND_MEMORY && source->kind == ASM_OPERAND_IMMEDIATE)
    return enc_encode_mov_rm_imm(status, encoder, destination, size, source->value, buffer, fixups, span);
  if ((destination->kind == ASM_OPERAND_REGISTER || destination->kind == ASM_OPERAND_MEMORY) &&
      source->kind == ASM_OPERAND_REGISTER) {
    // The size was inferred from one operand alone, so a differing second one has to be caught
    // here. A move between two registers takes this branch as well, with the destination in the
    // r/m field.
    KX_TRY(enc_check_same_size(status, encoder, destination, source, span));
    return enc_encode_rm_r(status, encoder, destination, source, size, size == 8 ? 0x88 : 0x89, buffer, fixups, span);
  }
  if (destination->kind == ASM_OPERAND_REGISTER && source->kind == ASM_OPERAND_MEMORY) {
    KX_TRY(enc_check_same_size(status, encoder, destination, source, span));
    return enc_encode_r_rm(status, encoder, destination, source, size, size == 8 ? 0x8A : 0x8B, buffer, fixups, span);
  }
  return enc_error(status, encoder, span, "unsupported mov operand combination");
}

// Loads an address into a 64-bit register, the only destination width accepted. A bare label and a
// memory operand are both valid sources.
comp_status enc_encode_lea(comp_status* status, const assembler_encoder* encoder, const asm_operand* destination,
                           const asm_operand* source, byte_buffer* buffer, fixup_table* fixups, text_span span) {
  enc_reg_info reg = enc_operand_reg(destination);
  if (!reg.ok || !enc_is_gpr(destination->register_id) || reg.size != 64)
    return enc_error(status, encoder, span, "lea requires a 64-bit general-purpose destination register");
  if (source->kind == ASM_OPERAND_SYMBOL) {
    // Builds by hand the rip-relative operand that enc_build_rm makes for [name], so lea rax, msg
    // and lea rax, [msg] encode alike: 48 8D 05 and four bytes left to the fixup.
    enc_rm rm{};
    rm.present = 1;
    rm.mod = 0;
    rm.rm = 5;
    rm.disp_length = 4;
    rm.has_fixup = 1;
    rm.fixup_kind = ASM_FIXUP_REL32;
    rm.fixup_symbol = source->name;
    // The r/m side names no register, so apart from W just R can be set, for r8 to r15 as the
    // destination.
    KX_TRY(enc_emit_rex(status, buffer, true, (reg.index >> 3) & 1, false, false, false));
    KX_TRY(byte_buffer_append_u8(status, buffer, 0x8D));
    return enc_emit_modrm_rm_with_fixup(status, buffer, reg.index, &rm, fixups, span);
  }
  // lea computes an address: a register source has none.
  if (source->kind != ASM_OPERAND_MEMORY) return enc_error(status, encoder, span, "lea requires a memory source operand");
  // The size of the memory operand is not compared with the register's, because lea reads nothing
  // from memory.
  return enc_encode_r_rm(status, encoder, destination, source, 64, 0x8D, buffer, fixups, span);
}

}  // namespace korvex
