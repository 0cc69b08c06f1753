// Tokens of the assembly lexer and the register numbering that the parser
// and the instruction encoder share.
#pragma once

#include "support/text.h"

namespace korvex {

enum asm_token_kind : u32 {
  ASM_TOKEN_INVALID = 0,
  ASM_TOKEN_EOF = 1,
  ASM_TOKEN_IDENTIFIER = 2,
  ASM_TOKEN_INTEGER = 3,
  ASM_TOKEN_STRING = 4,
  ASM_TOKEN_REGISTER = 5,
  ASM_TOKEN_DIRECTIVE = 6,
  ASM_TOKEN_COLON = 7,
  ASM_TOKEN_COMMA = 8,
  ASM_TOKEN_LBRACKET = 9,
  ASM_TOKEN_RBRACKET = 10,
  ASM_TOKEN_PLUS = 11,
  ASM_TOKEN_MINUS = 12,
  ASM_TOKEN_STAR = 13,
  ASM_TOKEN_EQUALS = 14,  // read only to refuse "N = 5" by name
  ASM_TOKEN_REAL = 15,    // "1.5": read only to refuse it whole, where an operand stands
};

// Register ids: 1..16 general registers (every width shares the id of its
// 64-bit register), 17 rip, 18..33 xmm0..15, 34..49 ymm0..15, 50..57 st(0..7),
// 58..65 mm0..7. 0 means no register.
enum asm_register_id : u32 {
  ASM_REG_NONE = 0,
  ASM_REG_RAX = 1,
  ASM_REG_RCX = 2,
  ASM_REG_RDX = 3,
  ASM_REG_RBX = 4,
  ASM_REG_RSP = 5,
  ASM_REG_R15 = 16,
  ASM_REG_RIP = 17,
  ASM_REG_XMM0 = 18,
  ASM_REG_XMM15 = 33,
  ASM_REG_YMM0 = 34,
  ASM_REG_YMM15 = 49,
  ASM_REG_ST0 = 50,
  ASM_REG_ST7 = 57,
  ASM_REG_MM0 = 58,
  ASM_REG_MM7 = 65,
};

struct asm_token {
  u32 kind;
  text_span span;
  string_view text;  // the lexeme as written (quotes included for strings)
  u64 value;         // integer tokens
  string_view name;  // string contents (escapes unprocessed), identifier/directive text
  u32 register_id;   // register tokens
  u8 high_byte;      // register token "ah", "ch", "dh" or "bh"
};

// True when `text` and `word` are the same letters, case ignored.
bool asm_sv_equal_ci(string_view text, const char* word);
const char* asm_token_kind_name(u32 kind);
const char* asm_register_name(u32 id);
// 0 when the name is not a register; case is ignored. `high_byte` (may be null)
// is set for ah, ch, dh and bh, which share the ids of rax..rbx.
u32 asm_lookup_register(string_view name, u8* high_byte = nullptr);
// True for a name written as a numbered register (r<n> with an optional d,
// w or b, xmm<n>, ymm<n>, mm<n>), whether or not that register exists:
// "r16" is such a name and no register.
bool asm_is_register_shaped(string_view name);
bool asm_is_known_directive(string_view name);

}  // namespace korvex
