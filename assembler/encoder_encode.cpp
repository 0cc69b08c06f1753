/*
 * Turns one parsed x86-64 instruction into machine bytes plus the fixups a later stage needs for
 * labels. The entry point clears the output, finds the mnemonic in a constant table, and checks
 * operand count, then operand places, then ymm use, before a switch on the row's form picks an
 * encoder. The encoders share one context struct and mostly follow the same path: settle the
 * operation size, build the r/m operand, fill a form description, emit it, then append an
 * immediate. Those earlier checks must come first, because the encoders rely on them for which
 * operands are present. Conditional jumps and setcc are matched through alias tables instead of
 * having a row per name.
 */
#include "assembler/encoder_encode.h"

namespace korvex {

namespace {

// How a mnemonic is encoded; the constants of each row live in insn_row.
enum insn_form : u8 {
  FORM_NO_OPERANDS, // fixed bytes, operands refused
  // Separate from the fixed forms because ret may carry a byte count, which changes the opcode.
  FORM_RET,
  FORM_PUSH,
  FORM_POP,
  FORM_MOV,
  FORM_LEA,
  // The classic two-operand arithmetic family. The forms of one operation lie at fixed distances
  // from each other in the opcode map, so a row stores a single opcode and a group digit.
  FORM_BINOP,
  FORM_TEST,
  FORM_IMUL,
  // One r/m operand, with the operation chosen by the digit in the ModRM reg field. Several
  // mnemonics share an opcode, so neg and not differ only in that digit.
  FORM_UNARY,
  FORM_CALL,
  FORM_JMP,
  FORM_JCC,
  FORM_SHIFT,
  FORM_XMM_LOAD,        // xmm <- xmm/mem
  FORM_XMM_LOAD_STORE,  // load when A is a SIMD register, else store
  FORM_MOVSD,           // load when A is any register, else store
  FORM_CVTSI2SD,
  FORM_SETCC,
  FORM_BSWAP,
  FORM_XCHG,
  FORM_CMPXCHG,
  FORM_MOVZX,
  FORM_MOVSXD,
  // bsf and bsr. This form has no case label of its own in encode_reg_from_rm and is handled by
  // the default branch there.
  FORM_BIT_SCAN,
  FORM_CVT_TO_INT,
  FORM_MOVD,
  FORM_MOVQ,
};

// Which operands a row requires before encoding.
enum operand_rule : u8 {
  NEED_NONE,       // nothing read
  NEED_A,          // A present
  NEED_A_NO_B,     // A present, B absent
  NEED_AB,         // A and B present
  NEED_AB_NO_C,    // A and B present, C absent
  NEED_NO_AB,      // A and B absent
};

// One line of the mnemonic table. Entries of bytes that a row leaves out are zero, and what each
// position means depends on the form, so a row is only readable together with the encoder of its
// form.
struct insn_row {
  const char* name;
  insn_form form;
  operand_rule rule;
  // Reported when the rule fails. It may be null only with NEED_NONE, the one rule that cannot
  // fail.
  const char* count_message;
  u8 bytes[3];  // fixed bytes, or prefix / opcodes of the form
  // Number of meaningful entries in bytes. encode_fixed copies exactly this many, so a fixed row
  // with a wrong length would emit a truncated instruction or stray zero bytes.
  u8 length;
  // Opcode extension placed in the ModRM reg field, 0 to 7. For sub it is 5, so "sub ecx, 1"
  // becomes 83 /5 with a one-byte immediate.
  u8 digit;
  // Only encode_unary reads this. For inc it is FE, where bytes[0] holds FF for the wider sizes.
  u8 byte_opcode;  // unary forms: 8-bit opcode
};

// Fixed forms: bytes[0..length). Arithmetic: bytes[0] r/m,reg opcode, digit.
// Unary: bytes[0] opcode, byte_opcode the 8-bit one, digit. SSE: bytes[0]
// mandatory prefix (0 none), bytes[1] load opcode, bytes[2] store opcode.
constexpr insn_row rows[] = {
    {"nop", FORM_NO_OPERANDS, NEED_NO_AB, "nop takes no operands", {0x90}, 1, 0, 0},
    {"ret", FORM_RET, NEED_NONE, nullptr, {0xC3}, 1, 0, 0},
    {"cqo", FORM_NO_OPERANDS, NEED_NO_AB, "cqo takes no operands", {0x48, 0x99}, 2, 0, 0},
    {"cdq", FORM_NO_OPERANDS, NEED_NO_AB, "cdq takes no operands", {0x99}, 1, 0, 0},
    {"push", FORM_PUSH, NEED_A, "push requires an operand", {}, 0, 6, 0},
    {"pop", FORM_POP, NEED_A, "pop requires an operand", {}, 0, 0, 0},
    {"mov", FORM_MOV, NEED_AB, "mov requires two operands", {}, 0, 0, 0},
    {"lea", FORM_LEA, NEED_AB, "lea requires two operands", {}, 0, 0, 0},
    {"add", FORM_BINOP, NEED_AB, "add requires two operands", {0x01}, 1, 0, 0},
    {"sub", FORM_BINOP, NEED_AB, "sub requires two operands", {0x29}, 1, 5, 0},
    {"cmp", FORM_BINOP, NEED_AB, "cmp requires two operands", {0x39}, 1, 7, 0},
    {"and", FORM_BINOP, NEED_AB, "and requires two operands", {0x21}, 1, 4, 0},
    {"or", FORM_BINOP, NEED_AB, "or requires two operands", {0x09}, 1, 1, 0},
    {"xor", FORM_BINOP, NEED_AB, "xor requires two operands", {0x31}, 1, 6, 0},
    {"test", FORM_TEST, NEED_AB, "test requires two operands", {}, 0, 0, 0},
    {"imul", FORM_IMUL, NEED_AB, "imul requires at least two operands", {}, 0, 0, 0},
    {"idiv", FORM_UNARY, NEED_A_NO_B, "idiv requires exactly one operand", {0xF7}, 1, 7, 0xF6},
    {"call", FORM_CALL, NEED_A, "call requires a target operand", {0xE8}, 1, 2, 0},
    {"jmp", FORM_JMP, NEED_A, "jmp requires a target operand", {0xE9}, 1, 4, 0},
    // The conditional jumps are tried here (see enc_jcc_opcode).
    {"inc", FORM_UNARY, NEED_A, "inc requires an operand", {0xFF}, 1, 0, 0xFE},
    {"dec", FORM_UNARY, NEED_A, "dec requires an operand", {0xFF}, 1, 1, 0xFE},
    {"not", FORM_UNARY, NEED_A, "not requires an operand", {0xF7}, 1, 2, 0xF6},
    {"neg", FORM_UNARY, NEED_A, "neg requires an operand", {0xF7}, 1, 3, 0xF6},
    {"shl", FORM_SHIFT, NEED_AB_NO_C, "shl requires exactly two operands", {}, 0, 4, 0},
    {"shr", FORM_SHIFT, NEED_AB_NO_C, "shr requires exactly two operands", {}, 0, 5, 0},
    {"sar", FORM_SHIFT, NEED_AB_NO_C, "sar requires exactly two operands", {}, 0, 7, 0},
    {"movsd", FORM_MOVSD, NEED_AB, "movsd requires two operands", {0xF2, 0x10, 0x11}, 3, 0, 0},
    {"addsd", FORM_XMM_LOAD, NEED_AB, "addsd requires two operands", {0xF2, 0x58}, 2, 0, 0},
    {"subsd", FORM_XMM_LOAD, NEED_AB, "subsd requires two operands", {0xF2, 0x5C}, 2, 0, 0},
    {"mulsd", FORM_XMM_LOAD, NEED_AB, "mulsd requires two operands", {0xF2, 0x59}, 2, 0, 0},
    {"divsd", FORM_XMM_LOAD, NEED_AB, "divsd requires two operands", {0xF2, 0x5E}, 2, 0, 0},
    {"cvtsi2sd", FORM_CVTSI2SD, NEED_AB, "cvtsi2sd requires two operands", {}, 0, 0, 0},
    // The setcc names are tried here (see enc_setcc_opcode).
    {"leave", FORM_NO_OPERANDS, NEED_NO_AB, "leave takes no operands", {0xC9}, 1, 0, 0},
    {"cbw", FORM_NO_OPERANDS, NEED_NO_AB, "cbw takes no operands", {0x66, 0x98}, 2, 0, 0},
    {"cbtw", FORM_NO_OPERANDS, NEED_NO_AB, "cbtw takes no operands", {0x66, 0x98}, 2, 0, 0},
    {"cwde", FORM_NO_OPERANDS, NEED_NO_AB, "cwde takes no operands", {0x98}, 1, 0, 0},
    {"cdqe", FORM_NO_OPERANDS, NEED_NO_AB, "cdqe takes no operands", {0x48, 0x98}, 2, 0, 0},
    {"bswap", FORM_BSWAP, NEED_NONE, nullptr, {}, 0, 0, 0},
    {"xchg", FORM_XCHG, NEED_AB, "xchg requires two operands", {}, 0, 0, 0},
    {"cmpxchg", FORM_CMPXCHG, NEED_AB, "cmpxchg requires two operands", {}, 0, 0, 0},
    {"mul", FORM_UNARY, NEED_A, "mul requires operand", {0xF7}, 1, 4, 0xF6},
    {"div", FORM_UNARY, NEED_A, "div requires operand", {0xF7}, 1, 6, 0xF6},
    {"adc", FORM_BINOP, NEED_AB, "adc requires two operands", {0x11}, 1, 2, 0},
    {"sbb", FORM_BINOP, NEED_AB, "sbb requires two operands", {0x19}, 1, 3, 0},
    {"rol", FORM_SHIFT, NEED_AB_NO_C, "rotate requires exactly two operands", {}, 0, 0, 0},
    {"ror", FORM_SHIFT, NEED_AB_NO_C, "rotate requires exactly two operands", {}, 0, 1, 0},
    {"rcl", FORM_SHIFT, NEED_AB_NO_C, "rotate requires exactly two operands", {}, 0, 2, 0},
    {"rcr", FORM_SHIFT, NEED_AB_NO_C, "rotate requires exactly two operands", {}, 0, 3, 0},
    {"bsf", FORM_BIT_SCAN, NEED_AB_NO_C, "bsf/bsr requires exactly two operands", {0, 0xBC}, 2, 0, 0},
    {"bsr", FORM_BIT_SCAN, NEED_AB_NO_C, "bsf/bsr requires exactly two operands", {0, 0xBD}, 2, 0, 0},
    {"movzx", FORM_MOVZX, NEED_AB_NO_C, "movsx/movzx requires exactly two operands", {0, 0xB6, 0xB7}, 3, 0, 0},
    {"movsx", FORM_MOVZX, NEED_AB_NO_C, "movsx/movzx requires exactly two operands", {0, 0xBE, 0xBF}, 3, 0, 0},
    {"movsxd", FORM_MOVSXD, NEED_AB_NO_C, "movsx/movzx requires exactly two operands", {0, 0x63}, 2, 0, 0},
    {"movss", FORM_XMM_LOAD_STORE, NEED_AB, "movss requires two operands", {0xF3, 0x10, 0x11}, 3, 0, 0},
    {"addss", FORM_XMM_LOAD, NEED_AB, "addss requires two operands", {0xF3, 0x58}, 2, 0, 0},
    {"subss", FORM_XMM_LOAD, NEED_AB, "subss requires two operands", {0xF3, 0x5C}, 2, 0, 0},
    {"mulss", FORM_XMM_LOAD, NEED_AB, "mulss requires two operands", {0xF3, 0x59}, 2, 0, 0},
    {"divss", FORM_XMM_LOAD, NEED_AB, "divss requires two operands", {0xF3, 0x5E}, 2, 0, 0},
    {"minss", FORM_XMM_LOAD, NEED_AB, "minss requires two operands", {0xF3, 0x5D}, 2, 0, 0},
    {"maxss", FORM_XMM_LOAD, NEED_AB, "maxss requires two operands", {0xF3, 0x5F}, 2, 0, 0},
    {"sqrtss", FORM_XMM_LOAD, NEED_AB, "sqrtss requires two operands", {0xF3, 0x51}, 2, 0, 0},
    {"minsd", FORM_XMM_LOAD, NEED_AB, "minsd requires two operands", {0xF2, 0x5D}, 2, 0, 0},
    {"maxsd", FORM_XMM_LOAD, NEED_AB, "maxsd requires two operands", {0xF2, 0x5F}, 2, 0, 0},
    {"sqrtsd", FORM_XMM_LOAD, NEED_AB, "sqrtsd requires two operands", {0xF2, 0x51}, 2, 0, 0},
    {"cvtss2sd", FORM_XMM_LOAD, NEED_AB, "cvtss2sd requires two operands", {0xF3, 0x5A}, 2, 0, 0},
    {"cvtsd2ss", FORM_XMM_LOAD, NEED_AB, "cvtsd2ss requires two operands", {0xF2, 0x5A}, 2, 0, 0},
    {"cvttsd2si", FORM_CVT_TO_INT, NEED_AB, "cvttsd2si/cvtsd2si requires two operands", {0xF2, 0x2C}, 2, 0, 0},
    {"cvtsd2si", FORM_CVT_TO_INT, NEED_AB, "cvttsd2si/cvtsd2si requires two operands", {0xF2, 0x2D}, 2, 0, 0},
    {"movaps", FORM_XMM_LOAD_STORE, NEED_AB, "movaps/movups requires two operands", {0, 0x28, 0x29}, 3, 0, 0},
    {"movups", FORM_XMM_LOAD_STORE, NEED_AB, "movaps/movups requires two operands", {0, 0x10, 0x11}, 3, 0, 0},
    {"addps", FORM_XMM_LOAD, NEED_AB, "addps requires two operands", {0, 0x58}, 2, 0, 0},
    {"mulps", FORM_XMM_LOAD, NEED_AB, "mulps requires two operands", {0, 0x59}, 2, 0, 0},
    {"subps", FORM_XMM_LOAD, NEED_AB, "subps requires two operands", {0, 0x5C}, 2, 0, 0},
    {"divps", FORM_XMM_LOAD, NEED_AB, "divps requires two operands", {0, 0x5E}, 2, 0, 0},
    {"pand", FORM_XMM_LOAD, NEED_AB, "pand requires two operands", {0x66, 0xDB}, 2, 0, 0},
    {"por", FORM_XMM_LOAD, NEED_AB, "por requires two operands", {0x66, 0xEB}, 2, 0, 0},
    {"pxor", FORM_XMM_LOAD, NEED_AB, "pxor requires two operands", {0x66, 0xEF}, 2, 0, 0},
    {"pandn", FORM_XMM_LOAD, NEED_AB, "pandn requires two operands", {0x66, 0xDF}, 2, 0, 0},
    {"movd", FORM_MOVD, NEED_AB, "movd/movq requires two operands", {}, 0, 0, 0},
    {"movq", FORM_MOVQ, NEED_AB, "movd/movq requires two operands", {}, 0, 0, 0},
    {"mfence", FORM_NO_OPERANDS, NEED_NO_AB, "mfence takes no operands", {0x0F, 0xAE, 0xF0}, 3, 0, 0},
    {"lfence", FORM_NO_OPERANDS, NEED_NO_AB, "lfence takes no operands", {0x0F, 0xAE, 0xE8}, 3, 0, 0},
    {"sfence", FORM_NO_OPERANDS, NEED_NO_AB, "sfence takes no operands", {0x0F, 0xAE, 0xF8}, 3, 0, 0},
    {"cpuid", FORM_NO_OPERANDS, NEED_NO_AB, "cpuid takes no operands", {0x0F, 0xA2}, 2, 0, 0},
    {"rdtsc", FORM_NO_OPERANDS, NEED_NO_AB, "rdtsc takes no operands", {0x0F, 0x31}, 2, 0, 0},
    {"int3", FORM_NO_OPERANDS, NEED_NO_AB, "int3 takes no operands", {0xCC}, 1, 0, 0},
    {"pause", FORM_NO_OPERANDS, NEED_NO_AB, "pause takes no operands", {0xF3, 0x90}, 2, 0, 0},
    {"ud2", FORM_NO_OPERANDS, NEED_NO_AB, "ud2 takes no operands", {0x0F, 0x0B}, 2, 0, 0},
};

// Shared by all the conditional jump names, so it holds neither a name nor an opcode. encode_jcc
// gets the opcode by looking up the mnemonic kept in the context.
constexpr insn_row jcc_row = {"", FORM_JCC, NEED_A, "conditional jump requires a target operand", {}, 0, 0, 0};
// The setcc counterpart of jcc_row; encode_setcc repeats the lookup to get the condition's opcode
// byte.
constexpr insn_row setcc_row = {"", FORM_SETCC, NEED_A_NO_B, "setcc requires exactly one operand", {}, 0, 0, 0};

// Linear search in table order; the first match wins. The result points at static constant data or
// is null for an unknown mnemonic. The opcode found by the alias lookups is dropped here, because
// a shared row has no place for it.
const insn_row* find_row(string_view mnemonic) {
  u8 ignored;
  for (const insn_row& row : rows) {
    if (enc_sv_equal_ci(mnemonic, row.name)) return &row;
    // Dispatch order: the conditional jumps right after jmp, setcc right after cvtsi2sd.
    if (row.form == FORM_JMP && enc_jcc_opcode(mnemonic, &ignored)) return &jcc_row;
    // Reached when the scan gets to the cvtsi2sd row, so removing that row or changing its form
    // would make the setcc names unknown. The jmp row carries the conditional jumps in the same
    // way.
    if (row.form == FORM_CVTSI2SD && enc_setcc_opcode(mnemonic, &ignored)) return &setcc_row;
  }
  // Neither a row nor an alias matched; the entry point turns this into an error that quotes the
  // mnemonic.
  return nullptr;
}

// Everything one form encoder needs.
struct insn_context {
  // Error sink passed to the helpers; the functions return a comp_status as well.
  comp_status* status;
  const assembler_encoder* encoder;
  const insn_row* row;
  // The name from the statement, not row->name, which is empty for jumps on condition and setcc.
  // Both need this text to find their opcode.
  string_view mnemonic;
  // The first three operands, null when absent. The encoders test for presence through these
  // pointers.
  const asm_operand* a;
  const asm_operand* b;
  const asm_operand* c;
  // The full count from the statement. It can exceed the three pointers above, which is how a
  // fourth operand gets noticed.
  u64 operand_count;
  // Output for this one instruction. It is emptied before encoding starts, so its size while
  // encoding is the offset from the instruction's first byte.
  byte_buffer* code;
  fixup_table* fixups;
  // Source range of the whole instruction, used for errors unless a single operand can be pointed
  // at.
  text_span span;
};

// Reports an error against the whole instruction and returns it, so that callers can write "return
// fail(...)".
comp_status fail(const insn_context& x, const char* message) { return enc_error(x.status, x.encoder, x.span, message); }

// The size the instruction operates at (see enc_operation_size).
comp_status operation_size(const insn_context& x, const asm_operand* first, const asm_operand* second, u32* size) {
  return enc_operation_size(x.status, x.encoder, x.mnemonic, first, second, x.span, size);
}

// False for a null operand, which lets callers ask about the kind of an optional operand without
// checking first that it exists.
bool is_kind(const asm_operand* op, u32 kind) { return op && op->kind == kind; }
bool is_reg_or_mem(const asm_operand* op) { return is_kind(op, ASM_OPERAND_REGISTER) || is_kind(op, ASM_OPERAND_MEMORY); }

comp_status append_bytes(const insn_context& x, const u8* bytes, u64 length) {
  return byte_buffer_append(x.status, x.code, bytes, length);
}

// Length of a full-size immediate in bytes: 1, 2 or 4. A 64-bit operation gets 4 as well, because
// the processor sign-extends a 32-bit immediate there.
u32 imm_length_for(u32 size) { return size == 8 ? 1 : size == 16 ? 2 : 4; }

// A memory operand whose stated size differs from the access size is refused.
comp_status check_memory_size(const insn_context& x, const asm_operand* op, u32 access_size) {
  // Registers pass untouched, and so does memory without a size word, since the instruction itself
  // fixes how much is accessed. "addsd xmm0, [rax]" is therefore accepted, while a dword ptr there
  // is refused because addsd reads 64 bits.
  if (!is_kind(op, ASM_OPERAND_MEMORY) || op->size == 0 || op->size == access_size) return comp_status_ok(x.status);
  // Without an encoder arena, only the short message is given and no operand text is built.
  if (!x.encoder || !x.encoder->arena) return fail(x, "operand size mismatch");
  const std::string message = "operand size mismatch: " + std::string(x.mnemonic.data, x.mnemonic.length) +
                              " accesses " + std::to_string(access_size) + " bits of memory";
  // Quotes the operand with its stated size, so the message shows both the size accessed and the
  // size written.
  const std::string operand = enc_operand_text(op);
  return enc_error_named(x.status, x.encoder, x.span, message.c_str(), string_view{operand.data(), operand.size()});
}

comp_status encode_fixed(const insn_context& x) { return append_bytes(x, x.row->bytes, x.row->length); }

// ret keeps an immediate operand as the count of bytes to pop (C2 iw).
comp_status encode_ret(const insn_context& x) {
  // The plain form, one byte C3. The row's rule lets ret through without operands, so a null
  // operand is normal here.
  if (!x.a) return byte_buffer_append_u8(x.status, x.code, 0xC3);
  if (!is_kind(x.a, ASM_OPERAND_IMMEDIATE) || x.b) return fail(x, "ret takes at most one immediate operand");
  // The count is an unsigned 16-bit field, so 0 to 65535 is accepted. A negative value is refused
  // rather than wrapped into a large count.
  if (x.a->value < 0 || x.a->value > 0xFFFF)
    return enc_immediate_too_wide(x.status, x.encoder, x.span, x.a->value);
  // "ret 8" becomes C2 and a 16-bit 8. An explicit "ret 0" also takes this three-byte form, since
  // the choice depends on an operand being written and not on its value.
  KX_TRY(byte_buffer_append_u8(x.status, x.code, 0xC2));
  return byte_buffer_append_u16(x.status, x.code, static_cast<u16>(x.a->value));
}

// push/pop of a register or memory: 64-bit (no REX.W needed) or 16-bit.
comp_status encode_push_pop(const insn_context& x, bool push) {
  // Both mnemonics share the size rules and the REX handling; they differ in opcodes and in that
  // only push takes an immediate. An immediate given to pop falls through to the "unsupported"
  // message below.
  const asm_operand* a = x.a;
  const char* unsupported = push ? "unsupported push operand" : "unsupported pop operand";
  if (is_kind(a, ASM_OPERAND_IMMEDIATE) && push) {
    // "push word 5" pushes two bytes (66 prefix); any other push of an
    // immediate pushes eight.
    u32 size = a->size == 16 ? 16 : 64;
    // An unsized immediate counts as 64-bit. Sizes 8 and 32 are refused because 64-bit mode has no
    // push of that width.
    if (a->size != 0 && a->size != 16 && a->size != 64) return fail(x, "push/pop requires a 64-bit or 16-bit operand");
    // For the 64-bit push the value must survive sign extension from 32 bits, so 0x80000000 is
    // refused: it would be pushed as a negative number.
    if (!enc_imm_fits(a->value, size)) return enc_immediate_too_wide(x.status, x.encoder, x.span, a->value);
    KX_TRY(enc_emit_prefix_for_size(x.status, x.code, size));
    // Sign extension comes before the imm8 test so that a value written unsigned can still be
    // short. "push word 0xFFFF" reads as -1 in 16 bits, fits a byte, and is encoded as 66 6A FF.
    bool short_form = enc_int8(enc_sign_extend_imm(a->value, size));
    KX_TRY(byte_buffer_append_u8(x.status, x.code, short_form ? 0x6A : 0x68));
    // The length must agree with the opcode just written: one byte after 6A, and after 68 two
    // bytes with the 66 prefix or four without it.
    return enc_emit_imm(x.status, x.code, a->value, short_form ? 1 : size == 16 ? 2 : 4);
  }
  if (!is_reg_or_mem(a)) return fail(x, unsupported);
  if (is_kind(a, ASM_OPERAND_REGISTER) && !enc_is_gpr(a->register_id))
    return fail(x, "expected general-purpose register or memory operand");
  // Unsized memory defaults to 64 bits here, unlike in the encoders that go through
  // operation_size, which refuse it. "push [rax]" is therefore accepted.
  u32 size = a->size == 0 ? 64 : a->size;
  if (size != 64 && size != 16) return fail(x, "push/pop requires a 64-bit or 16-bit operand");
  // The 66 prefix has to precede any REX byte, because a REX that is not directly before the
  // opcode is ignored by the processor.
  KX_TRY(enc_emit_prefix_for_size(x.status, x.code, size));
  if (is_kind(a, ASM_OPERAND_REGISTER)) {
    enc_reg_info r = enc_operand_reg(a);
    // Only REX.B can be needed, to reach r8 to r15; the operation is 64-bit by default. "push r9"
    // has index 9, so it becomes 41 51: REX.B for the high bit and 50 plus the low three bits.
    KX_TRY(enc_emit_rex(x.status, x.code, false, false, false, (r.index >> 3) & 1, false));
    return byte_buffer_append_u8(x.status, x.code, static_cast<u8>((push ? 0x50 : 0x58) + (r.index & 7)));
  }
  enc_rm rm;
  KX_TRY(enc_build_rm(x.status, x.encoder, a, &rm, x.span));
  // size16 stays 0 because the 66 prefix is already in the buffer, and setting it would ask for a
  // second one. rex_w stays 0 because the stack operation is 64-bit without it.
  enc_rm_form form{};
  // The group digit: push is FF /6 and pop is 8F /0.
  form.reg = push ? 6 : 0;
  form.opcode[0] = push ? 0xFF : 0x8F;
  form.opcode_length = 1;
  return enc_emit_rm_form(x.status, x.encoder, &form, &rm, x.code, x.fixups, x.span);
}

// Picks among the three arithmetic shapes from one table opcode. Taking sub with 29 in the row: 28
// is the byte form, 2B has the register as destination, and 2A is the byte form of that; an
// immediate uses the row's digit instead.
comp_status encode_binop(const insn_context& x) {
  u32 size = 0;
  KX_TRY(operation_size(x, x.a, x.b, &size));
  u8 opcode = x.row->bytes[0];
  // In this family the byte opcode is one below the wide one. The adjustment comes before the plus
  // 2 for register from memory, so both corrections combine.
  if (size == 8) opcode = static_cast<u8>(opcode - 1);
  // Handled before the same-size checks, which compare registers and memory; an immediate is
  // checked against the operation size instead.
  if (is_reg_or_mem(x.a) && is_kind(x.b, ASM_OPERAND_IMMEDIATE))
    return enc_encode_group_imm(x.status, x.encoder, x.a, size, x.row->digit, x.b->value, x.code, x.fixups, x.span);
  if (is_reg_or_mem(x.a) && is_kind(x.b, ASM_OPERAND_REGISTER)) {
    KX_TRY(enc_check_same_size(x.status, x.encoder, x.a, x.b, x.span));
    return enc_encode_rm_r(x.status, x.encoder, x.a, x.b, size, opcode, x.code, x.fixups, x.span);
  }
  // Only a memory source reaches this point. A register pair was already taken by the branch
  // above, so two registers are encoded with the second operand in the reg field.
  if (is_kind(x.a, ASM_OPERAND_REGISTER) && is_kind(x.b, ASM_OPERAND_MEMORY)) {
    KX_TRY(enc_check_same_size(x.status, x.encoder, x.a, x.b, x.span));
    return enc_encode_r_rm(x.status, x.encoder, x.a, x.b, size, static_cast<u8>(opcode + 2), x.code, x.fixups, x.span);
  }
  return fail(x, "unsupported arithmetic operand combination");
}

// Like the arithmetic forms, but test has no short immediate and no opcode with the directions
// reversed, so those two cases are treated differently.
comp_status encode_test(const insn_context& x) {
  u32 size = 0;
  KX_TRY(operation_size(x, x.a, x.b, &size));
  if (is_reg_or_mem(x.a) && is_kind(x.b, ASM_OPERAND_IMMEDIATE)) {
    // Checked before anything is emitted. In a 64-bit test the immediate is a sign-extended 32-bit
    // value, so larger constants are refused.
    if (!enc_imm_fits(x.b->value, size)) return enc_immediate_too_wide(x.status, x.encoder, x.span, x.b->value);
    enc_rm rm;
    KX_TRY(enc_build_rm_gpr(x.status, x.encoder, x.a, &rm, x.span));
    enc_rm_form form{};
    // form.reg keeps its zero from the initializer, which is the digit test needs in group F6/F7.
    form.size16 = size == 16;
    form.rex_w = size == 64;
    form.opcode[0] = size == 8 ? 0xF6 : 0xF7;
    form.opcode_length = 1;
    // Must be set before the form is emitted: a RIP-relative displacement counts from the end of
    // the instruction, so the fixup has to allow for the immediate that follows. The immediate is
    // full size even for small values.
    form.imm_length = imm_length_for(size);
    KX_TRY(enc_emit_rm_form(x.status, x.encoder, &form, &rm, x.code, x.fixups, x.span));
    return enc_emit_imm(x.status, x.code, x.b->value, form.imm_length);
  }
  u8 opcode = size == 8 ? 0x84 : 0x85;
  if (is_reg_or_mem(x.a) && is_kind(x.b, ASM_OPERAND_REGISTER)) {
    KX_TRY(enc_check_same_size(x.status, x.encoder, x.a, x.b, x.span));
    return enc_encode_rm_r(x.status, x.encoder, x.a, x.b, size, opcode, x.code, x.fixups, x.span);
  }
  if (is_kind(x.a, ASM_OPERAND_REGISTER) && is_kind(x.b, ASM_OPERAND_MEMORY)) {
    KX_TRY(enc_check_same_size(x.status, x.encoder, x.a, x.b, x.span));
    // The operands are passed swapped. test only sets flags from a bitwise AND, so the order does
    // not affect the result, and the memory operand can take the r/m place: "test eax, [rbx]"
    // becomes 85 03.
    return enc_encode_rm_r(x.status, x.encoder, x.b, x.a, size, opcode, x.code, x.fixups, x.span);
  }
  return fail(x, "unsupported test operand combination");
}

// Encodes inc, dec, not, neg, mul, div and idiv. With a single operand nothing else can supply the
// width, so memory without a size word is refused by operation_size.
comp_status encode_unary(const insn_context& x) {
  u32 size = 0;
  KX_TRY(operation_size(x, x.a, nullptr, &size));
  enc_rm rm;
  KX_TRY(enc_build_rm_gpr(x.status, x.encoder, x.a, &rm, x.span));
  enc_rm_form form{};
  form.size16 = size == 16;
  form.rex_w = size == 64;
  form.reg = x.row->digit;
  // A byte operation has its own opcode instead of a prefix. "neg al" uses F6 /3, "neg eax" uses
  // F7 /3.
  form.opcode[0] = size == 8 ? x.row->byte_opcode : x.row->bytes[0];
  form.opcode_length = 1;
  return enc_emit_rm_form(x.status, x.encoder, &form, &rm, x.code, x.fixups, x.span);
}

// Shifts and rotates by a constant or by cl. All share the same opcodes and are told apart by the
// row's digit.
comp_status encode_shift(const insn_context& x) {
  u32 size = 0;
  // The count is deliberately left out of the size decision: cl is 8 bits wide and says nothing
  // about the destination. "shl [rax], cl" is refused as unsized.
  KX_TRY(operation_size(x, x.a, nullptr, &size));
  bool immediate = is_kind(x.b, ASM_OPERAND_IMMEDIATE);
  if (immediate) {
    // The count is one byte, read as signed or unsigned, so -128 to 255 is accepted. It is written
    // as given and not reduced to the operand's width.
    if (!enc_imm_fits(x.b->value, 8)) return enc_immediate_too_wide(x.status, x.encoder, x.span, x.b->value);
  } else if (is_kind(x.b, ASM_OPERAND_REGISTER)) {
    // Identity and width are both tested, because cx, ecx and rcx are not valid counts. The
    // high_byte test rules out ch.
    if (x.b->register_id != ASM_REG_RCX || x.b->size != 8 || x.b->high_byte)
      return fail(x, "shift count must be an immediate or cl");
  } else {
    return fail(x, "shift requires destination and immediate or cl count");
  }
  enc_rm rm;
  KX_TRY(enc_build_rm_gpr(x.status, x.encoder, x.a, &rm, x.span));
  enc_rm_form form{};
  form.size16 = size == 16;
  form.rex_w = size == 64;
  form.reg = x.row->digit;
  form.opcode_length = 1;
  if (immediate) {
    // Used for every constant, including 1, so "shl eax, 1" becomes C1 E0 01.
    form.opcode[0] = size == 8 ? 0xC0 : 0xC1;
    form.imm_length = 1;
  } else {
    // The cl count is implied by the opcode, so nothing follows the r/m and imm_length stays 0.
    form.opcode[0] = size == 8 ? 0xD2 : 0xD3;
  }
  comp_status s = enc_emit_rm_form(x.status, x.encoder, &form, &rm, x.code, x.fixups, x.span);
  // Returns both on failure and when the count is cl; only a successful constant form goes on to
  // append its byte.
  if (!comp_status_is_ok(&s) || !immediate) return s;
  return enc_emit_imm(x.status, x.code, x.b->value, 1);
}

// Covers three shapes: register by r/m, register by constant, and r/m by constant into a register.
// The destination goes in the ModRM reg field in each of them, so it has to be a general register.
comp_status encode_imul(const insn_context& x) {
  if (!enc_operand_is_gpr(x.a)) return fail(x, "imul requires a general-purpose register destination");
  u32 size = enc_infer_size(x.a, x.b, 64);
  // The two- and three-operand forms have no byte version. It also means no byte register can take
  // part, so the REX and high-byte flags of the form need not be set.
  if (size == 8) return fail(x, "imul requires a 16-, 32- or 64-bit destination");
  enc_reg_info reg = enc_operand_reg(x.a);
  enc_rm_form form{};
  form.size16 = size == 16;
  form.rex_w = size == 64;
  form.reg = reg.index;
  form.opcode_length = 1;
  const asm_operand* source = nullptr;
  const asm_operand* immediate = nullptr;
  // Tested first so that a third operand of the wrong kind is reported rather than silently
  // dropped by the two-operand branches.
  if (x.c && !is_kind(x.c, ASM_OPERAND_IMMEDIATE)) return fail(x, "imul third operand must be an immediate");
  if (is_kind(x.c, ASM_OPERAND_IMMEDIATE)) {
    if (!is_reg_or_mem(x.b)) return fail(x, "imul third operand requires register or memory second operand");
    source = x.b;
    immediate = x.c;
  } else if (is_kind(x.b, ASM_OPERAND_IMMEDIATE)) {
    // The two-operand constant form is shorthand: the destination doubles as the source. "imul
    // rax, 10" is encoded as rax times 10 into rax, giving 48 6B C0 0A.
    source = x.a;
    immediate = x.b;
  } else if (is_reg_or_mem(x.b)) {
    source = x.b;
  } else {
    return fail(x, "imul requires a register, memory, or immediate source operand");
  }
  // The size was inferred from the operands, so a source of another stated width has to be refused
  // before encoding.
  KX_TRY(enc_check_same_size(x.status, x.encoder, x.a, source, x.span));
  enc_rm rm;
  KX_TRY(enc_build_rm_gpr(x.status, x.encoder, source, &rm, x.span));
  if (!immediate) {
    // Without a constant the opcode is two bytes, 0F AF; the constant forms below use one.
    form.opcode[0] = 0x0F;
    form.opcode[1] = 0xAF;
    form.opcode_length = 2;
    return enc_emit_rm_form(x.status, x.encoder, &form, &rm, x.code, x.fixups, x.span);
  }
  if (!enc_imm_fits(immediate->value, size))
    return enc_immediate_too_wide(x.status, x.encoder, x.span, immediate->value);
  // Tests the value as the processor will see it at this width. "imul ax, bx, 0xFFFF" multiplies
  // by -1, so it takes 6B with the single byte FF.
  bool short_form = enc_int8(enc_sign_extend_imm(immediate->value, size));
  form.opcode[0] = short_form ? 0x6B : 0x69;
  // Has to match the opcode chosen above, and has to be known before the r/m is emitted so that a
  // RIP-relative source is measured from the instruction's end.
  form.imm_length = short_form ? 1 : imm_length_for(size);
  KX_TRY(enc_emit_rm_form(x.status, x.encoder, &form, &rm, x.code, x.fixups, x.span));
  return enc_emit_imm(x.status, x.code, immediate->value, form.imm_length);
}

// A label gives a direct relative transfer with a fixup; a register or memory operand gives an
// indirect one through FF. A direct target uses a 32-bit displacement whatever the distance, so
// its length is fixed at five bytes.
comp_status encode_call_or_jmp(const insn_context& x, bool call) {
  const char* refusal = call ? "call requires label or r/m64 target" : "jmp requires label or r/m64 target";
  if (is_kind(x.a, ASM_OPERAND_SYMBOL)) {
    KX_TRY(byte_buffer_append_u8(x.status, x.code, call ? 0xE8 : 0xE9));
    // Taken after the opcode and before the placeholder, so the fixup names the first byte of the
    // displacement: offset 1 here.
    u64 offset = x.code->size;
    // Four zero bytes hold the place until the fixup for the label is resolved.
    KX_TRY(byte_buffer_append_u32(x.status, x.code, 0));
    return enc_add_fixup(x.status, x.fixups, ASM_FIXUP_REL32, offset, x.a->name, 0, x.span);
  }
  if (!is_reg_or_mem(x.a)) return fail(x, refusal);
  // An indirect target is always a 64-bit register or memory operand.
  if (is_kind(x.a, ASM_OPERAND_REGISTER) && (!enc_is_gpr(x.a->register_id) || x.a->size != 64)) return fail(x, refusal);
  // Memory without a size word is accepted because only 64 bits are possible.
  if (is_kind(x.a, ASM_OPERAND_MEMORY) && x.a->size != 0 && x.a->size != 64) return fail(x, refusal);
  enc_rm rm;
  KX_TRY(enc_build_rm(x.status, x.encoder, x.a, &rm, x.span));
  enc_rm_form form{};
  // The group digit in FF: /2 calls and /4 jumps. REX.W is left off, as near indirect branches are
  // 64-bit by default. "jmp [rax]" becomes FF 20.
  form.reg = call ? 2 : 4;
  form.opcode[0] = 0xFF;
  form.opcode_length = 1;
  return enc_emit_rm_form(x.status, x.encoder, &form, &rm, x.code, x.fixups, x.span);
}

// Encodes the near form 0F 8x with a 32-bit displacement, six bytes in all; the two-byte short
// form is not chosen even for close labels.
comp_status encode_jcc(const insn_context& x) {
  u8 opcode;
  if (!enc_jcc_opcode(x.mnemonic, &opcode)) return fail(x, "unknown conditional jump mnemonic");
  if (!is_kind(x.a, ASM_OPERAND_SYMBOL)) return fail(x, "conditional jumps require a label operand");
  const u8 bytes[2] = {0x0F, opcode};
  KX_TRY(append_bytes(x, bytes, 2));
  // Offset 2, just behind the two opcode bytes, where the displacement starts.
  u64 offset = x.code->size;
  KX_TRY(byte_buffer_append_u32(x.status, x.code, 0));
  return enc_add_fixup(x.status, x.fixups, ASM_FIXUP_REL32, offset, x.a->name, 0, x.span);
}

comp_status encode_setcc(const insn_context& x) {
  u8 opcode = 0;
  // The result needs no test: setcc_row is returned only after this same lookup succeeded for this
  // mnemonic.
  enc_setcc_opcode(x.mnemonic, &opcode);
  // Only general registers are measured here. An xmm register passes this test and is refused by
  // enc_build_rm_gpr further down.
  if (is_kind(x.a, ASM_OPERAND_REGISTER) && enc_is_gpr(x.a->register_id) && x.a->size != 8)
    return fail(x, "setcc requires an 8-bit register or memory operand");
  if (is_kind(x.a, ASM_OPERAND_MEMORY) && x.a->size != 0 && x.a->size != 8)
    return fail(x, "setcc requires an 8-bit register or memory operand");
  enc_rm rm;
  KX_TRY(enc_build_rm_gpr(x.status, x.encoder, x.a, &rm, x.span));
  enc_rm_form form{};
  // The reg field is left at 0, since the condition sits in the second opcode byte: "sete al"
  // becomes 0F 94 C0.
  form.opcode[0] = 0x0F;
  form.opcode[1] = opcode;
  form.opcode_length = 2;
  return enc_emit_rm_form(x.status, x.encoder, &form, &rm, x.code, x.fixups, x.span);
}

// The row's rule checks nothing, so a missing operand is caught by the first kind test. There is
// no 16-bit form, as the instruction's result is undefined at that width.
comp_status encode_bswap(const insn_context& x) {
  if (!is_kind(x.a, ASM_OPERAND_REGISTER)) return fail(x, "bswap requires register");
  if (!enc_is_gpr(x.a->register_id) || (x.a->size != 32 && x.a->size != 64))
    return fail(x, "bswap requires 32-bit or 64-bit register");
  enc_reg_info r = enc_operand_reg(x.a);
  KX_TRY(enc_emit_rex(x.status, x.code, x.a->size == 64, false, false, (r.index >> 3) & 1, false));
  // The register is part of the opcode byte and there is no ModRM. "bswap r9" becomes 49 0F C9,
  // with REX.B carrying the fourth bit of index 9.
  const u8 bytes[2] = {0x0F, static_cast<u8>(0xC8 + (r.index & 7))};
  return append_bytes(x, bytes, 2);
}

comp_status encode_xchg(const insn_context& x) {
  if (!is_kind(x.a, ASM_OPERAND_REGISTER) || !is_kind(x.b, ASM_OPERAND_REGISTER))
    return fail(x, "xchg currently supports reg,reg only");
  if (!enc_is_gpr(x.a->register_id) || !enc_is_gpr(x.b->register_id))
    return fail(x, "expected general-purpose register operand");
  // After this check, the size of the first operand stands for both.
  KX_TRY(enc_check_same_size(x.status, x.encoder, x.a, x.b, x.span));
  enc_reg_info ra = enc_operand_reg(x.a);
  enc_reg_info rb = enc_operand_reg(x.b);
  u32 size = x.a->size;
  // Emitted here for both forms below, ahead of any REX byte.
  KX_TRY(enc_emit_prefix_for_size(x.status, x.code, size));
  // The one-byte form 90+r with the accumulator; "xchg eax, eax" must still
  // zero the upper half, which 90 (nop) would not do, so it takes the long form.
  bool a_acc = ra.index == 0 && !ra.high_byte;
  bool b_acc = rb.index == 0 && !rb.high_byte;
  // Byte registers have no one-byte form, and the 32-bit eax pair is excluded for the reason
  // above. The 16- and 64-bit accumulator pairs may use it, because there a nop leaves the same
  // result as the exchange.
  if (size != 8 && (a_acc || b_acc) && !(size == 32 && a_acc && b_acc)) {
    // The opcode names only the register that is not the accumulator. "xchg rax, r9" and "xchg r9,
    // rax" both become 49 91.
    const enc_reg_info& other = a_acc ? rb : ra;
    KX_TRY(enc_emit_rex(x.status, x.code, size == 64, false, false, (other.index >> 3) & 1, false));
    return byte_buffer_append_u8(x.status, x.code, static_cast<u8>(0x90 + (other.index & 7)));
  }
  // 87 /r with A in the reg field and B in the r/m, the form that
  // disassemblers print back in the written operand order.
  KX_TRY(enc_emit_rex_checked(x.status, x.encoder, x.code, size == 64, (ra.index >> 3) & 1, false, (rb.index >> 3) & 1,
                              ra.needs_rex || rb.needs_rex, ra.high_byte || rb.high_byte, x.span));
  // C0 sets mod to 3, register direct. "xchg rcx, rdx" has indexes 1 and 2, so the last byte is C0
  // + 08 + 02 = CA, after 48 87.
  const u8 bytes[2] = {static_cast<u8>(size == 8 ? 0x86 : 0x87),
                       static_cast<u8>(0xC0 | ((ra.index & 7) << 3) | (rb.index & 7))};
  return append_bytes(x, bytes, 2);
}

// The second operand is the new value and goes in the reg field. The comparison with the
// accumulator is implied by the instruction and does not appear among the operands.
comp_status encode_cmpxchg(const insn_context& x) {
  if (!is_reg_or_mem(x.a) || !is_kind(x.b, ASM_OPERAND_REGISTER))
    return fail(x, "unsupported arithmetic operand combination");
  KX_TRY(enc_check_same_size(x.status, x.encoder, x.a, x.b, x.span));
  enc_reg_info reg = enc_operand_reg(x.b);
  if (!reg.ok || !enc_is_gpr(x.b->register_id)) return fail(x, "expected general-purpose register source");
  u32 size = enc_infer_size(x.a, x.b, 64);
  enc_rm rm;
  KX_TRY(enc_build_rm_gpr(x.status, x.encoder, x.a, &rm, x.span));
  enc_rm_form form{};
  form.size16 = size == 16;
  form.rex_w = size == 64;
  form.reg = reg.index;
  // These flags matter for byte registers: sil needs a REX prefix to be reachable, while ah cannot
  // be used with one, so the emitter must know about both.
  form.reg_needs_rex = reg.needs_rex;
  form.reg_high_byte = reg.high_byte;
  form.opcode[0] = 0x0F;
  form.opcode[1] = size == 8 ? 0xB0 : 0xB1;
  form.opcode_length = 2;
  return enc_emit_rm_form(x.status, x.encoder, &form, &rm, x.code, x.fixups, x.span);
}

// Register-from-r/m forms with a general register destination: movzx, movsx,
// movsxd, bsf, bsr and the conversions to integer.
comp_status encode_reg_from_rm(const insn_context& x) {
  if (!enc_operand_is_gpr(x.a)) return fail(x, "expected general-purpose register destination");
  if (!is_reg_or_mem(x.b)) return fail(x, "unsupported arithmetic operand combination");
  enc_reg_info reg = enc_operand_reg(x.a);
  // This is the destination width, which alone sets the 66 prefix and REX.W at the end. The source
  // width only affects the checks and, for movzx and movsx, the opcode.
  u32 size = x.a->size;
  u32 source_size = x.b->size;
  enc_rm_form form{};
  enc_rm rm;
  // Holds the result of building the r/m in whichever case runs, so that one test after the switch
  // covers them all.
  comp_status s;
  switch (x.row->form) {
    case FORM_CVT_TO_INT:
      if (size != 32 && size != 64) return fail(x, "conversion requires a 32-bit or 64-bit destination register");
      // Both conversions read a scalar double, so stated memory must be 64 bits even when the
      // destination is eax.
      KX_TRY(check_memory_size(x, x.b, 64));
      s = enc_build_rm_xmm(x.status, x.encoder, x.b, &rm, x.span);
      form.mandatory_prefix = x.row->bytes[0];
      form.opcode[0] = 0x0F;
      form.opcode[1] = x.row->bytes[1];
      form.opcode_length = 2;
      break;
    case FORM_MOVZX: {
      // A 16-bit destination takes a byte only: that is the size of a
      // memory source nothing else sizes (`movzx dx, [rax]`).
      if (size == 16 && is_kind(x.b, ASM_OPERAND_MEMORY) && x.b->size == 0) source_size = 8;
      else KX_TRY(operation_size(x, x.b, nullptr, &source_size));
      // A 32-bit source is refused here; sign extension from 32 bits is movsxd, which has its own
      // form.
      if (source_size != 8 && source_size != 16) return fail(x, "movsx/movzx requires an 8-bit or 16-bit source");
      // Refuses equal widths too, such as "movzx ax, bx", since nothing would be extended.
      if (size <= source_size) return fail(x, "movsx/movzx destination must be wider than the source");
      s = enc_build_rm_gpr(x.status, x.encoder, x.b, &rm, x.span);
      form.opcode[0] = 0x0F;
      // These rows keep the opcode for a byte source in bytes[1] and for a word source in
      // bytes[2]: B6 and B7 for movzx.
      form.opcode[1] = source_size == 8 ? x.row->bytes[1] : x.row->bytes[2];
      form.opcode_length = 2;
      break;
    }
    case FORM_MOVSXD:
      // Unsized memory is accepted and read as 32 bits, the only source width this form supports.
      if (size != 64 || (source_size != 0 && source_size != 32))
        return fail(x, "movsxd requires a 64-bit destination and a 32-bit source");
      s = enc_build_rm_gpr(x.status, x.encoder, x.b, &rm, x.span);
      form.opcode[0] = x.row->bytes[1];
      form.opcode_length = 1;
      break;
    default:  // bsf, bsr
      if (size == 8) return fail(x, "bsf/bsr requires a 16-, 32- or 64-bit destination");
      // Source and destination share one width. Memory without a size word takes that of the
      // destination.
      KX_TRY(enc_check_same_size(x.status, x.encoder, x.a, x.b, x.span));
      s = enc_build_rm_gpr(x.status, x.encoder, x.b, &rm, x.span);
      form.opcode[0] = 0x0F;
      form.opcode[1] = x.row->bytes[1];
      form.opcode_length = 2;
      break;
  }
  // rm is filled only when building it succeeded, so this test must come before it is used below.
  if (!comp_status_is_ok(&s)) return s;
  form.size16 = size == 16;
  form.rex_w = size == 64;
  form.reg = reg.index;
  form.reg_needs_rex = reg.needs_rex;
  form.reg_high_byte = reg.high_byte;
  return enc_emit_rm_form(x.status, x.encoder, &form, &rm, x.code, x.fixups, x.span);
}

// SSE forms: `xmm_operand` goes into the reg field, `rm_operand` (an xmm
// register or memory) into the r/m. Never REX.W, never a forced REX.
// Memory access size of an SSE form by its mandatory prefix: F3 scalar
// single (32), F2 scalar double (64), none or 66 a whole register (128).
u32 sse_access_size(u8 prefix) { return prefix == 0xF3 ? 32 : prefix == 0xF2 ? 64 : 128; }

// Shared by loads, arithmetic and stores; the caller decides which operand goes where. An
// access_size of 0 means the width follows from the prefix.
comp_status encode_sse(const insn_context& x, const asm_operand* xmm_operand, const asm_operand* rm_operand,
                       u8 prefix, u8 opcode, const char* xmm_message, u32 access_size = 0) {
  if (!enc_operand_is_xmm(xmm_operand)) return fail(x, xmm_message);
  // Only memory is measured. Alignment, which movaps demands at run time, is not something the
  // operand can show here.
  KX_TRY(check_memory_size(x, rm_operand, access_size ? access_size : sse_access_size(prefix)));
  enc_rm rm;
  KX_TRY(enc_build_rm_xmm(x.status, x.encoder, rm_operand, &rm, x.span));
  enc_rm_form form{};
  form.mandatory_prefix = prefix;
  form.reg = enc_operand_reg(xmm_operand).index;
  form.opcode[0] = 0x0F;
  form.opcode[1] = opcode;
  form.opcode_length = 2;
  return enc_emit_rm_form(x.status, x.encoder, &form, &rm, x.code, x.fixups, x.span);
}

// The destination is the xmm register in the reg field and the source is the r/m.
comp_status encode_xmm_load(const insn_context& x) {
  return encode_sse(x, x.a, x.b, x.row->bytes[0], x.row->bytes[1], "expected xmm destination register");
}

// The operands swap places for a store, because the reg field holds the xmm register in both
// directions. It reads bytes[2], which only the movss, movsd, movaps and movups rows fill in.
comp_status encode_xmm_store(const insn_context& x) {
  return encode_sse(x, x.b, x.a, x.row->bytes[0], x.row->bytes[2], "expected xmm source register");
}

// The source is an integer, so its width matters: memory without a size word is refused, since 32
// and 64 bits would give different instructions.
comp_status encode_cvtsi2sd(const insn_context& x) {
  if (!enc_operand_is_xmm(x.a)) return fail(x, "cvtsi2sd requires an xmm destination register");
  if (!(enc_operand_is_gpr(x.b) || is_kind(x.b, ASM_OPERAND_MEMORY)))
    return fail(x, "cvtsi2sd requires a register or memory integer source");
  u32 size = 0;
  KX_TRY(operation_size(x, x.b, nullptr, &size));
  if (size != 32 && size != 64) return fail(x, "cvtsi2sd requires a register or memory integer source");
  enc_rm rm;
  KX_TRY(enc_build_rm(x.status, x.encoder, x.b, &rm, x.span));
  enc_rm_form form{};
  form.mandatory_prefix = 0xF2;
  // REX.W describes the integer source and not the double result. "cvtsi2sd xmm0, rax" becomes F2
  // 48 0F 2A C0.
  form.rex_w = size == 64;
  form.reg = enc_operand_reg(x.a).index;
  form.opcode[0] = 0x0F;
  form.opcode[1] = 0x2A;
  form.opcode_length = 2;
  return enc_emit_rm_form(x.status, x.encoder, &form, &rm, x.code, x.fixups, x.span);
}

// 66 [REX.W] 0F 6E/7E between an xmm register and a general register or memory.
comp_status encode_xmm_gpr_move(const insn_context& x, const asm_operand* xmm_operand, const asm_operand* other,
                                u8 opcode, u32 size, const char* xmm_message) {
  if (!enc_operand_is_xmm(xmm_operand)) return fail(x, xmm_message);
  KX_TRY(check_memory_size(x, other, size));
  enc_rm rm;
  // Requires a general register when the operand is a register, so a move between two xmm
  // registers is refused in this form.
  KX_TRY(enc_build_rm_gpr(x.status, x.encoder, other, &rm, x.span));
  enc_rm_form form{};
  form.mandatory_prefix = 0x66;
  form.rex_w = size == 64;
  form.reg = enc_operand_reg(xmm_operand).index;
  form.opcode[0] = 0x0F;
  form.opcode[1] = opcode;
  form.opcode_length = 2;
  return enc_emit_rm_form(x.status, x.encoder, &form, &rm, x.code, x.fixups, x.span);
}

bool is_simd_register(const asm_operand* op) { return is_kind(op, ASM_OPERAND_REGISTER) && enc_is_simd_reg(op->register_id); }

// The direction follows from which side is the SIMD register. The default width of 32 bits applies
// to memory; a 64-bit general register widens the move through REX.W.
comp_status encode_movd(const insn_context& x) {
  bool load = is_simd_register(x.a);
  const asm_operand* other = load ? x.b : x.a;
  u32 size = 32;
  if (is_kind(other, ASM_OPERAND_REGISTER) && enc_is_gpr(other->register_id)) {
    if (other->size != 32 && other->size != 64) return fail(x, "movd requires a 32-bit or 64-bit general-purpose register");
    size = other->size;
  }
  if (load) return encode_xmm_gpr_move(x, x.a, x.b, 0x6E, size, "expected xmm destination register");
  return encode_xmm_gpr_move(x, x.b, x.a, 0x7E, size, "expected xmm source register");
}

// movq: F3 0F 7E loads from an xmm register or memory; with a general
// register it is the 64-bit movd form; a memory destination takes 66 0F D6.
comp_status encode_movq(const insn_context& x) {
  if (enc_operand_is_gpr(x.a) || enc_operand_is_gpr(x.b)) {
    // With two general registers this picks the first, and the call below then refuses the second
    // for not being an xmm register.
    const asm_operand* gpr = enc_operand_is_gpr(x.a) ? x.a : x.b;
    if (gpr->size != 64) return fail(x, "movq requires a 64-bit general-purpose register");
    if (gpr == x.b) return encode_xmm_gpr_move(x, x.a, x.b, 0x6E, 64, "expected xmm destination register");
    return encode_xmm_gpr_move(x, x.b, x.a, 0x7E, 64, "expected xmm source register");
  }
  // The explicit 64 is needed because the prefix rule would give 128 for 66 here, and 32 for F3 in
  // the load below.
  if (is_kind(x.a, ASM_OPERAND_MEMORY)) return encode_sse(x, x.b, x.a, 0x66, 0xD6, "expected xmm source register", 64);
  return encode_sse(x, x.a, x.b, 0xF3, 0x7E, "expected xmm destination register", 64);
}

// The most operands a form can use. A new form falls into the default of two, so one that takes a
// different number needs a case here.
u64 max_operands(insn_form form) {
  switch (form) {
    case FORM_NO_OPERANDS: return 0;
    case FORM_RET:
    case FORM_PUSH:
    case FORM_POP:
    case FORM_CALL:
    case FORM_JMP:
    case FORM_JCC:
    case FORM_UNARY:
    case FORM_SETCC:
    case FORM_BSWAP: return 1;
    case FORM_IMUL: return 3;
    default: return 2;
  }
}

// Runs the row's rule first, so that too few operands get the message written for that mnemonic,
// and then applies the general upper limit.
comp_status check_operand_count(const insn_context& x) {
  bool ok = true;
  switch (x.row->rule) {
    case NEED_NONE: break;
    case NEED_A: ok = x.a != nullptr; break;
    case NEED_A_NO_B: ok = x.a && !x.b; break;
    case NEED_AB: ok = x.a && x.b; break;
    case NEED_AB_NO_C: ok = x.a && x.b && !x.c; break;
    case NEED_NO_AB: ok = !x.a && !x.b; break;
  }
  if (!ok) return fail(x, x.row->count_message);
  // Operands beyond those a form reads are refused rather than ignored:
  // "mul rax, rbx" must not quietly assemble as "mul rax".
  if (x.operand_count > max_operands(x.row->form)) return fail(x, "too many operands for instruction");
  return comp_status_ok(x.status);
}

// Refused for every instruction alike: an immediate in the first place of
// two or more operands, and a second operand in memory beside a first.
comp_status check_operand_places(const insn_context& x) {
  auto refuse = [&x](const asm_operand* op, const char* message) {
    if (op->written.length == 0) return fail(x, message);
    return enc_error_named(x.status, x.encoder, op->span, message, op->written);
  };
  // The test for a second operand keeps "push 5" and "ret 8" valid, where the lone immediate is
  // the operand.
  if (x.b && is_kind(x.a, ASM_OPERAND_IMMEDIATE)) return refuse(x.a, "an immediate cannot be the first operand");
  if (is_kind(x.a, ASM_OPERAND_MEMORY) && is_kind(x.b, ASM_OPERAND_MEMORY))
    return refuse(x.b, "only one operand can be in memory");
  return comp_status_ok(x.status);
}

// Relies on the ymm register ids forming one unbroken range.
bool is_ymm(const asm_operand* op) {
  return is_kind(op, ASM_OPERAND_REGISTER) && op->register_id >= ASM_REG_YMM0 && op->register_id <= ASM_REG_YMM15;
}

// One spelling of a condition and the second opcode byte, after 0F, that it stands for.
struct alias {
  const char* name;
  u8 opcode;
};

// Synonyms repeat the same byte, as je and jz both test the zero flag. Signed conditions use l and
// g, unsigned ones b and a, so "jl" and "jb" are different jumps.
constexpr alias jcc_aliases[] = {
    {"je", 0x84},  {"jz", 0x84},   {"jne", 0x85}, {"jnz", 0x85},  {"jl", 0x8C},  {"jnge", 0x8C},
    {"jle", 0x8E}, {"jng", 0x8E},  {"jg", 0x8F},  {"jnle", 0x8F}, {"jge", 0x8D}, {"jnl", 0x8D},
    {"jb", 0x82},  {"jc", 0x82},   {"jnae", 0x82}, {"jbe", 0x86}, {"jna", 0x86}, {"ja", 0x87},
    {"jnbe", 0x87}, {"jae", 0x83}, {"jnb", 0x83}, {"jnc", 0x83},
};

// The same condition codes as the jumps, offset by 10 hex: sete is 94 where je is 84.
constexpr alias setcc_aliases[] = {
    {"seto", 0x90},   {"setno", 0x91},  {"setb", 0x92},   {"setc", 0x92},   {"setnae", 0x92}, {"setae", 0x93},
    {"setnb", 0x93},  {"setnc", 0x93},  {"sete", 0x94},   {"setz", 0x94},   {"setne", 0x95},  {"setnz", 0x95},
    {"setbe", 0x96},  {"setna", 0x96},  {"seta", 0x97},   {"setnbe", 0x97}, {"sets", 0x98},   {"setns", 0x99},
    {"setp", 0x9A},   {"setpe", 0x9A},  {"setnp", 0x9B},  {"setpo", 0x9B},  {"setl", 0x9C},   {"setnge", 0x9C},
    {"setge", 0x9D},  {"setnl", 0x9D},  {"setle", 0x9E},  {"setng", 0x9E},  {"setg", 0x9F},   {"setnle", 0x9F},
};

// The array size is deduced from the table passed in. On a miss the function returns false and
// leaves *opcode unchanged; opcode may be null when only membership matters.
template <u64 N>
bool lookup_alias(const alias (&table)[N], string_view mnemonic, u8* opcode) {
  for (const alias& a : table) {
    if (enc_sv_equal_ci(mnemonic, a.name)) {
      if (opcode) *opcode = a.opcode;
      return true;
    }
  }
  return false;
}

}  // namespace

// Lists the table rows followed by the jump and setcc spellings. The two shared rows with empty
// names are not part of the table, so they do not show up.
std::vector<string_view> assembler_mnemonics() {
  std::vector<string_view> names;
  for (const insn_row& row : rows) names.push_back(sv(row.name));
  for (const alias& a : jcc_aliases) names.push_back(sv(a.name));
  for (const alias& a : setcc_aliases) names.push_back(sv(a.name));
  return names;
}

// Gives the byte that follows 0F in a near conditional jump. It serves both the table search and
// the encoder.
bool enc_jcc_opcode(string_view mnemonic, u8* opcode) { return lookup_alias(jcc_aliases, mnemonic, opcode); }
bool enc_setcc_opcode(string_view mnemonic, u8* opcode) { return lookup_alias(setcc_aliases, mnemonic, opcode); }

// Encodes a single statement into buffers that hold this instruction alone, so earlier contents
// are discarded and fixup offsets count from its start. On an error the buffer may already hold
// some bytes; the returned status decides whether they count.
comp_status assembler_encode_instruction(comp_status* status, const assembler_encoder* encoder,
                                         const asm_statement* statement, byte_buffer* code, fixup_table* fixups) {
  if (!status || !encoder || !statement || !code || !fixups)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "assembler_encode_instruction");
  KX_TRY(enc_init_temp(status, code, fixups, encoder->arena));
  // Emptied after the buffers are set up, so that a caller can reuse them from one instruction to
  // the next.
  code->size = 0;
  vector_clear(&fixups->fixups);

  insn_context x{};
  x.status = status;
  x.encoder = encoder;
  x.mnemonic = statement->mnemonic;
  // Missing operands must come back as null, which the rule checks and is_kind depend on.
  x.a = vector_get<asm_operand>(&statement->operands, 0);
  x.b = vector_get<asm_operand>(&statement->operands, 1);
  x.c = vector_get<asm_operand>(&statement->operands, 2);
  x.operand_count = statement->operands.count;
  x.code = code;
  x.fixups = fixups;
  x.span = statement->span;
  x.row = find_row(statement->mnemonic);
  if (!x.row) return enc_error_named(status, encoder, x.span, "unsupported instruction mnemonic", x.mnemonic);
  // Comes before the place check and the encoders, since many of them read x.a and x.b without
  // testing for null.
  KX_TRY(check_operand_count(x));
  KX_TRY(check_operand_places(x));
  // ret and bswap carry the rule that checks nothing but can still be written with an operand, so
  // they are named here to have it examined. Refusing ymm early gives one clear message instead of
  // a different one from each encoder.
  if (x.row->rule != NEED_NONE || x.row->form == FORM_RET || x.row->form == FORM_BSWAP) {
    if (is_ymm(x.a) || is_ymm(x.b) || is_ymm(x.c)) return fail(x, "ymm registers are not supported");
  }
  switch (x.row->form) {
    case FORM_NO_OPERANDS: return encode_fixed(x);
    case FORM_RET: return encode_ret(x);
    case FORM_PUSH: return encode_push_pop(x, true);
    case FORM_POP: return encode_push_pop(x, false);
    case FORM_MOV: return enc_encode_mov(status, encoder, x.a, x.b, code, fixups, x.span);
    case FORM_LEA: return enc_encode_lea(status, encoder, x.a, x.b, code, fixups, x.span);
    case FORM_BINOP: return encode_binop(x);
    case FORM_TEST: return encode_test(x);
    case FORM_IMUL: return encode_imul(x);
    case FORM_UNARY: return encode_unary(x);
    case FORM_CALL: return encode_call_or_jmp(x, true);
    case FORM_JMP: return encode_call_or_jmp(x, false);
    case FORM_JCC: return encode_jcc(x);
    case FORM_SHIFT: return encode_shift(x);
    case FORM_XMM_LOAD: return encode_xmm_load(x);
    // Anything but a SIMD register in first place is treated as a store, so with a general
    // register there the r/m check does the refusing.
    case FORM_XMM_LOAD_STORE: return is_simd_register(x.a) ? encode_xmm_load(x) : encode_xmm_store(x);
    // Any register in first place selects the load, so "movsd rax, xmm0" is refused as lacking an
    // xmm destination.
    case FORM_MOVSD: return is_kind(x.a, ASM_OPERAND_REGISTER) ? encode_xmm_load(x) : encode_xmm_store(x);
    case FORM_CVTSI2SD: return encode_cvtsi2sd(x);
    case FORM_SETCC: return encode_setcc(x);
    case FORM_BSWAP: return encode_bswap(x);
    case FORM_XCHG: return encode_xchg(x);
    case FORM_CMPXCHG: return encode_cmpxchg(x);
    case FORM_MOVZX:
    case FORM_MOVSXD:
    case FORM_BIT_SCAN:
    case FORM_CVT_TO_INT: return encode_reg_from_rm(x);
    case FORM_MOVD: return encode_movd(x);
    case FORM_MOVQ: return encode_movq(x);
  }
  return fail(x, "unsupported instruction mnemonic");
}

}  // namespace korvex
