// Line-oriented parser of assembly text into statements: an optional label,
// then an instruction with operands or a directive with arguments.
#pragma once

#include "assembler/asm_lexer.h"
#include "support/vector.h"

namespace korvex {

enum asm_directive_kind : u32 {
  ASM_DIRECTIVE_NONE = 0,
  ASM_DIRECTIVE_TEXT = 1,
  ASM_DIRECTIVE_DATA = 2,
  ASM_DIRECTIVE_SECTION = 3,
  ASM_DIRECTIVE_GLOBAL = 4,
  ASM_DIRECTIVE_EXTERN = 5,
  ASM_DIRECTIVE_ALIGN = 6,
  ASM_DIRECTIVE_BYTE = 7,
  ASM_DIRECTIVE_WORD = 8,
  ASM_DIRECTIVE_DWORD = 9,
  ASM_DIRECTIVE_QWORD = 10,
};

enum asm_operand_kind : u32 {
  ASM_OPERAND_NONE = 0,
  ASM_OPERAND_IMMEDIATE = 1,
  ASM_OPERAND_REGISTER = 2,
  ASM_OPERAND_MEMORY = 3,
  ASM_OPERAND_SYMBOL = 4,
};

struct asm_operand {
  u32 kind;
  u32 size;  // bits: 8, 16, 32, 64, 80, 128 or 256; 0 = not stated
  // immediate
  i64 value;
  // register
  u32 register_id;
  u8 high_byte;  // ah, ch, dh or bh (register id of rax..rbx, size 8)
  // memory
  u32 base;   // 0 none, 17 rip
  u32 index;  // 0 none
  u8 scale;   // 1, 2, 4 or 8
  i64 displacement;
  string_view symbol;  // empty when none
  u8 rip_relative;
  // symbol
  string_view name;
  // The operand as written and where; empty for one the parser did not read.
  string_view written;
  text_span span;
};

struct asm_statement {
  u8 has_label;
  string_view label;
  u32 directive_kind;
  string_view mnemonic;  // empty when the statement has no instruction
  vector operands;       // asm_operand
  vector directive_args; // asm_operand
  text_span span;        // the statement's first token
};

struct asm_program {
  vector statements;  // asm_statement, in source order
  korvex::arena* arena;
};

struct asm_parser {
  asm_lexer* lexer;
  diagnostic_sink* sink;
  korvex::arena* arena;
  asm_token lookahead;
  u8 has_lookahead;
  asm_token last_taken;  // the token taken last: where a failed statement ends
};

comp_status asm_program_init(comp_status* status, asm_program* program, arena* a);
void asm_program_dispose(asm_program* program);

comp_status asm_parser_init(comp_status* status, asm_parser* parser, asm_lexer* lexer, diagnostic_sink* sink,
                            arena* a);
comp_status asm_parser_parse(comp_status* status, asm_parser* parser, asm_program* program);
void asm_parser_dispose(asm_parser* parser);

// Directive kind of a directive word (one leading "." ignored, case ignored); 0 when none.
u32 asm_directive_kind_of(string_view word);

}  // namespace korvex
